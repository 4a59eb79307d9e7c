/*
 * Keeps a stack of scenes and brings the screen in line with it once per frame. The scene calls
 * edit the stack at once and queue an event, but leave the running scene alone; applySceneChange
 * later compares the stack's top with the running scene, does the exit, clean-up and enter calls,
 * and then tells the listeners. Ending goes through a flag instead and empties everything. The
 * rest maps between window pixels and design points and tracks the focused text box.
 */
#include "platform/Director.hpp"

#include "platform/EditBox.hpp"
#include "platform/Log.hpp"
#include "platform/MainQueue.hpp"

#include <algorithm>

namespace nv {

namespace {
Director* g_director = nullptr;
} // namespace

// Defined here so that the header needs just a forward declaration of EditBox. The reference is
// weak: focus does not own the box.
struct Director::Focus {
    WeakRef<EditBox> box;
};

const char* sceneEventName(SceneEvent e)
{
    switch (e) {
    case SceneEvent::Run: return "run";
    case SceneEvent::Push: return "push";
    case SceneEvent::Pop: return "pop";
    case SceneEvent::Replace: return "replace";
    case SceneEvent::End: return "end";
    }
    return "?";
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actions(std::make_unique<ActionManager>()),
      m_touches(std::make_unique<TouchDispatcher>()),
      m_keypad(std::make_unique<KeypadDispatcher>()),
      m_focus(std::make_unique<Focus>())
{
}

// Must stay in this file, where Focus is a complete type that unique_ptr can delete.
Director::~Director() = default;

Director& Director::instance()
{
    if (!g_director)
        g_director = new Director();
    return *g_director;
}

Director* Director::existing()
{
    return g_director;
}

void Director::destroyInstance()
{
    if (!g_director)
        return;
    // Scenes leave while the director still answers (their nodes unschedule themselves from it).
    g_director->purge();
    Director* d = g_director;
    // Cleared before the delete, so existing() answers null to destructors that run during it.
    g_director = nullptr;
    delete d;
}

void Director::purge()
{
    m_focus->box.reset();
    // Both are moved out first, so exit and clean-up handlers that ask the director find no
    // running scene and an empty stack.
    RefPtr<Scene> running = std::move(m_running);
    auto stack = std::move(m_stack);
    m_stack.clear();
    if (running) {
        if (running->isRunning())
            running->onExit();
        running->cleanup();
    }
    for (auto& s : stack)
        if (s != running)
            s->cleanup();
    // The scenes are released before the timers and actions are dropped, so whatever their
    // handlers still scheduled goes too.
    stack.clear();
    running.reset();
    m_pendingEvents.clear();
    m_scheduler->unscheduleAll();
    m_actions->removeAllActions();
    m_touches->removeAllDelegates();
}

// ---- Scenes ----------------------------------------------------------------------------------

void Director::runWithScene(const RefPtr<Scene>& scene)
{
    if (!scene)
        return;
    if (!m_stack.empty()) {
        log("Director::runWithScene: a scene already runs; replacing it");
        replaceScene(scene);
        return;
    }
    // Lets mainLoop step again if an earlier run had ended.
    m_ended = false;
    m_stack.push_back(scene);
    m_pendingEvents.push_back({SceneEvent::Run, scene});
}

void Director::pushScene(const RefPtr<Scene>& scene)
{
    if (!scene)
        return;
    m_stack.push_back(scene);
    m_pendingEvents.push_back({SceneEvent::Push, scene});
}

void Director::popScene()
{
    if (m_stack.empty())
        return;
    m_stack.pop_back();
    // Popping the last scene queues no Pop event; listeners hear End instead. With A below B,
    // popping B queues Pop with A, the scene that comes back.
    if (m_stack.empty()) {
        end();
        return;
    }
    m_pendingEvents.push_back({SceneEvent::Pop, m_stack.back()});
}

void Director::replaceScene(const RefPtr<Scene>& scene)
{
    if (!scene)
        return;
    if (m_stack.empty()) {
        runWithScene(scene);
        return;
    }
    // Only the top entry changes. If the replaced scene is running, m_running keeps it alive until
    // the change is applied.
    m_stack.back() = scene;
    m_pendingEvents.push_back({SceneEvent::Replace, scene});
}

void Director::end()
{
    m_endRequested = true;
}

bool Director::hasPendingSceneChange() const
{
    if (m_endRequested)
        return true;
    // Compares scenes, not queued events: a push undone by a pop in the same frame is no pending
    // change.
    const Scene* next = m_stack.empty() ? nullptr : m_stack.back().get();
    return next != m_running.get();
}

int Director::addSceneListener(SceneListener listener)
{
    const int id = m_nextListener++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void Director::removeSceneListener(int id)
{
    std::erase_if(m_listeners, [id](const Listener& l) { return l.id == id; });
}

void Director::notify(SceneEvent e, Scene* s)
{
    // With the copy, a listener added during the round waits for the next event, and one removed
    // during it is still called.
    const auto listeners = m_listeners;   // a listener may remove itself
    for (const auto& l : listeners)
        if (l.fn)
            l.fn(e, s);
}

void Director::applySceneChange()
{
    if (m_endRequested) {
        m_endRequested = false;
        purge();
        // Set before the listeners are told, so one that calls runWithScene from its End handler
        // is not overruled.
        m_ended = true;
        notify(SceneEvent::End, nullptr);
        return;
    }
    RefPtr<Scene> next = m_stack.empty() ? nullptr : m_stack.back();
    // Taken out first, so events queued by the exit and enter handlers below wait for the next
    // frame step.
    auto events = std::move(m_pendingEvents);
    m_pendingEvents.clear();
    if (next == m_running)
        return;   // e.g. pushed and popped within one frame: nothing changed on screen

    RefPtr<Scene> old = m_running;
    // Pushing B over A leaves A in the stack, so A only exits; popping B takes it off, so B exits
    // and is cleaned up.
    const bool oldStays = old && std::find(m_stack.begin(), m_stack.end(), old) != m_stack.end();
    if (old) {
        old->onExit();
        if (!oldStays)
            old->cleanup();   // popped or replaced: its timers and actions end with it
    }
    m_running = next;
    if (m_running)
        m_running->onEnter();
    // Several changes in one frame make one switch but are all reported, in order: push B then
    // replace it with C enters only C, yet sends both events.
    for (auto& [event, scene] : events)
        notify(event, scene.get());
}

// ---- Frame -----------------------------------------------------------------------------------

void Director::mainLoop(float dt)
{
    if (m_ended || !m_animating)
        return;
    if (m_nextDeltaZero || dt < 0) {
        dt = 0;
        m_nextDeltaZero = false;
    }
    ++m_frames;
    m_totalTime += static_cast<double>(dt);
    m_scheduler->beginFrame();
    m_actions->beginFrame();
    MainQueue::instance().drain();
    m_scheduler->update(dt);
    m_actions->update(dt);
    // Comes last, so a scene is not torn down in the middle of its own callbacks or actions.
    applySceneChange();
}

void Director::startAnimation()
{
    if (m_animating)
        return;
    m_animating = true;
    m_nextDeltaZero = true;   // the time spent stopped does not count
}

void Director::stopAnimation()
{
    m_animating = false;
}

// ---- Screen ----------------------------------------------------------------------------------

void Director::setFrameSize(Size pixels)
{
    m_frameSize = pixels;
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width <= 0 || height <= 0) {
        log("Director::setDesignResolutionSize: %f x %f ignored", static_cast<double>(width),
            static_cast<double>(height));
        return;
    }
    m_designSize = {width, height};
    m_policy = policy;
}

// A design width of 0 means that none has been set.
Size Director::getWinSize() const
{
    return m_designSize.width > 0 ? m_designSize : m_frameSize;
}

namespace {
struct Fit {
    float scaleX, scaleY, offsetX, offsetY;
};

Fit fitOf(Size frame, Size design, ResolutionPolicy policy)
{
    // Unit scale keeps the callers' divisions valid while a size is still unset.
    if (design.width <= 0 || frame.width <= 0 || frame.height <= 0)
        return {1, 1, 0, 0};
    float sx = frame.width / design.width;
    float sy = frame.height / design.height;
    if (policy == ResolutionPolicy::ShowAll)
        sx = sy = std::min(sx, sy);
    else if (policy == ResolutionPolicy::NoBorder)
        sx = sy = std::max(sx, sy);
    return {sx, sy, (frame.width - design.width * sx) / 2, (frame.height - design.height * sy) / 2};
}
} // namespace

Size Director::getVisibleSize() const
{
    if (m_designSize.width <= 0)
        return m_frameSize;
    if (m_policy != ResolutionPolicy::NoBorder)
        return m_designSize;
    // NoBorder alone hides part of the design: in the example at fitOf, 800 x 450 points stay
    // visible.
    const Fit f = fitOf(m_frameSize, m_designSize, m_policy);
    return {m_frameSize.width / f.scaleX, m_frameSize.height / f.scaleY};
}

Vec2 Director::getVisibleOrigin() const
{
    const Size visible = getVisibleSize();
    const Size win = getWinSize();
    // In that example y is (480 - 450) / 2 = 15, the lowest design row on screen.
    return {(win.width - visible.width) / 2, (win.height - visible.height) / 2};
}

Vec2 Director::convertFramePixelsToDesign(Vec2 pixels) const
{
    const Fit f = fitOf(m_frameSize, m_designSize, m_policy);
    // The flip comes before the margin is removed, as offsetY counts from the bottom. With
    // NoBorder above, pixel y 0 gives (900 + 30) / 2 = 465, the top visible row.
    const float yUp = m_frameSize.height - pixels.y;
    return {(pixels.x - f.offsetX) / f.scaleX, (yUp - f.offsetY) / f.scaleY};
}

Vec2 Director::convertDesignToFramePixels(Vec2 point) const
{
    const Fit f = fitOf(m_frameSize, m_designSize, m_policy);
    // Undoes the steps of convertFramePixelsToDesign in reverse order, so the flip is last: 465
    // gives 900 - (930 - 30) = 0.
    return {point.x * f.scaleX + f.offsetX, m_frameSize.height - (point.y * f.scaleY + f.offsetY)};
}

// ---- Text box focus --------------------------------------------------------------------------

EditBox* Director::getFocusedEditBox() const
{
    return m_focus->box.get();
}

void Director::setFocusedEditBox(EditBox* box)
{
    EditBox* old = m_focus->box.get();
    if (old == box)
        return;
    // Stored before the old box is told, so focusLost already sees the new focus. Null just clears
    // it.
    m_focus->box = WeakRef<EditBox>(box);
    if (old) {
        // Holds the old box through the call, in case its handler drops the last other reference.
        RefPtr<EditBox> keep(old);
        old->focusLost();
    }
}

} // namespace nv
