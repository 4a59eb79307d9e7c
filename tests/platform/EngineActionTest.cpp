// Actions: exact timing over many frames, composition, and actions that end their own node.

#include "support/EngineTest.hpp"

#include <gmock/gmock.h>

namespace {

class ActionTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the scene and the sprite need the engine it prepares.
        EngineTest::SetUp();
        runEmptyScene();
        sprite = nv::Sprite::create("image/common/r1.png");
        runningScene()->addChild(sprite);
    }
    // Shared with the scene once added, so a test that wants the scene to be the sole owner has to
    // reset it.
    nv::RefPtr<nv::Sprite> sprite;
};

TEST_F(ActionTest, SequenceCallbackFiresOnTheFrameItsDelayEnds)
{
    int frameOfCall = -1;
    int frameNo = 0;
    // The callback reads frameNo by reference when it fires, so it records the frame in progress.
    // Sixty frames of 1/60 s make up the delay, and rounding must not push the call to frame 61.
    sprite->runAction(nv::Sequence::create({nv::DelayTime::create(1.0f),
                                            nv::CallFunc::create([&] { frameOfCall = frameNo; })}));
    // Counting from 1 makes frameNo the number of the running frame. Going on to 70 lets a late
    // call show up as a wrong number and not as a missing one.
    for (frameNo = 1; frameNo <= 70; ++frameNo)
        frame();
    EXPECT_EQ(frameOfCall, 60);
}

TEST_F(ActionTest, IntervalActionsEndExactlyOnTheirValues)
{
    // Five actions of different lengths run side by side on one node. After 0.35 s the scale (0.3
    // s) has ended while the move (0.7 s) is halfway; after 1.35 s the longest, at 1.1 s, is over
    // too.
    sprite->setPosition({100, 100});
    sprite->runAction(nv::MoveBy::create(0.7f, {33, -21}));
    sprite->runAction(nv::ScaleTo::create(0.3f, 2.0f, 0.5f));
    sprite->runAction(nv::RotateBy::create(1.1f, 725));
    sprite->runAction(nv::FadeTo::create(0.9f, 17));
    sprite->runAction(nv::TintTo::create(0.2f, nv::Color3B::red()));
    advance(0.35);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_LT(sprite->getPosition().x, 133.0f);
    advance(1.0);
    // Compared exactly: 100 + 33 and 100 - 21, with no error left from adding up the steps.
    EXPECT_EQ(sprite->getPosition(), nv::Vec2(133, 79));
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
    // The angle is kept as it is, not wrapped round to 5.
    EXPECT_FLOAT_EQ(sprite->getRotation(), 725.0f);
    EXPECT_EQ(sprite->getOpacity(), 17);
    EXPECT_EQ(sprite->getColor(), nv::Color3B::red());
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, MoveIsHalfwayAtHalfTime)
{
    sprite->setPosition({0, 0});
    sprite->runAction(nv::MoveTo::create(2.0f, {200, 100}));
    advance(1.0);
    EXPECT_NEAR(sprite->getPosition().x, 100.0f, 0.01f);
    EXPECT_NEAR(sprite->getPosition().y, 50.0f, 0.01f);
}

TEST_F(ActionTest, RepeatsCarryLeftoverTimeAndDoNotDrift)
{
    // The waiting dialog's marker: down 2 and up 2, 0.5 s each, forever.
    sprite->setPosition({400, 255});
    // One round takes 1 s and moves by -2 and then +2, so it ends where it began. Ten minutes must
    // give exactly 600 rounds: time dropped at the end of each round would lower the count, and
    // rounding errors that add up would shift y.
    auto bob = nv::Sequence::create({nv::MoveBy::create(0.5f, {0, -2}), nv::MoveBy::create(0.5f, {0, 2})});
    auto* forever = static_cast<nv::RepeatForever*>(sprite->runAction(nv::RepeatForever::create(bob)));
    advance(600.0);   // ten minutes of frames
    EXPECT_EQ(forever->getRounds(), 600u);
    EXPECT_NEAR(sprite->getPosition().y, 255.0f, 1e-3f);

    int calls = 0;
    // Ten rounds of 0.3 s end at 3.0 s. After 2.9 s the ninth call (2.7 s) has happened and the
    // tenth is still due; later time must add none.
    auto counted = nv::Repeat::create(
        nv::Sequence::create({nv::DelayTime::create(0.3f), nv::CallFunc::create([&] { ++calls; })}), 10);
    sprite->runAction(counted);
    advance(2.9);
    EXPECT_EQ(calls, 9);
    advance(0.1);
    EXPECT_EQ(calls, 10);
    advance(5.0);
    EXPECT_EQ(calls, 10);
}

TEST_F(ActionTest, SpawnEndsWithItsLongestPart)
{
    bool done = false;
    sprite->runAction(nv::Sequence::create({
        nv::Spawn::create({nv::FadeOut::create(1.0f), nv::ScaleTo::create(0.5f, 3.0f)}),
        nv::CallFunc::create([&] { done = true; }),
    }));
    // Just short of the fade's 1 s: the scale ended at 0.5 s and holds its value, but the sequence
    // must wait for the longer part.
    advance(0.99);
    EXPECT_FALSE(done);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 3.0f);
    advance(0.01);
    EXPECT_TRUE(done);
    EXPECT_EQ(sprite->getOpacity(), 0);
}

TEST_F(ActionTest, ToastStyleFadeThenRemoveSelfDropsTheNode)
{
    nv::WeakRef<nv::Sprite> weak(sprite);
    sprite->runAction(nv::Sequence::create(
        {nv::DelayTime::create(2.0f), nv::FadeTo::create(1.0f, 0), nv::RemoveSelf::create()}));
    // From here RemoveSelf drops the last owner while the node's own sequence is being stepped, so
    // the engine must cope with a node that dies in the middle of its action.
    sprite.reset();   // only the scene owns it now
    // Delay and fade take 3 s together, so the sprite must still be there at 2.99 s.
    advance(2.99);
    ASSERT_TRUE(weak);
    EXPECT_EQ(runningScene()->getChildrenCount(), 1u);
    advance(0.01);
    EXPECT_FALSE(weak);   // removed and destroyed, and the pointer knows it
    EXPECT_EQ(runningScene()->getChildrenCount(), 0u);
}

TEST_F(ActionTest, CallbackThatStopsItsOwnNodesActionsEndsTheSequence)
{
    int after = 0;
    // The first callback stops the very sequence that is running it. The second must not follow,
    // although both are due in the same frame.
    sprite->runAction(nv::Sequence::create({
        nv::CallFunc::create([&] { sprite->stopAllActions(); }),
        nv::CallFunc::create([&] { ++after; }),
    }));
    // Added after the sequence, so the stop reaches it before its first step. A single step would
    // already have turned the sprite by 1.5 degrees.
    sprite->runAction(nv::RotateBy::create(1.0f, 90));
    advance(1.0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(sprite->getRotation(), 0.0f);
}

TEST_F(ActionTest, CallFuncNGetsTheNodeAndShowHideToggle)
{
    nv::Node* got = nullptr;
    sprite->runAction(nv::Sequence::create({nv::Hide::create(), nv::DelayTime::create(0.5f),
                                            nv::CallFuncN::create([&](nv::Node* n) { got = n; }),
                                            nv::Show::create()}));
    // Hide takes effect in the first frame. With the 0.5 s that follow, the delay has time to end
    // and the last two actions to run.
    frame();
    EXPECT_FALSE(sprite->isVisible());
    advance(0.5);
    EXPECT_EQ(got, sprite.get());
    EXPECT_TRUE(sprite->isVisible());
}

TEST_F(ActionTest, FrameAnimationShowsEachFrameForItsDelay)
{
    // Battle fire: three frames, 0.2 s each, looping.
    auto fire = nv::Animation::create(
        {"image/game/effect/fire1.png", "image/game/effect/fire2.png", "image/game/effect/fire3.png"}, 0.2f);
    sprite->runAction(nv::RepeatForever::create(nv::Animate::create(fire)));
    // Holds only the changes of picture, so a picture shown for 12 frames counts once.
    std::vector<std::string> seen;
    // Each picture lasts 12 frames and a loop 36. Frame 48 lies exactly on the boundary at 0.8 s,
    // so the fifth entry, fire2, appears on the last frame.
    for (int i = 0; i < 48; ++i) {   // 0.8 s
        frame();
        if (seen.empty() || seen.back() != sprite->getTexturePath())
            seen.push_back(sprite->getTexturePath());
    }
    EXPECT_THAT(seen, testing::ElementsAre("image/game/effect/fire1.png", "image/game/effect/fire2.png",
                                           "image/game/effect/fire3.png", "image/game/effect/fire1.png",
                                           "image/game/effect/fire2.png"));
}

TEST_F(ActionTest, AnimationCanRestoreTheOriginalPicture)
{
    auto anim = nv::Animation::create({"image/game/effect/sm1.png", "image/game/effect/sm2.png"}, 0.1f);
    // Without this the last picture would stay. The one to return to is r1.png, which the sprite
    // showed when the action began.
    anim->setRestoreOriginalFrame(true);
    sprite->runAction(nv::Animate::create(anim));
    frame();
    EXPECT_EQ(sprite->getTexturePath(), "image/game/effect/sm1.png");
    advance(0.5);
    EXPECT_EQ(sprite->getTexturePath(), "image/common/r1.png");
}

TEST_F(ActionTest, ActionsStartCountingOnTheNextFrame)
{
    sprite->setPosition({0, 0});
    // The callback starts a move while actions are being stepped in frame 60. If the move also
    // took that frame's time, x would be 1 at once; it has to stay 0 and then reach 60 after 60
    // more frames.
    sprite->runAction(nv::Sequence::create({
        nv::DelayTime::create(1.0f),
        nv::CallFunc::create([&] { sprite->runAction(nv::MoveBy::create(1.0f, {60, 0})); }),
    }));
    advance(1.0);
    EXPECT_FLOAT_EQ(sprite->getPosition().x, 0.0f);   // started during frame 60
    advance(1.0);
    EXPECT_FLOAT_EQ(sprite->getPosition().x, 60.0f);
}

TEST_F(ActionTest, ActionTagsAndStopping)
{
    auto move = nv::MoveBy::create(5.0f, {100, 0});
    move->setTag(7);
    sprite->runAction(move);
    ASSERT_EQ(sprite->getActionByTag(7), move.get());
    advance(1.0);
    sprite->stopActionByTag(7);
    // Stopping leaves the sprite where it is, neither back at the start nor at the end of the
    // move, so the position is noted here and must not change.
    const float x = sprite->getPosition().x;
    advance(1.0);
    EXPECT_FLOAT_EQ(sprite->getPosition().x, x);
    EXPECT_EQ(sprite->getActionByTag(7), nullptr);
}

TEST_F(ActionTest, BlinkEndsAsItStarted)
{
    sprite->runAction(nv::Blink::create(1.0f, 4));
    int hiddenFrames = 0;
    for (int i = 0; i < 60; ++i) {
        frame();
        hiddenFrames += sprite->isVisible() ? 0 : 1;
    }
    // Rules out a blink that does nothing, which would pass the visibility check below.
    EXPECT_GT(hiddenFrames, 20);
    EXPECT_TRUE(sprite->isVisible());
}

} // namespace
