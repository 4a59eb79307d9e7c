/*
 * Scrolls by moving one container node inside a window of fixed size. Once the view is built, the
 * code here changes the offset through applyOffset, which places the container and then tells the
 * subclass hook and the onScroll callback. Resizing, dragging and direct moves clamp the offset
 * first, while an animated move clamps its target and runs a tagged action that calls applyOffset
 * at each step. The tag lets a new move or touch stop the animation in progress. One finger is
 * followed at a time through m_touchId, where -1 means none.
 */
#include "platform/ScrollView.hpp"

#include "platform/Actions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nv {

namespace {
constexpr int kScrollActionTag = 0x5C011;
constexpr float kAnimatedScrollSeconds = 0.15f;
} // namespace

// Moves the content over time, telling the view at every step so rows come and go as it scrolls.
class ScrollOffsetAction : public ActionInterval {
public:
    ScrollOffsetAction(float duration, Vec2 from, Vec2 to) : ActionInterval(duration), m_from(from), m_to(to) {}
    const char* name() const override { return "ScrollOffset"; }
    RefPtr<FiniteTimeAction> clone() const override
    {
        return RefPtr<FiniteTimeAction>(new ScrollOffsetAction(m_duration, m_from, m_to));
    }

protected:
    void update(float t) override
    {
        // Goes halfway from y = -300 to y = 0 at t = 0.5, giving -150. A target that is not a
        // ScrollView makes the cast null and the step does nothing.
        if (auto* view = dynamic_cast<ScrollView*>(m_target))
            view->applyOffset(m_from + (m_to - m_from) * t);
    }

private:
    Vec2 m_from, m_to;
};

ScrollView::ScrollView(Size viewSize) : m_viewSize(viewSize)
{
    // Called on Node because this class's own setContentSize sizes the container, which does not
    // exist yet.
    Node::setContentSize(viewSize);
    m_container = Node::create();
    m_container->setAnchorPoint({0, 0});
    m_container->setPosition({0, 0});
    m_container->setContentSize(viewSize);
    Node::addChild(m_container, 0, kNoTag);
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(0);
    setSwallowsTouches(false);
    setTouchEnabled(true);
}

RefPtr<ScrollView> ScrollView::create(Size viewSize, const RefPtr<Node>& container)
{
    RefPtr<ScrollView> v(new ScrollView(viewSize));
    if (container)
        v->setContainer(container);
    return v;
}

void ScrollView::addChild(const RefPtr<Node>& child, int z, int tag)
{
    // The container itself must go to Node, or it would be added as its own child.
    if (m_container && child != m_container)
        m_container->addChild(child, z, tag);
    else
        Node::addChild(child, z, tag);
}

void ScrollView::setContainer(const RefPtr<Node>& container)
{
    if (!container || container == m_container)
        return;
    if (m_container)
        removeChild(m_container.get(), true);
    // Taking the reference before detaching keeps the container alive when its old parent lets go
    // of it.
    m_container = container;
    if (m_container->getParent())
        m_container->removeFromParentAndCleanup(false);
    m_container->setIgnoreAnchorPointForPosition(false);
    // With the anchor at the bottom-left corner, the container's position is the content offset
    // itself.
    m_container->setAnchorPoint({0, 0});
    Node::addChild(m_container, 0, kNoTag);
    applyOffset(clampOffset(m_container->getPosition()));
}

void ScrollView::setViewSize(Size size)
{
    m_viewSize = size;
    Node::setContentSize(size);
    // The lowest offset depends on the view size, so the old offset may now be out of range.
    applyOffset(clampOffset(getContentOffset()));
}

void ScrollView::setContentSize(Size size)
{
    if (!m_container)
        return;
    m_container->setContentSize(size);
    applyOffset(clampOffset(getContentOffset()));
}

Size ScrollView::getScrollContentSize() const
{
    return m_container ? m_container->getContentSize() : Size{0, 0};
}

Vec2 ScrollView::getContentOffset() const
{
    return m_container ? m_container->getPosition() : Vec2{};
}

Vec2 ScrollView::getMinContainerOffset() const
{
    const Size content = getScrollContentSize();
    // The scaled size counts: content 400 high at scale 2 in a view 480 high gives a minimum y of
    // 480 - 800 = -320. Content smaller than the view gives a positive value.
    const float w = content.width * (m_container ? m_container->getScaleX() : 1.0f);
    const float h = content.height * (m_container ? m_container->getScaleY() : 1.0f);
    return {m_viewSize.width - w, m_viewSize.height - h};
}

Vec2 ScrollView::getMaxContainerOffset() const
{
    return {0, 0};
}

Vec2 ScrollView::clampOffset(Vec2 offset) const
{
    const Vec2 lo = getMinContainerOffset();
    // Content narrower than the view sits at the left; content lower than the view sits at the top.
    offset.x = lo.x >= 0 ? 0 : std::clamp(offset.x, lo.x, 0.0f);
    // A view 480 high with content 300 high gives 180, which lifts the content to the top. The
    // test also keeps std::clamp's bounds in order, since lo is negative whenever it is called.
    offset.y = lo.y >= 0 ? lo.y : std::clamp(offset.y, lo.y, 0.0f);
    return offset;
}

void ScrollView::setContentOffset(Vec2 offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollSeconds);
        return;
    }
    // An animation left running would overwrite this offset at its next step.
    stopActionByTag(kScrollActionTag);
    applyOffset(clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float duration)
{
    stopActionByTag(kScrollActionTag);
    RefPtr<ScrollOffsetAction> action(new ScrollOffsetAction(duration, getContentOffset(), clampOffset(offset)));
    action->setTag(kScrollActionTag);
    runAction(action);
}

// Does not clamp, so callers pass an offset already in range. The container moves first, so that
// scrolled() and the callback read the new offset; both run even when it has not changed.
void ScrollView::applyOffset(Vec2 offset)
{
    if (!m_container)
        return;
    m_container->setPosition(offset);
    scrolled();
    if (m_onScroll)
        m_onScroll(this);
}

void ScrollView::scrolled() {}

Rect ScrollView::getViewRect() const
{
    return nodeToWorldTransform().apply(Rect(0, 0, m_viewSize.width, m_viewSize.height));
}

bool ScrollView::isInsideView(Vec2 worldPoint) const
{
    return getViewRect().contains(worldPoint);
}

void ScrollView::registerWithTouchDispatcher()
{
    Layer::registerWithTouchDispatcher();
}

bool ScrollView::onTouchBegan(const Touch& touch)
{
    // A second finger is refused until the first one ends or is cancelled.
    if (!isRunning() || !isVisibleInTree() || m_touchId != -1 || !isInsideView(touch.getLocation()))
        return false;
    m_touchId = touch.getId();
    m_dragging = true;
    m_touchMoved = false;
    m_offsetAtTouch = getContentOffset();
    stopActionByTag(kScrollActionTag);
    return true;
}

void ScrollView::onTouchMoved(const Touch& touch)
{
    if (touch.getId() != m_touchId)
        return;
    Vec2 moved = touch.getLocation() - touch.getStartLocation();
    // A move of (3, 4) is 5 long and still a tap; (5, 5) is about 7.07 and starts a drag. The test
    // is skipped from then on, so a finger can drag back to where it began. It measures both axes,
    // before the direction drops one.
    if (!m_touchMoved && std::hypot(moved.x, moved.y) < kTapSlop)
        return;
    m_touchMoved = true;
    if (m_direction == ScrollDirection::Horizontal)
        moved.y = 0;
    else if (m_direction == ScrollDirection::Vertical)
        moved.x = 0;
    // Adds the whole movement to the offset at touch start, not to the current one: from -200, a
    // finger 50 up gives -150.
    applyOffset(clampOffset(m_offsetAtTouch + moved));
}

void ScrollView::onTouchEnded(const Touch& touch)
{
    if (touch.getId() != m_touchId)
        return;
    // m_touchMoved keeps its value until the next touch begins, so a tap can still be told from a
    // drag after the finger lifts.
    m_touchId = -1;
    m_dragging = false;
}

void ScrollView::onTouchCancelled(const Touch& touch)
{
    onTouchEnded(touch);
}

void ScrollView::describe(NodeDescription& out) const
{
    out.kind = "ScrollView";
    char buf[96];
    const Vec2 o = getContentOffset();
    const Size c = getScrollContentSize();
    std::snprintf(buf, sizeof buf, "%g,%g", static_cast<double>(o.x), static_cast<double>(o.y));
    out.extra.emplace_back("offset", buf);
    std::snprintf(buf, sizeof buf, "%gx%g", static_cast<double>(c.width), static_cast<double>(c.height));
    out.extra.emplace_back("content", buf);
}

} // namespace nv
