#pragma once
// Touch dispatch.
//
// The host feeds touches in design coordinates (800 x 480, origin bottom-left, y up); the desktop
// runner and the test harness convert window pixels with Director::convertFramePixelsToDesign.
//
// Targeted handlers are asked first, one after the other, in order of priority, lower number first;
// at equal priority the handler registered last is asked first. A handler claims a touch by
// answering true to onTouchBegan; it then receives that touch's moves and its end. A handler that
// claims and swallows keeps the touch from every handler after it. Standard handlers (plain layer
// touches) receive, in the same order, every touch that no swallowing handler took.
//
// Ordinary menus register at Menu::kDefaultTouchPriority (-128) when they enter the running scene
// and leave when they exit; a layer keeps the priority it was last registered with (so a menu
// moved to -129 comes back at -129 after its scene was covered). Handlers added or removed while a
// touch is being dispatched take effect at once for removal and from the next touch event for
// addition. A handler unregisters itself when it is destroyed.

#include "platform/Geometry.hpp"
#include "platform/Touch.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nv {

class TouchDispatcher;

class TouchDelegate {
public:
    virtual ~TouchDelegate();
    // Targeted: answer true to claim the touch. Standard: the answer is ignored.
    virtual bool onTouchBegan(const Touch& touch) { (void)touch; return false; }
    virtual void onTouchMoved(const Touch& touch) { (void)touch; }
    virtual void onTouchEnded(const Touch& touch) { (void)touch; }
    virtual void onTouchCancelled(const Touch& touch) { onTouchEnded(touch); }

protected:
    TouchDelegate() = default;
    TouchDelegate(const TouchDelegate&) = delete;
    TouchDelegate& operator=(const TouchDelegate&) = delete;
};

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registering a delegate that is already registered moves it (new priority, counts as the
    // latest registration).
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const TouchDelegate* delegate) const;
    // Priority of a registered delegate (0 when not registered).
    int priorityOf(const TouchDelegate* delegate) const;
    bool swallows(const TouchDelegate* delegate) const;

    // Turns dispatching off (touches fed meanwhile are dropped).
    void setDispatchEvents(bool on) { m_enabled = on; }
    bool isDispatchingEvents() const { return m_enabled; }

    // ---- Fed by the host ---------------------------------------------------------------------
    // Returns true when a targeted handler claimed the touch.
    bool touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id);
    // Began and ended at one point; returns whether a targeted handler claimed it.
    bool tap(Vec2 location, int id = 0);

    // Registered handlers in the order they are asked (targeted first); for tests and the inspector.
    struct HandlerInfo {
        const TouchDelegate* delegate;
        int priority;
        bool targeted;
        bool swallows;
    };
    std::vector<HandlerInfo> handlers() const;

private:
    struct Handler {
        TouchDelegate* delegate = nullptr;
        int priority = 0;
        bool targeted = true;
        bool swallows = false;
        bool alive = true;
    };
    struct ActiveTouch {
        Touch touch;
        std::vector<std::shared_ptr<Handler>> claimed;    // targeted handlers that claimed it
        std::vector<std::shared_ptr<Handler>> standard;   // standard handlers that saw it begin
    };
    // Targeted then standard, in asking order. A removed handler is only marked dead here and
    // dropped in bulk once the dead outnumber the live, so removing one costs no scan; every
    // reader skips the dead.
    std::vector<std::shared_ptr<Handler>> m_handlers;
    std::unordered_map<const TouchDelegate*, std::shared_ptr<Handler>> m_byDelegate;   // the live ones
    std::size_t m_dead = 0;
    std::unordered_map<int, ActiveTouch> m_touches;
    bool m_enabled = true;

    void add(TouchDelegate* delegate, int priority, bool targeted, bool swallows);
    const Handler* find(const TouchDelegate* delegate) const;
    enum class Phase { Moved, Ended, Cancelled };
    void deliver(int id, Phase phase, Vec2 location);
};

} // namespace nv
