#include "platform/Node.hpp"

#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "platform/Log.hpp"
#include "platform/Touch.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nv {

std::string colourText(Color3B c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

namespace {
std::uint64_t g_arrival = 0;
const std::string kUpdateKey = "__update";
} // namespace

namespace {
std::uint64_t g_nodeSerial = 0;
}

// Nodes are made on the main thread only, in the order the game makes them.
Node::Node() : m_serial(++g_nodeSerial) {}

RefPtr<Node> Node::create()
{
    return RefPtr<Node>(new Node());
}

Node::~Node()
{
    if (m_weak)
        m_weak->node = nullptr;
    // Nothing may keep calling into a dead node: its timers and actions go with it.
    if (Director* d = Director::existing()) {
        if (m_mayHaveTimers)
            d->getScheduler().unscheduleAllForTarget(this);
        if (m_mayHaveActions)
            d->getActionManager().removeAllActionsFromTarget(this);
    }
    for (auto& child : m_children)
        child->m_parent = nullptr;
    treeChanged();
}

const std::shared_ptr<detail::WeakAnchor>& Node::weakAnchor() const
{
    if (!m_weak) {
        m_weak = std::make_shared<detail::WeakAnchor>();
        m_weak->node = const_cast<Node*>(this);
    }
    return m_weak;
}

// ---- Hierarchy -------------------------------------------------------------------------------

void Node::addChild(const RefPtr<Node>& child)
{
    if (child)
        addChild(child, child->m_z, child->m_tag);
}

void Node::addChild(const RefPtr<Node>& child, int z)
{
    if (child)
        addChild(child, z, child->m_tag);
}

void Node::addChild(const RefPtr<Node>& child, int z, int tag)
{
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    if (child->m_parent) {
        log("Node::addChild: the node already has a parent; not added");
        return;
    }
    if (child.get() == this || child->isAncestorOf(this)) {
        log("Node::addChild: a node cannot contain itself; not added");
        return;
    }
    child->m_tag = tag;
    insertChild(child, z);
    child->m_parent = this;
    if (m_running)
        child->onEnter();
}

void Node::insertChild(const RefPtr<Node>& child, int z)
{
    child->m_z = z;
    child->m_arrival = ++g_arrival;
    auto pos = std::upper_bound(m_children.begin(), m_children.end(), z,
                                [](int value, const RefPtr<Node>& n) { return value < n->m_z; });
    m_children.insert(pos, child);
    treeChanged();
}

bool Node::isAncestorOf(const Node* node) const
{
    for (const Node* p = node ? node->m_parent : nullptr; p; p = p->m_parent)
        if (p == this)
            return true;
    return false;
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child || child->m_parent != this)
        return;
    RefPtr<Node> keep(child);   // stays alive until it is fully detached
    if (child->m_running)
        child->onExit();
    if (cleanup)
        child->cleanup();
    // onExit may have rearranged the children, so look it up again.
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const RefPtr<Node>& n) { return n.get() == child; });
    if (it != m_children.end()) {
        child->m_parent = nullptr;
        m_children.erase(it);
        treeChanged();
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Every child is told it leaves (onExit, then its clean-up) in drawing order while all of them
    // are still attached; then they are detached together, in one pass over the list instead of
    // one shift of the rest of the list per child.
    const auto leaving = m_children;   // also keeps them alive until they are all detached
    for (const auto& child : leaving) {
        if (child->m_parent != this)
            continue;   // taken away meanwhile by a sibling's exit
        if (child->m_running)
            child->onExit();
        if (cleanup && child->m_parent == this)
            child->cleanup();
    }
    bool any = false;
    for (const auto& child : leaving)
        if (child->m_parent == this) {
            child->m_leaving = true;
            any = true;
        }
    if (!any)
        return;
    std::erase_if(m_children, [](const RefPtr<Node>& n) {
        if (!n->m_leaving)
            return false;   // added while the others left
        n->m_leaving = false;
        n->m_parent = nullptr;
        return true;
    });
    treeChanged();
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent)
        m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z)
{
    if (!child || child->m_parent != this)
        return;
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const RefPtr<Node>& n) { return n.get() == child; });
    if (it == m_children.end())
        return;
    RefPtr<Node> keep = *it;
    m_children.erase(it);
    insertChild(keep, z);
}

void Node::setZOrder(int z)
{
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_z = z;
}

Node* Node::getChildByTag(int tag) const
{
    for (const auto& child : m_children)
        if (child->m_tag == tag)
            return child.get();
    return nullptr;
}

// ---- Geometry --------------------------------------------------------------------------------

void Node::setPosition(Vec2 p)
{
    m_position = p;
}

void Node::setAnchorPoint(Vec2 a)
{
    m_anchor = a;
}

void Node::setContentSize(Size s)
{
    if (s == m_size)
        return;
    m_size = s;
    onContentSizeChanged();
}

void Node::setScaleX(float s)
{
    m_scaleX = s;
}

void Node::setScaleY(float s)
{
    m_scaleY = s;
}

void Node::setRotation(float degrees)
{
    m_rotation = degrees;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    m_ignoreAnchor = ignore;
}

bool Node::isVisibleInTree() const
{
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_visible)
            return false;
    return true;
}

std::uint8_t Node::getDisplayedOpacity() const
{
    float o = m_opacity;
    for (const Node* n = this; n->m_parent && n->m_parent->m_cascadeOpacity; n = n->m_parent)
        o = o * static_cast<float>(n->m_parent->m_opacity) / 255.0f;
    return static_cast<std::uint8_t>(std::lround(o));
}

AffineTransform Node::nodeToParentTransform() const
{
    const Vec2 anchor = getAnchorPointInPoints();
    float x = m_position.x, y = m_position.y;
    if (m_ignoreAnchor) {
        x += anchor.x;
        y += anchor.y;
    }
    // Rotation is clockwise on screen, so the mathematical angle is its negative. Most nodes are
    // not rotated; they skip the trigonometry (hit tests walk many of them per touch).
    float cr = 1, sr = 0;
    if (m_rotation != 0.0f) {
        const double radians = -static_cast<double>(m_rotation) * std::numbers::pi / 180.0;
        cr = static_cast<float>(std::cos(radians));
        sr = static_cast<float>(std::sin(radians));
    }
    AffineTransform t;
    t.a = cr * m_scaleX;
    t.b = sr * m_scaleX;
    t.c = -sr * m_scaleY;
    t.d = cr * m_scaleY;
    // Scale and rotate about the anchor point, then move the anchor point to the position.
    t.tx = x - t.a * anchor.x - t.c * anchor.y;
    t.ty = y - t.b * anchor.x - t.d * anchor.y;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const
{
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = p->nodeToParentTransform() * t;
    return t;
}

AffineTransform Node::worldToNodeTransform() const
{
    return nodeToWorldTransform().inverted();
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const
{
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const
{
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const
{
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertTouchToNodeSpace(const Touch& touch) const
{
    return convertToNodeSpace(touch.getLocation());
}

Rect Node::boundingBox() const
{
    return nodeToParentTransform().apply(Rect(0, 0, m_size.width, m_size.height));
}

Rect Node::worldBoundingBox() const
{
    return nodeToWorldTransform().apply(Rect(0, 0, m_size.width, m_size.height));
}

bool Node::containsWorldPoint(Vec2 worldPoint) const
{
    const AffineTransform world = nodeToWorldTransform();
    if (world.a * world.d - world.b * world.c == 0.0f)
        return false;   // scaled to nothing (a button still growing in): it covers no point
    const Vec2 local = world.inverted().apply(worldPoint);
    return Rect(0, 0, m_size.width, m_size.height).contains(local);
}

// ---- Actions ---------------------------------------------------------------------------------

Action* Node::runAction(const RefPtr<Action>& action)
{
    if (!action)
        return nullptr;
    m_mayHaveActions = true;
    Director::instance().getActionManager().addAction(action, this, m_paused || !m_running);
    return action.get();
}

void Node::stopAllActions()
{
    if (!m_mayHaveActions)
        return;
    m_mayHaveActions = false;   // first: a stopping action that starts another one sets it again
    if (Director* d = Director::existing())
        d->getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    if (Director* d = Director::existing(); d && action && action->getTarget() == this)
        d->getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    if (Director* d = Director::existing())
        d->getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    Director* d = Director::existing();
    return d ? d->getActionManager().getActionByTag(tag, this) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const
{
    Director* d = Director::existing();
    return d ? d->getActionManager().numberOfRunningActionsInTarget(this) : 0;
}

// ---- Scheduled callbacks ---------------------------------------------------------------------

void Node::schedule(ScheduleFn fn, float interval, const std::string& key)
{
    schedule(std::move(fn), interval, kRepeatForever, 0.0f, key);
}

void Node::schedule(ScheduleFn fn, float interval, unsigned repeat, float delay, const std::string& key)
{
    if (!fn)
        return;
    m_mayHaveTimers = true;
    // The node stays alive for the length of its own callback, even when the callback removes it.
    Director::instance().getScheduler().schedule(this, key, std::move(fn), interval, repeat, delay,
                                                  m_paused || !m_running, this);
}

void Node::scheduleOnce(ScheduleFn fn, float delay, const std::string& key)
{
    schedule(std::move(fn), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key)
{
    if (Director* d = Director::existing())
        d->getScheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks()
{
    if (!m_mayHaveTimers)
        return;
    m_mayHaveTimers = false;
    if (Director* d = Director::existing())
        d->getScheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const
{
    Director* d = Director::existing();
    return d && d->getScheduler().isScheduled(this, key);
}

void Node::scheduleUpdate()
{
    schedule([this](float dt) { update(dt); }, 0.0f, kUpdateKey);
}

void Node::unscheduleUpdate()
{
    unschedule(kUpdateKey);
}

void Node::update(float) {}

void Node::pauseSchedulerAndActions()
{
    m_paused = true;
    if (Director* d = Director::existing()) {
        if (m_mayHaveTimers)
            d->getScheduler().pauseTarget(this);
        if (m_mayHaveActions)
            d->getActionManager().pauseTarget(this);
    }
}

void Node::resumeSchedulerAndActions()
{
    m_paused = false;
    if (Director* d = Director::existing()) {
        if (m_mayHaveTimers)
            d->getScheduler().resumeTarget(this);
        if (m_mayHaveActions)
            d->getActionManager().resumeTarget(this);
    }
}

// ---- Life cycle ------------------------------------------------------------------------------

void Node::onEnter()
{
    m_running = true;
    resumeSchedulerAndActions();
    const auto snapshot = m_children;
    for (const auto& child : snapshot)
        if (child->m_parent == this && !child->m_running)
            child->onEnter();
}

void Node::onExit()
{
    pauseSchedulerAndActions();
    m_running = false;
    const auto snapshot = m_children;
    for (const auto& child : snapshot)
        if (child->m_parent == this && child->m_running)
            child->onExit();
}

void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    const auto snapshot = m_children;
    for (const auto& child : snapshot)
        child->cleanup();
}

// ---- Inspection ------------------------------------------------------------------------------

void Node::describe(NodeDescription& out) const
{
    out.kind = "Node";
}

void Node::visit(const std::function<bool(Node&, int)>& visitor)
{
    struct Walker {
        const std::function<bool(Node&, int)>& fn;
        void walk(Node& n, int depth)
        {
            RefPtr<Node> keep(&n);
            if (!fn(n, depth))
                return;
            const auto snapshot = n.m_children;
            for (const auto& child : snapshot)
                walk(*child, depth + 1);
        }
    };
    Walker{visitor}.walk(*this, 0);
}

} // namespace nv
