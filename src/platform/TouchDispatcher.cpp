#include "platform/TouchDispatcher.hpp"

#include "platform/SessionTap.hpp"

#include <algorithm>

namespace nv {

namespace {
// Every live dispatcher, so a dying delegate can leave whichever ones it is registered with.
// Main thread only, like all touch handling. Never destroyed, so delegates that die during
// static destruction still find it.
std::vector<TouchDispatcher*>& liveDispatchers()
{
    static auto* list = new std::vector<TouchDispatcher*>();
    return *list;
}
} // namespace

TouchDelegate::~TouchDelegate()
{
    for (TouchDispatcher* d : liveDispatchers())
        d->removeDelegate(this);
}

TouchDispatcher::TouchDispatcher()
{
    liveDispatchers().push_back(this);
}

TouchDispatcher::~TouchDispatcher()
{
    std::erase(liveDispatchers(), this);
    removeAllDelegates();
}

void TouchDispatcher::add(TouchDelegate* delegate, int priority, bool targeted, bool swallows)
{
    if (!delegate)
        return;
    auto before = [&](const std::shared_ptr<Handler>& o) {
        if (o->targeted != targeted)
            return o->targeted;   // every targeted handler goes before a standard one
        return o->priority < priority;
    };
    // Asked again with what it has while already first of its priority (a dialog that stays up
    // puts its menus back on top at every answer): nothing would move.
    if (auto it = m_byDelegate.find(delegate); it != m_byDelegate.end()) {
        const Handler& mine = *it->second;
        if (mine.priority == priority && mine.targeted == targeted && mine.swallows == (targeted && swallows)) {
            auto pos = std::partition_point(m_handlers.begin(), m_handlers.end(), before);
            while (pos != m_handlers.end() && !(*pos)->alive)
                ++pos;
            if (pos != m_handlers.end() && pos->get() == &mine)
                return;
        }
    }
    removeDelegate(delegate);
    auto h = std::make_shared<Handler>();
    h->delegate = delegate;
    h->priority = priority;
    h->targeted = targeted;
    h->swallows = targeted && swallows;
    // Targeted handlers come first; within each kind lower priorities first, and a new handler goes
    // before the ones of equal priority (the last registered is asked first). Dead entries keep
    // their places, so the list stays partitioned by this test.
    auto pos = std::partition_point(m_handlers.begin(), m_handlers.end(), before);
    m_byDelegate.emplace(delegate, h);
    m_handlers.insert(pos, std::move(h));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches)
{
    add(delegate, priority, true, swallowsTouches);
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority)
{
    add(delegate, priority, false, false);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate)
{
    auto it = m_byDelegate.find(delegate);
    if (it == m_byDelegate.end())
        return;
    it->second->alive = false;   // a dispatch in progress skips it from now on
    m_byDelegate.erase(it);
    // Dropped in bulk: linear in what is dropped, so constant per removal on average.
    if (++m_dead > m_byDelegate.size()) {
        std::erase_if(m_handlers, [](const std::shared_ptr<Handler>& h) { return !h->alive; });
        m_dead = 0;
    }
}

void TouchDispatcher::removeAllDelegates()
{
    for (auto& h : m_handlers)
        h->alive = false;
    m_handlers.clear();
    m_byDelegate.clear();
    m_dead = 0;
    m_touches.clear();
}

const TouchDispatcher::Handler* TouchDispatcher::find(const TouchDelegate* delegate) const
{
    auto it = m_byDelegate.find(delegate);
    return it == m_byDelegate.end() ? nullptr : it->second.get();
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const
{
    return find(delegate) != nullptr;
}

int TouchDispatcher::priorityOf(const TouchDelegate* delegate) const
{
    const Handler* h = find(delegate);
    return h ? h->priority : 0;
}

bool TouchDispatcher::swallows(const TouchDelegate* delegate) const
{
    const Handler* h = find(delegate);
    return h && h->swallows;
}

std::vector<TouchDispatcher::HandlerInfo> TouchDispatcher::handlers() const
{
    std::vector<HandlerInfo> out;
    out.reserve(m_byDelegate.size());
    for (const auto& h : m_handlers)
        if (h->alive)
            out.push_back({h->delegate, h->priority, h->targeted, h->swallows});
    return out;
}

namespace {

// What the host fed, for the recorder: only the outermost call (a finger that goes down twice
// cancels its stale touch itself).
int g_feedDepth = 0;
struct Feed {
    Feed(TapTouch phase, int id, Vec2 at)
    {
        if (g_feedDepth++ == 0)
            if (SessionTap* tap = sessionTap())
                tap->touch(phase, id, at);
    }
    ~Feed() { --g_feedDepth; }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;
};

} // namespace

bool TouchDispatcher::touchBegan(int id, Vec2 location)
{
    Feed feed(TapTouch::Began, id, location);
    if (!m_enabled)
        return false;
    if (m_touches.count(id))
        touchCancelled(id);   // the same finger cannot go down twice; end the stale touch first

    ActiveTouch active;
    active.touch = Touch(id, location);
    const auto snapshot = m_handlers;
    bool claimed = false;
    bool swallowed = false;
    for (const auto& h : snapshot) {
        if (!h->alive || !h->targeted)
            continue;
        if (h->delegate->onTouchBegan(active.touch)) {
            claimed = true;
            active.claimed.push_back(h);
            if (h->swallows) {
                swallowed = true;
                break;
            }
        }
    }
    if (!swallowed)
        for (const auto& h : snapshot) {
            if (!h->alive || h->targeted)
                continue;
            h->delegate->onTouchBegan(active.touch);
            active.standard.push_back(h);
        }
    m_touches[id] = std::move(active);
    return claimed;
}

void TouchDispatcher::deliver(int id, Phase phase, Vec2 location)
{
    auto it = m_touches.find(id);
    if (it == m_touches.end())
        return;
    if (phase != Phase::Cancelled)
        it->second.touch.moveTo(location);
    // Copy out first: a handler may start or end other touches while being told.
    const Touch touch = it->second.touch;
    const auto claimed = it->second.claimed;
    const auto standard = it->second.standard;
    if (phase != Phase::Moved)
        m_touches.erase(it);
    auto tell = [&](const std::shared_ptr<Handler>& h) {
        if (!h->alive)
            return;
        switch (phase) {
        case Phase::Moved: h->delegate->onTouchMoved(touch); break;
        case Phase::Ended: h->delegate->onTouchEnded(touch); break;
        case Phase::Cancelled: h->delegate->onTouchCancelled(touch); break;
        }
    };
    for (const auto& h : claimed)
        tell(h);
    for (const auto& h : standard)
        tell(h);
}

void TouchDispatcher::touchMoved(int id, Vec2 location)
{
    Feed feed(TapTouch::Moved, id, location);
    if (m_enabled)
        deliver(id, Phase::Moved, location);
}

void TouchDispatcher::touchEnded(int id, Vec2 location)
{
    Feed feed(TapTouch::Ended, id, location);
    deliver(id, Phase::Ended, location);
}

void TouchDispatcher::touchCancelled(int id)
{
    Feed feed(TapTouch::Cancelled, id, {});
    deliver(id, Phase::Cancelled, {});
}

bool TouchDispatcher::tap(Vec2 location, int id)
{
    const bool claimed = touchBegan(id, location);
    touchEnded(id, location);
    return claimed;
}

} // namespace nv
