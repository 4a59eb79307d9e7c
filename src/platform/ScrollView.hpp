#pragma once
// A scroll view: a window (view size) onto a larger container node. The container's bottom-left
// corner sits at the content offset from the view's bottom-left corner, so offsets run from
// getMinContainerOffset() (content scrolled to its far end) to getMaxContainerOffset() (0, 0).
// For a vertical view whose content is taller than the view, the top of the content is in view at
// the minimum offset (y = viewHeight - contentHeight). Content outside the view is clipped: it is
// not drawn and takes no touches.
// Dragging a finger inside the view scrolls it (in its direction); the view does not swallow touches,
// so menus inside it still work. Scrolling is clamped to the content.

#include "platform/Layer.hpp"

#include <functional>

namespace nv {

enum class ScrollDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    static RefPtr<ScrollView> create(Size viewSize, const RefPtr<Node>& container = nullptr);

    void setViewSize(Size size);
    Size getViewSize() const { return m_viewSize; }
    // Children go into the container (the scrolled content).
    using Node::addChild;
    void addChild(const RefPtr<Node>& child, int z, int tag) override;
    // Sets the size of the content (the container). getContentSize() answers the view size;
    // getScrollContentSize() the content's.
    void setContentSize(Size size) override;
    Size getScrollContentSize() const;
    Node* getContainer() const { return m_container.get(); }
    void setContainer(const RefPtr<Node>& container);

    void setDirection(ScrollDirection d) { m_direction = d; }
    ScrollDirection getDirection() const { return m_direction; }
    void setBounceable(bool b) { m_bounceable = b; }
    bool isBounceable() const { return m_bounceable; }

    // Clamped to the content; animated moves take 0.15 s.
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const;
    // True while a finger drags the content.
    bool isDragging() const { return m_dragging; }
    // True when the current touch has moved far enough to count as a drag, not a tap.
    bool isTouchMoved() const { return m_touchMoved; }
    // The view's rectangle on the screen.
    Rect getViewRect() const;
    // True when the screen point is inside the view (what is visible of the content).
    bool isInsideView(Vec2 worldPoint) const;

    // Called whenever the offset changes.
    void setOnScroll(std::function<void(ScrollView*)> fn) { m_onScroll = std::move(fn); }

    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void describe(NodeDescription& out) const override;

    // A drag shorter than this (design points) is still a tap.
    static constexpr float kTapSlop = 7.0f;

protected:
    explicit ScrollView(Size viewSize);
    void registerWithTouchDispatcher() override;
    // Subclasses react to scrolling (the table view brings rows in and out).
    virtual void scrolled();
    Vec2 clampOffset(Vec2 offset) const;

private:
    Size m_viewSize;
    RefPtr<Node> m_container;
    ScrollDirection m_direction = ScrollDirection::Both;
    bool m_bounceable = true;
    bool m_dragging = false;
    bool m_touchMoved = false;
    int m_touchId = -1;
    Vec2 m_offsetAtTouch;
    std::function<void(ScrollView*)> m_onScroll;
    void applyOffset(Vec2 offset);
    friend class ScrollOffsetAction;
};

} // namespace nv
