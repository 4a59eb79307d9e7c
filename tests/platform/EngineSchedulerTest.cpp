// Scheduled callbacks over many frames of the virtual clock.

#include "support/EngineTest.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

// Schedules callbacks on nodes and steps a virtual clock, so results depend on frame times and not
// on the speed of the machine. advance() covers a span in frames of 1/60 s, while frame() runs a
// single frame, with a chosen length where one is given. Callbacks count their calls or note
// now(), and the tests compare that with the calls due. Timers are known by node and key, and
// count while the node is on the running scene and not paused.
class SchedulerTest : public EngineTest {
protected:
    // Needs a running scene. The scene owns the node once the local reference is gone, so the
    // returned pointer is good while the node stays there.
    nv::Node* addNode()
    {
        auto n = nv::Node::create();
        runningScene()->addChild(n);
        return n.get();
    }
};

TEST_F(SchedulerTest, IntervalTimerCarriesTimeOverFrames)
{
    struct Case {
        float interval;
        double seconds;
        int expected;
    };
    const Case cases[] = {
        {1.0f, 30.0, 30},   // 1800 frames of 1/60 s: one call per second, no drift
        {1.0f, 0.99, 0},
        {0.5f, 10.0, 20},
        {0.4f, 2.0, 5},     // 0.4 s is not a whole number of frames; carried time keeps it exact
        {0.3f, 3.0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " over " << c.seconds << " s");
        // The callback below refers to this round's counters, so the previous round's node must no
        // longer be running when time advances.
        runEmptyScene();
        int calls = 0;
        float total = 0;
        addNode()->schedule([&](float dt) { ++calls; total += dt; }, c.interval, "tick");
        advance(c.seconds);
        EXPECT_EQ(calls, c.expected);
        // The callback receives the interval, not the frame time: 30 calls add up to 30 s in the
        // first case, where frame times would give 0.5 s.
        EXPECT_FLOAT_EQ(total, c.interval * static_cast<float>(c.expected));
    }
}

TEST_F(SchedulerTest, LongFrameFiresOncePerElapsedInterval)
{
    runEmptyScene();
    int calls = 0;
    addNode()->schedule([&](float) { ++calls; }, 1.0f, "tick");
    // Three whole intervals fire and 0.5 s is carried over, which the next half second completes
    // to the fourth call.
    frame(3.5f);
    EXPECT_EQ(calls, 3);
    frame(0.5f);
    EXPECT_EQ(calls, 4);
}

TEST_F(SchedulerTest, OnceAfterDelayAndRepeatCount)
{
    runEmptyScene();
    nv::Node* node = addNode();
    std::vector<double> onceAt, repeatedAt;
    node->scheduleOnce([&](float) { onceAt.push_back(now()); }, 2.0f, "once");
    // first after 0.5 s, then 2 more times every 1 s
    node->schedule([&](float) { repeatedAt.push_back(now()); }, 1.0f, 2, 0.5f, "three");
    advance(10.0);
    // An assertion that stops the test, since the lines below index into the lists. The sizes also
    // show that nothing ran again in the rest of the ten seconds.
    ASSERT_EQ(onceAt.size(), 1u);
    EXPECT_NEAR(onceAt[0], 2.0, 1e-3);
    ASSERT_EQ(repeatedAt.size(), 3u);
    EXPECT_NEAR(repeatedAt[0], 0.5, 1e-3);
    EXPECT_NEAR(repeatedAt[1], 1.5, 1e-3);
    EXPECT_NEAR(repeatedAt[2], 2.5, 1e-3);
    EXPECT_FALSE(node->isScheduled("once"));
    EXPECT_FALSE(node->isScheduled("three"));
}

TEST_F(SchedulerTest, OnceWithoutDelayRunsOnTheNextFrameOnly)
{
    runEmptyScene();
    int calls = 0;
    addNode()->scheduleOnce([&](float) { ++calls; }, 0.0f, "soon");
    // Even with no delay the callback waits for a frame; it is not run inside scheduleOnce().
    EXPECT_EQ(calls, 0);
    frame();
    EXPECT_EQ(calls, 1);
    frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, UnscheduleFromInsideTheCallback)
{
    runEmptyScene();
    nv::Node* node = addNode();
    int calls = 0;
    node->schedule([&](float) {
        if (++calls == 3)
            node->unschedule("tick");
    }, 1.0f, "tick");
    frame(10.0f);   // would be ten calls in one long frame; the third stops it at once
    // The seven intervals left in the long frame must be dropped, not caught up here.
    advance(5.0);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(SchedulerTest, CallbackThatRemovesItsOwnNodeIsSafe)
{
    runEmptyScene();
    int calls = 0;
    {
        auto n = nv::Node::create();
        runningScene()->addChild(n);
        // A plain pointer, because a counted reference held by the callback would keep the node
        // alive through its own timer.
        nv::Node* raw = n.get();
        raw->schedule([&calls, raw](float) {
            ++calls;
            raw->removeFromParent();   // drops the last owner while the callback runs
        }, 0.5f, "bye");
    }
    advance(3.0);
    // Six calls would fit into 3 s at this interval; the first one ends them.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(runningScene()->getChildrenCount(), 0u);
}

TEST_F(SchedulerTest, ScheduledDuringAFrameStartsCountingNextFrame)
{
    runEmptyScene();
    nv::Node* node = addNode();
    std::vector<double> innerAt;
    node->scheduleOnce([&](float) {
        // An interval of 0 means once per frame.
        node->schedule([&](float) { innerAt.push_back(now()); }, 0.0f, "every");
    }, 1.0f, "outer");
    advance(1.0);
    EXPECT_TRUE(innerAt.empty());   // scheduled during frame 60, first runs in frame 61
    frame();
    ASSERT_EQ(innerAt.size(), 1u);
    EXPECT_NEAR(innerAt[0], 1.0 + 1.0 / 60, 1e-4);
}

TEST_F(SchedulerTest, RescheduleKeepsCountedTime)
{
    runEmptyScene();
    nv::Node* node = addNode();
    int first = 0, second = 0;
    node->schedule([&](float) { ++first; }, 1.0f, "tick");
    advance(0.5);
    node->schedule([&](float) { ++second; }, 1.0f, "tick");   // e.g. a screen arming its timer twice
    advance(0.5);
    // The same key replaces the callback but keeps the half second already counted, so second
    // fires at 1.0 s. A restarted timer would leave second at 0, and a separate one would have let
    // first fire.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(SchedulerTest, PauseAndResumeTarget)
{
    runEmptyScene();
    nv::Node* node = addNode();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 1.0f, "tick");
    advance(2.0);
    node->pauseSchedulerAndActions();
    advance(5.0);
    EXPECT_EQ(calls, 2);
    int late = 0;
    node->scheduleOnce([&](float) { ++late; }, 0.5f, "late");   // must not wake the paused node
    node->runAction(nv::RotateBy::create(1.0f, 90));
    // Long enough for the tick, the late call and the whole rotation, had any of them been
    // running.
    advance(2.0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(late, 0);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    node->resumeSchedulerAndActions();
    advance(1.0);
    // Paused time is not credited: one second after resuming yields one tick, the late call and
    // the full turn.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(late, 1);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);
}

TEST_F(SchedulerTest, DueCallbacksRunInSchedulingOrder)
{
    runEmptyScene();
    std::vector<std::string> order;
    nv::Node* a = addNode();
    nv::Node* b = addNode();
    b->schedule([&](float) { order.push_back("b1"); }, 1.0f, "t");
    a->schedule([&](float) { order.push_back("a1"); }, 1.0f, "t");
    // Set up after a's timer, so it runs after it. Callbacks are not grouped by node, and the
    // order in which the nodes were added does not count.
    b->schedule([&](float) { order.push_back("b2"); }, 1.0f, "u");
    advance(2.0);
    EXPECT_THAT(order, testing::ElementsAre("b1", "a1", "b2", "b1", "a1", "b2"));
}

TEST_F(SchedulerTest, NodeOffTheSceneWaitsUntilItRuns)
{
    runEmptyScene();
    auto node = nv::Node::create();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 1.0f, "tick");
    advance(3.0);
    EXPECT_EQ(calls, 0);
    runningScene()->addChild(node);
    // The three seconds spent off the scene are not credited, so a full interval has to pass
    // first.
    advance(1.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, UpdateRunsEveryFrameWithTheFrameTime)
{
    struct Ticker : nv::Node {
        std::vector<float> dts;
        void update(float dt) override { dts.push_back(dt); }
    };
    runEmptyScene();
    nv::RefPtr<Ticker> t(new Ticker());
    runningScene()->addChild(t);
    t->scheduleUpdate();
    // 0.25 and 0.5 are exact in binary, which allows comparing them without a tolerance.
    frame(0.25f);
    frame(0.5f);
    t->unscheduleUpdate();
    frame(0.5f);
    EXPECT_THAT(t->dts, testing::ElementsAre(0.25f, 0.5f));
}

} // namespace
