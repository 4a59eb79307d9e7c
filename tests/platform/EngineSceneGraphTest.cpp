// Nodes: ownership, ordering, geometry, clean-up and life-cycle notifications.

#include "support/EngineTest.hpp"

#include "platform/Utf8.hpp"

#include <gmock/gmock.h>

namespace {

using nv::Vec2;

// Builds small node trees and checks what adding, moving and removing does to ownership, draw
// order, coordinates, opacity and timers. Geometry and life-cycle cases first call
// runEmptyScene(), since onEnter, timers and actions depend on a running scene; ownership and
// ordering cases work on loose nodes. Expected positions are worked out by hand from position,
// anchor, scale and rotation. Sprites, labels and the UTF-8 helpers are covered at the end,
// through sizes, line counts and character counts.
class SceneGraphTest : public EngineTest {};

// Compares each axis within 0.001, because rotated coordinates pass through float trigonometry and
// rarely come out exact.
void expectNear(Vec2 a, Vec2 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST_F(SceneGraphTest, ChildrenSortByZAndStayStableAmongEqualZ)
{
    auto parent = nv::Node::create();
    // The returned reference may be dropped, as it is for most calls below: the parent already
    // holds the node.
    auto tagged = [&](int z, int tag) {
        auto n = nv::Node::create();
        parent->addChild(n, z, tag);
        return n;
    };
    tagged(5, 1);
    tagged(0, 2);
    tagged(5, 3);
    auto moved = tagged(0, 4);
    tagged(-1, 5);
    std::vector<int> tags;
    for (const auto& c : parent->getChildren())
        tags.push_back(c->getTag());
    // Tag 5 has z -1, tags 2 and 4 share z 0, tags 1 and 3 share z 5; within a group the order of
    // adding decides.
    EXPECT_THAT(tags, testing::ElementsAre(5, 2, 4, 1, 3));

    parent->reorderChild(moved.get(), 5);   // counts as the latest of z 5
    tags.clear();
    for (const auto& c : parent->getChildren())
        tags.push_back(c->getTag());
    EXPECT_THAT(tags, testing::ElementsAre(5, 2, 1, 3, 4));
    EXPECT_EQ(parent->getChildByTag(3)->getZOrder(), 5);
    EXPECT_EQ(parent->getChildByTag(42), nullptr);
}

TEST_F(SceneGraphTest, ParentOwnsChildrenAndWeakRefsGoNull)
{
    nv::WeakRef<nv::Node> weakChild;
    {
        auto parent = nv::Node::create();
        auto child = nv::Sprite::create("image/common/popup.png");
        weakChild = child.get();
        parent->addChild(child, 0, 9);
        // Leaves the parent as the sole owner. With this reference still held, the removal below
        // would not destroy the sprite and the weak reference would stay set.
        child.reset();
        ASSERT_TRUE(weakChild);   // the parent keeps it
        parent->removeChildByTag(9);
        EXPECT_FALSE(weakChild);   // released with the removal
    }
    auto other = nv::Node::create();
    nv::WeakRef<nv::Node> weakOther(other);
    other.reset();
    EXPECT_EQ(weakOther.get(), nullptr);
}

TEST_F(SceneGraphTest, ANodeHasOneParentAndCannotContainItself)
{
    auto a = nv::Node::create();
    auto b = nv::Node::create();
    auto c = nv::Node::create();
    a->addChild(c);
    b->addChild(c);   // refused: c stays under a
    EXPECT_EQ(c->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);
    // a already holds c, so accepting a under c would make the two own each other.
    c->addChild(a);   // refused: a cycle
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_TRUE(logContains("already has a parent"));
}

TEST_F(SceneGraphTest, WorldPositionsFollowAnchorScaleAndRotation)
{
    runEmptyScene();
    auto box = nv::Node::create();
    box->setContentSize({100, 50});
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPosition({400, 240});
    runningScene()->addChild(box);
    // The anchor (0.5, 0.5) puts the box's centre at (400, 240), so its lower-left corner is at
    // 400 - 50 = 350 and 240 - 25 = 215.
    expectNear(box->convertToWorldSpace({0, 0}), {350, 215});
    EXPECT_EQ(box->worldBoundingBox(), nv::Rect(350, 215, 100, 50));

    box->setScale(2.0f);
    // Scaling works about the anchor: half the doubled size is 100 x 50, giving 400 - 100 = 300
    // and 240 - 50 = 190.
    expectNear(box->convertToWorldSpace({0, 0}), {300, 190});
    box->setScale(1.0f);
    box->setRotation(90);   // clockwise: the right edge points down
    // (100, 25) lies 50 to the right of the anchor. A quarter turn clockwise makes that 50 below
    // it: 240 - 50 = 190.
    expectNear(box->convertToWorldSpace({100, 25}), {400, 190});
    expectNear(box->convertToNodeSpace({400, 190}), {100, 25});

    auto child = nv::Node::create();
    child->setAnchorPoint({0, 0});
    child->setPosition({10, 0});
    box->setRotation(0);
    box->addChild(child);
    // A child's position counts from the parent's lower-left corner, not from its anchor: 350 + 10
    // = 360, and y stays 215.
    expectNear(child->getWorldPosition(), {360, 215});
    // The box covers x 350 to 450 and y 215 to 265, so the two points fall just inside and just
    // outside.
    EXPECT_TRUE(box->containsWorldPoint({449, 264}));
    EXPECT_FALSE(box->containsWorldPoint({451, 240}));
}

TEST_F(SceneGraphTest, LayersAndMenusArePlacedByTheirCorner)
{
    runEmptyScene();
    auto layer = nv::Layer::create();
    layer->setPosition({0, -400});   // a form slid off screen
    runningScene()->addChild(layer);
    auto item = nv::MenuItemImage::create("image/log_in/btn_login_off.png", "image/log_in/btn_login_on.png");
    auto menu = nv::Menu::create({item});
    layer->addChild(menu);
    // The menu starts at the screen centre; its item sits at the menu's origin.
    expectNear(item->getWorldPosition(), {400, -160});
    // The item moves by exactly the layer's own shift, -160 + 400 = 240, so no anchor offset
    // enters into a layer's placement.
    layer->setPosition({0, 0});
    expectNear(item->getWorldPosition(), {400, 240});
}

TEST_F(SceneGraphTest, EnterAndExitFollowTheRunningScene)
{
    // Records the event before calling the base, which passes it on to the children. That is why
    // outer is listed before inner both on entering and on leaving.
    struct Probe : nv::Node {
        std::vector<std::string>* events;
        std::string name;
        void onEnter() override { events->push_back("enter " + name); nv::Node::onEnter(); }
        void onExit() override { events->push_back("exit " + name); nv::Node::onExit(); }
    };
    // Declared before the nodes so that it outlives them; the probes keep a plain pointer to it.
    std::vector<std::string> events;
    auto make = [&](const std::string& name) {
        nv::RefPtr<Probe> p(new Probe());
        p->events = &events;
        p->name = name;
        return p;
    };
    auto outer = make("outer");
    auto inner = make("inner");
    outer->addChild(inner);
    EXPECT_TRUE(events.empty());   // not on a running scene yet
    runEmptyScene();
    runningScene()->addChild(outer);
    EXPECT_TRUE(inner->isRunning());
    outer->removeFromParent();
    EXPECT_THAT(events, testing::ElementsAre("enter outer", "enter inner", "exit outer", "exit inner"));
    EXPECT_FALSE(inner->isRunning());
}

TEST_F(SceneGraphTest, RemovalWithCleanupCancelsTimersAndActions)
{
    // The waiting dialog: removed with clean-up when the answer arrives, its 30 s timer must die.
    runEmptyScene();
    auto dialog = nv::Layer::create();
    runningScene()->addChild(dialog, 100000);
    int timeouts = 0;
    dialog->scheduleOnce([&](float) { ++timeouts; }, 30.0f, "timeout");
    auto hand = nv::Sprite::create("image/common/r1.png");
    dialog->addChild(hand);
    // Never ends by itself, so a count of zero after the removal proves that clean-up reached the
    // child as well.
    hand->runAction(nv::RepeatForever::create(nv::RotateBy::create(1.0f, 360)));
    advance(29.0);
    dialog->removeFromParent();
    EXPECT_FALSE(dialog->isScheduled("timeout"));
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    runningScene()->addChild(dialog);   // even back on screen nothing is left to run
    // 29 + 5 = 34 s, past the moment at which the 30 s timer would have fired.
    advance(5.0);
    EXPECT_EQ(timeouts, 0);
}

TEST_F(SceneGraphTest, RemovalWithoutCleanupPausesAndKeepsTimers)
{
    runEmptyScene();
    auto node = nv::Node::create();
    runningScene()->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 1.0f, "tick");
    advance(2.0);
    node->removeFromParentAndCleanup(false);
    advance(5.0);
    // The five seconds off the scene add no ticks, and the three ticks at the end show they are
    // not made up later either.
    EXPECT_EQ(ticks, 2);
    runningScene()->addChild(node);
    advance(1.0);
    EXPECT_EQ(ticks, 3);
}

TEST_F(SceneGraphTest, DisplayedOpacityCascadesOnlyWhereAsked)
{
    auto parent = nv::Node::create();
    auto child = nv::Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    // The parent's value now scales the child's: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
}

TEST_F(SceneGraphTest, SpriteSizesComeFromContentAndTextureRect)
{
    auto popup = nv::Sprite::create("image/common/popup.png");
    EXPECT_EQ(popup->getContentSize(), nv::Content::imageSize("image/common/popup.png"));
    auto digit = nv::Sprite::create("tmp/countnum.png", nv::Rect(37, 0, 78, 133));
    EXPECT_EQ(digit->getContentSize(), nv::Size(78, 133));
    digit->setTextureRect(nv::Rect(153, 0, 78, 133));
    EXPECT_EQ(digit->getTextureRect().origin.x, 153);
    // A new texture drops the old rectangle, which was cut for another image, and the size becomes
    // that of the whole image.
    digit->setTexture("image/common/r2.png");
    EXPECT_FALSE(digit->hasTextureRect());
    EXPECT_EQ(digit->getContentSize(), nv::Content::imageSize("image/common/r2.png"));
}

TEST_F(SceneGraphTest, LabelsMeasureAndWrap)
{
    auto single = nv::Label::create("00:00", "Helvetica", 16);
    EXPECT_GT(single->getContentSize().width, 0.0f);
    EXPECT_EQ(single->getLines().size(), 1u);

    // No box is given, so the line break in the text is what makes the second line.
    auto twoLines = nv::Label::create("네트워크 연결이 원활하지 않습니다. \n다시 시도해 주세요.", "Helvetica", 20);
    EXPECT_EQ(twoLines->getLines().size(), 2u);

    // The generic popup's message box: 310 x 110, wrapped.
    auto wrapped = nv::Label::create("최신버전 이용시 게임진행이 가능합니다. 다운로드 하시겠습니까? 확인을 누르면 이동합니다.",
                                     "Helvetica", 22, {310, 110}, nv::TextHAlignment::Center,
                                     nv::TextVAlignment::Center);
    EXPECT_EQ(wrapped->getContentSize(), nv::Size(310, 110));
    // Makes sure wrapping took place before the widths are checked. The content size above is the
    // given box, whatever the text needs.
    ASSERT_GT(wrapped->getLines().size(), 1u);
    for (const auto& line : wrapped->getLines())
        EXPECT_LE(wrapped->measureWidth(line), 310.0f) << line;

    auto number = nv::LabelAtlas::create("150/150", "image/number.png", 15, 20, '.');
    // Seven characters of 15 x 20 give 105 x 20.
    EXPECT_EQ(number->getContentSize(), nv::Size(105, 20));
    // The index is the distance from the start character '.': '/' is 1 and '0' is 2 further on. A
    // space comes before '.', so it has no glyph and gives -1.
    EXPECT_EQ(number->glyphIndex('0'), 2);
    EXPECT_EQ(number->glyphIndex('/'), 1);
    EXPECT_EQ(number->glyphIndex(' '), -1);
}

TEST_F(SceneGraphTest, Utf8CountsCharactersNotBytes)
{
    struct Case {
        std::string text;
        std::size_t chars;
    };
    // A Hangul syllable takes three bytes, so the mixed text has five bytes but three characters.
    // Bytes that form no complete sequence count one by one.
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {"닉네임", 3}, {"a닉b", 3}, {"\xF0\x9F\x98\x80x", 2}, {"\xEA\xB0", 2},   // cut sequence: two stray bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(nv::utf8::length(c.text), c.chars) << c.text;
    // Both helpers cut at character borders: two syllables are six bytes here, and dropping the
    // last character below takes away three.
    EXPECT_EQ(nv::utf8::prefix("가나다라", 2), "가나");
    EXPECT_EQ(nv::utf8::dropLast("ab가"), "ab");
}

} // namespace
