#pragma once
// The scene graph node.
//
// Coordinates: design points (the screen is 800 x 480 after the design resolution is set), origin at
// the bottom-left corner, x to the right, y upwards, rotation in degrees clockwise. A node's position
// is where its anchor point sits in its parent's space, and the parent's space has its origin at the
// parent's bottom-left corner. Scenes, layers and menus ignore their anchor for positioning (their
// position is their bottom-left corner).
//
// Ownership: a parent owns its children through RefPtr; removing a child releases it. Nodes are
// created through their static create() functions, never on the stack. Hold a WeakRef (below) when a
// node must be remembered without owning it: it goes null when the node is destroyed.
//
// Drawing order: children with z < 0, then the node itself, then children with z >= 0; among equal z,
// in the order they were added (reorderChild counts as a new addition).
//
// Running: a node is "running" while it is part of the running scene. onEnter/onExit tell it so;
// its scheduled callbacks and actions only advance while it runs (they are paused, not lost, while
// it is off the running scene, e.g. under a pushed scene). Removing a node with clean-up stops its
// actions and cancels its scheduled callbacks, recursively.

#include "platform/Affine.hpp"
#include "platform/Geometry.hpp"
#include "platform/Ref.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace nv {

class Action;
class Node;
class Touch;

namespace detail {
struct WeakAnchor {
    Node* node = nullptr;
};
} // namespace detail

// What the inspector shows of a node; each node kind fills in its own parts.
struct NodeDescription {
    std::string kind;              // "Sprite", "Label", "MenuItemImage", ...
    std::string image;             // image path, when the node shows one
    std::string text;              // text, when the node shows one (masked where masked)
    bool hasSelectedState = false; // menu items
    bool selected = false;
    bool hasEnabledState = false;  // menus, menu items, text boxes
    bool enabled = true;
    std::vector<std::pair<std::string, std::string>> extra;   // further kind-specific facts
};

// A colour as descriptions, the inspector and the runner's scripts write it: "255,0,0".
std::string colourText(Color3B c);

// Told of changes to the node trees: their shape (a child added, removed or reordered, a node
// destroyed) and a node's picture or text. One observer at a time (the desktop runner keeps an
// index of what is on screen with it); calls come on the main thread.
class NodeObserver {
public:
    virtual ~NodeObserver() = default;
    virtual void treeChanged() = 0;
    virtual void looksChanged(Node& node) = 0;
};

inline constexpr int kNoTag = -1;
inline constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

class Node : public Ref {
public:
    static RefPtr<Node> create();
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ---- Hierarchy ---------------------------------------------------------------------------
    // Adds a child (keeping its z and tag when not given). A child that has a parent is refused
    // (logged), so a node never sits in two places.
    void addChild(const RefPtr<Node>& child);
    void addChild(const RefPtr<Node>& child, int z);
    virtual void addChild(const RefPtr<Node>& child, int z, int tag);
    // Removes a child; with cleanup its actions and scheduled callbacks (and its children's) end.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    // Every child is told it leaves (onExit, then with cleanup its clean-up) in drawing order
    // while all are still attached; then all are detached at once. Children added meanwhile stay.
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();                          // with clean-up
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int z);
    // First child with the tag, in drawing order; null when none.
    Node* getChildByTag(int tag) const;
    template <class T> T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    // Children in drawing order.
    const std::vector<RefPtr<Node>>& getChildren() const { return m_children; }
    std::size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    bool isAncestorOf(const Node* node) const;

    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // The node's number in the order nodes were made in this process. Unlike its address (which
    // the allocator hands out again), it tells a new node from one that went: the same in every
    // run that makes the same nodes, so a replay can compare by it.
    std::uint64_t getSerial() const { return m_serial; }
    int getZOrder() const { return m_z; }
    int getLocalZOrder() const { return m_z; }
    void setZOrder(int z);                            // reorders within the parent
    std::uint64_t getOrderOfArrival() const { return m_arrival; }

    // Something the owner wants kept with the node (a record behind a list row, ...).
    void setUserObject(RefPtr<Ref> object) { m_userObject = std::move(object); }
    Ref* getUserObject() const { return m_userObject.get(); }

    // ---- Geometry ----------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2{x, m_position.y}); }
    void setPositionY(float y) { setPosition(Vec2{m_position.x, y}); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    // Anchor in fractions of the content size: (0,0) bottom-left, (0.5,0.5) centre (the default).
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return m_anchor; }
    Vec2 getAnchorPointInPoints() const { return {m_anchor.x * m_size.width, m_anchor.y * m_size.height}; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return m_size; }
    void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    void setScaleX(float s);
    void setScaleY(float s);
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    float getScale() const { return m_scaleX; }      // meaningful when both are equal
    void setRotation(float degreesClockwise);
    float getRotation() const { return m_rotation; }
    // Scenes, layers and menus are placed by their bottom-left corner whatever their anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }

    // ---- Looks -------------------------------------------------------------------------------
    virtual void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    // True when this node and every ancestor are visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(std::uint8_t o) { m_opacity = o; }
    std::uint8_t getOpacity() const { return m_opacity; }
    // Opacity after the ancestors that pass theirs on (menus and menu items do).
    std::uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) { m_cascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    virtual void setColor(Color3B c) { m_color = c; }
    Color3B getColor() const { return m_color; }
    // Mirrors the node's picture horizontally (its geometry and children are unchanged).
    virtual void setFlipX(bool f) { m_flipX = f; }
    bool isFlipX() const { return m_flipX; }
    virtual void setFlipY(bool f) { m_flipY = f; }
    bool isFlipY() const { return m_flipY; }

    // ---- Space conversion --------------------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    // Same, relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertTouchToNodeSpace(const Touch& touch) const;
    // Where the anchor point is on the screen.
    Vec2 getWorldPosition() const { return convertToWorldSpace(getAnchorPointInPoints()); }
    // The content rectangle in the parent's space / on the screen (axis-aligned).
    Rect boundingBox() const;
    Rect getBoundingBox() const { return boundingBox(); }
    Rect worldBoundingBox() const;
    // True when the screen point falls inside the node's content rectangle.
    bool containsWorldPoint(Vec2 worldPoint) const;

    // ---- Actions -----------------------------------------------------------------------------
    // Starts an action on this node; it advances while the node runs. Returns it (owned by the node).
    Action* runAction(const RefPtr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- Scheduled callbacks -----------------------------------------------------------------
    using ScheduleFn = std::function<void(float dt)>;
    // Every `interval` seconds (0: every frame), first after `delay` (or after one interval when 0),
    // `repeat` more times after the first call (kRepeatForever: until unscheduled). Scheduling an
    // existing key again changes its interval and callback and keeps the time already counted.
    void schedule(ScheduleFn fn, float interval, const std::string& key);
    void schedule(ScheduleFn fn, float interval, unsigned repeat, float delay, const std::string& key);
    // Once, `delay` seconds from now (0: the next frame).
    void scheduleOnce(ScheduleFn fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // ---- Life cycle --------------------------------------------------------------------------
    bool isRunning() const { return m_running; }
    // Overrides must call the base version (it recurses into the children).
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and scheduled callbacks of this node and its children.
    virtual void cleanup();

    // ---- Inspection --------------------------------------------------------------------------
    virtual void describe(NodeDescription& out) const;
    // Visits this node, then its children in drawing order, recursively (depth 0 for this node).
    // The visitor returns false to skip a node's children.
    void visit(const std::function<bool(Node& node, int depth)>& visitor);

    // The one observer of every tree, or null (the usual case: then nothing is reported).
    static void setObserver(NodeObserver* observer) { s_observer = observer; }
    static NodeObserver* observer() { return s_observer; }

    // Internal: the weak-reference anchor (see WeakRef).
    const std::shared_ptr<detail::WeakAnchor>& weakAnchor() const;

protected:
    Node();
    // Drawing-order position of a child (children sorted by z, then arrival).
    void insertChild(const RefPtr<Node>& child, int z);
    // Called after the content size changed (subclasses lay out again).
    virtual void onContentSizeChanged() {}
    // Node kinds call this when the picture or text they show changed.
    void looksChanged()
    {
        if (s_observer)
            s_observer->looksChanged(*this);
    }
    static void treeChanged()
    {
        if (s_observer)
            s_observer->treeChanged();
    }

private:
    Node* m_parent = nullptr;
    std::vector<RefPtr<Node>> m_children;
    int m_tag = kNoTag;
    std::uint64_t m_serial = 0;
    int m_z = 0;
    std::uint64_t m_arrival = 0;
    RefPtr<Ref> m_userObject;

    Vec2 m_position;
    Vec2 m_anchor{0.5f, 0.5f};
    Size m_size;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    bool m_ignoreAnchor = false;

    bool m_visible = true;
    std::uint8_t m_opacity = 255;
    bool m_cascadeOpacity = false;
    Color3B m_color;
    bool m_flipX = false, m_flipY = false;

    bool m_running = false;
    bool m_paused = false;   // timers and actions held (off the running scene, or paused on purpose)
    // Whether the scheduler / action manager may know this node. Most nodes never have a timer or
    // an action; they skip those look-ups when they enter, leave and die.
    bool m_mayHaveTimers = false;
    bool m_mayHaveActions = false;
    bool m_leaving = false;   // marked for detachment by removeAllChildrenWithCleanup
    mutable std::shared_ptr<detail::WeakAnchor> m_weak;
    static inline NodeObserver* s_observer = nullptr;
};

// A non-owning handle to a node that reads null once the node is destroyed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* node) : m_anchor(node ? node->weakAnchor() : nullptr) {}
    WeakRef(const RefPtr<T>& node) : WeakRef(node.get()) {}
    T* get() const { return m_anchor && m_anchor->node ? static_cast<T*>(m_anchor->node) : nullptr; }
    RefPtr<T> lock() const { return RefPtr<T>(get()); }
    T* operator->() const { return get(); }
    // Needs no complete T: code that only asks whether the node still exists may hold a link
    // to a class it cannot see.
    explicit operator bool() const { return m_anchor && m_anchor->node; }
    void reset() { m_anchor.reset(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    std::shared_ptr<detail::WeakAnchor> m_anchor;
};

} // namespace nv
