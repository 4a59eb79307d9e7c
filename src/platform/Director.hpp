#pragma once
// The director: the one object that runs scenes and steps the engine.
//
// Frame step mainLoop(dt), on the main thread, in this order:
//   1. drains nv::MainQueue (results of other threads),
//   2. runs due scheduled callbacks (Scheduler),
//   3. advances actions (ActionManager),
//   4. applies a pending scene change (run, push, pop, replace, end) and tells the listeners.
// The host passes dt: real elapsed time in the desktop runner, fixed steps in tests (the clock is
// virtual, nothing reads the wall clock). While the animation is stopped (app in the background)
// and after the application has ended, mainLoop does nothing.
//
// Scene changes take effect at the next frame step, like a phone engine's. The scene that is covered
// by a pushed one leaves the running state (onExit: its timers and actions pause, its menus stop
// taking touches) and comes back when the pushed scene is popped. Replaced and popped scenes are
// cleaned up. Popping the last scene ends the application.
//
// Screen: the host sets the frame size (pixels of the window or phone screen); the game sets the
// design resolution (800 x 480, exact fit: stretched to the frame). getWinSize() answers the design
// size once set (the frame size before). All node coordinates are design points, origin
// bottom-left.

#include "platform/ActionManager.hpp"
#include "platform/KeypadDispatcher.hpp"
#include "platform/Node.hpp"
#include "platform/Scene.hpp"
#include "platform/Scheduler.hpp"
#include "platform/TouchDispatcher.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace nv {

class EditBox;

enum class ResolutionPolicy { ExactFit, ShowAll, NoBorder };

enum class SceneEvent { Run, Push, Pop, Replace, End };
const char* sceneEventName(SceneEvent e);   // "run", "push", "pop", "replace", "end"

class Director {
public:
    static Director& instance();
    // Null when no director exists (destructors use it so they never create one).
    static Director* existing();
    // Tears the director down: exits and cleans up every scene, drops timers, actions and handlers.
    static void destroyInstance();

    // ---- Scenes ------------------------------------------------------------------------------
    void runWithScene(const RefPtr<Scene>& scene);
    void pushScene(const RefPtr<Scene>& scene);
    void popScene();
    void replaceScene(const RefPtr<Scene>& scene);
    // Ends the application at the next frame step (every scene exits and is cleaned up).
    void end();
    bool hasEnded() const { return m_ended; }
    // The scene that currently runs (null before the first frame step after runWithScene).
    Scene* getRunningScene() const { return m_running.get(); }
    // The scene stack, bottom first, including a pending change.
    const std::vector<RefPtr<Scene>>& getSceneStack() const { return m_stack; }
    bool hasPendingSceneChange() const;

    using SceneListener = std::function<void(SceneEvent event, Scene* scene)>;
    // Called after a scene change took effect (scene: the new running scene; null for End).
    int addSceneListener(SceneListener listener);
    void removeSceneListener(int id);

    // ---- Frame -------------------------------------------------------------------------------
    void mainLoop(float dt);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_animating; }
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    void setDisplayStats(bool on) { m_displayStats = on; }
    bool isDisplayStats() const { return m_displayStats; }
    // Makes the next frame step count as taking no time (after a pause).
    void setNextDeltaTimeZero(bool zero) { m_nextDeltaZero = zero; }
    std::uint64_t getFrameCount() const { return m_frames; }
    double getTotalTime() const { return m_totalTime; }   // sum of dt stepped so far

    // ---- Screen ------------------------------------------------------------------------------
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Window pixels (origin top-left, y down) to design points (origin bottom-left, y up).
    Vec2 convertFramePixelsToDesign(Vec2 pixels) const;
    Vec2 convertDesignToFramePixels(Vec2 point) const;

    // ---- Parts -------------------------------------------------------------------------------
    Scheduler& getScheduler() { return *m_scheduler; }
    ActionManager& getActionManager() { return *m_actions; }
    TouchDispatcher& getTouchDispatcher() { return *m_touches; }
    KeypadDispatcher& getKeypadDispatcher() { return *m_keypad; }

    // The text box the keyboard types into, or null.
    EditBox* getFocusedEditBox() const;
    void setFocusedEditBox(EditBox* box);

    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    void applySceneChange();
    void notify(SceneEvent e, Scene* s);
    void purge();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actions;
    std::unique_ptr<TouchDispatcher> m_touches;
    std::unique_ptr<KeypadDispatcher> m_keypad;

    std::vector<RefPtr<Scene>> m_stack;
    RefPtr<Scene> m_running;
    std::vector<std::pair<SceneEvent, RefPtr<Scene>>> m_pendingEvents;   // applied at the next frame step
    bool m_endRequested = false;
    bool m_ended = false;

    struct Listener {
        int id;
        SceneListener fn;
    };
    std::vector<Listener> m_listeners;
    int m_nextListener = 1;

    bool m_animating = true;
    double m_animationInterval = 1.0 / 60.0;
    bool m_displayStats = false;
    bool m_nextDeltaZero = false;
    std::uint64_t m_frames = 0;
    double m_totalTime = 0;

    Size m_frameSize{800, 480};
    Size m_designSize{0, 0};
    ResolutionPolicy m_policy = ResolutionPolicy::ExactFit;

    struct Focus;
    std::unique_ptr<Focus> m_focus;
};

} // namespace nv
