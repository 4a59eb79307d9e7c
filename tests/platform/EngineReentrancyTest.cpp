// Timers and actions changed from inside a frame step: nodes removed by their own callbacks,
// timers and actions that end others, the same key scheduled and unscheduled twice, and many
// nodes leaving at once. The order of what still runs must not change, and nothing removed may
// run again.

#include "support/EngineTest.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class ReentrancyTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        runEmptyScene();
    }

    nv::RefPtr<nv::Node> addNode()
    {
        auto n = nv::Node::create();
        runningScene()->addChild(n);
        return n;
    }

    // An every-frame action that notes its name on each step.
    nv::RefPtr<nv::Action> noting(const std::string& name)
    {
        return nv::RepeatForever::create(nv::Sequence::create(
            {nv::CallFunc::create([this, name] { steps.push_back(name); }), nv::DelayTime::create(kFrame)}));
    }

    std::vector<std::string> steps;
};

// ---- Actions ---------------------------------------------------------------------------------

TEST_F(ReentrancyTest, ActionThatRemovesItsOwnNodeEndsThatNodesStepOnly)
{
    for (const bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "removed with clean-up" : "removed without clean-up");
        steps.clear();
        auto first = addNode();
        auto doomed = addNode();
        auto last = addNode();
        first->runAction(noting("first"));
        nv::Node* raw = doomed.get();
        doomed->runAction(nv::CallFunc::create([this, raw, cleanup] {
            steps.push_back("doomed");
            raw->removeFromParentAndCleanup(cleanup);
        }));
        doomed->runAction(noting("after"));   // the doomed node's next action
        last->runAction(noting("last"));
        nv::WeakRef<nv::Node> weak(doomed);
        doomed.reset();   // only the scene owns it

        frame();
        EXPECT_THAT(steps, testing::ElementsAre("first", "doomed", "last"));
        EXPECT_FALSE(weak);   // destroyed once its step was over
        frame();
        EXPECT_THAT(steps, testing::ElementsAre("first", "doomed", "last", "first", "last"));
        first->removeFromParent();
        last->removeFromParent();
        frame();
    }
}

TEST_F(ReentrancyTest, ActionStoppingAnotherOfItsNodeTakesEffectAtOnce)
{
    auto node = addNode();
    auto earlier = noting("earlier");
    auto later = noting("later");
    node->runAction(earlier);
    node->runAction(nv::RepeatForever::create(nv::Sequence::create({
        nv::CallFunc::create([&] {
            steps.push_back("stopper");
            node->stopAction(later.get());     // not stepped yet this frame: it must not be
            node->stopAction(earlier.get());   // already stepped this frame
        }),
        nv::DelayTime::create(kFrame)})));
    node->runAction(later);
    node->runAction(noting("kept"));   // after both: still stepped this frame
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("earlier", "stopper", "kept"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(earlier->getTarget(), nullptr);
    EXPECT_EQ(later->getTarget(), nullptr);
    steps.clear();
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("stopper", "kept"));
    // A stopped action can be started again, on the same node or another.
    addNode()->runAction(later);
    steps.clear();
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("stopper", "kept", "later"));
}

TEST_F(ReentrancyTest, ActionsStartedDuringAStepWaitForTheNextFrame)
{
    auto a = addNode();
    auto b = addNode();
    auto c = addNode();   // no action yet: it gets its first one during a's step
    a->runAction(nv::Sequence::create({nv::CallFunc::create([&] {
        steps.push_back("a");
        a->runAction(noting("a-new"));
        b->runAction(noting("b-new"));
        c->runAction(noting("c-new"));
    })}));
    b->runAction(noting("b"));
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("a", "b"));
    steps.clear();
    frame();
    // a's finished action has left; the nodes keep the order of their first action.
    EXPECT_THAT(steps, testing::ElementsAre("a-new", "b", "b-new", "c-new"));
}

TEST_F(ReentrancyTest, ActionThatStopsAndRestartsItsNodeMidStep)
{
    auto node = addNode();
    auto other = addNode();
    node->runAction(nv::Sequence::create({nv::CallFunc::create([&] {
        steps.push_back("reset");
        node->stopAllActions();
        node->runAction(noting("fresh"));
    })}));
    node->runAction(noting("old"));
    other->runAction(noting("other"));
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("reset", "other"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    steps.clear();
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("other", "fresh"));   // a new first action: last in line
}

TEST_F(ReentrancyTest, ManyNodesRemovedDuringAStepLeaveTheOthersInOrder)
{
    std::vector<nv::RefPtr<nv::Node>> nodes;
    for (int i = 0; i < 300; ++i) {
        nodes.push_back(addNode());
        nodes.back()->runAction(noting(std::to_string(i)));
        nodes.back()->schedule([this, i](float) { steps.push_back("t" + std::to_string(i)); }, 0.0f, "tick");
    }
    frame();
    // Node 0 removes nodes 1..289 (those before and after its own place) from its action; node 290
    // removes itself from its timer.
    nodes[0]->runAction(nv::Sequence::create({nv::CallFunc::create([&] {
        for (int i = 1; i < 290; ++i)
            nodes[static_cast<std::size_t>(i)]->removeFromParent();
    })}));
    nv::Node* self = nodes[290].get();
    nodes[290]->schedule([self](float) { self->removeFromParent(); }, 0.0f, "bye");
    steps.clear();
    frame();
    frame();
    steps.clear();
    frame();
    std::vector<std::string> expected;
    for (int i : {0, 291, 292, 293, 294, 295, 296, 297, 298, 299})
        expected.push_back("t" + std::to_string(i));
    for (int i : {0, 291, 292, 293, 294, 295, 296, 297, 298, 299})
        expected.push_back(std::to_string(i));
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(director().getActionManager().targetCount(), 10u);
    EXPECT_EQ(director().getScheduler().count(), 10u);
    for (int i = 1; i <= 290; ++i) {
        EXPECT_EQ(nodes[static_cast<std::size_t>(i)]->getNumberOfRunningActions(), 0u) << i;
        EXPECT_FALSE(nodes[static_cast<std::size_t>(i)]->isScheduled("tick")) << i;
    }
}

TEST_F(ReentrancyTest, ActionStartedByAStoppingActionEndsWithItsNode)
{
    // An action that, when stopped, starts a follow-up on its node: the node's clean-up must not
    // lose track of the follow-up, or it would step a node that is gone.
    struct Handover : nv::Action {
        nv::RefPtr<nv::Action> next;
        float step(float) override { return 0.0f; }
        bool isDone() const override { return false; }
        const char* name() const override { return "Handover"; }
        void stop() override
        {
            nv::Node* node = getTarget();
            nv::Action::stop();
            if (node && next)
                node->runAction(std::exchange(next, nullptr));
        }
    };
    auto node = addNode();
    nv::RefPtr<Handover> handover(new Handover());
    handover->next = noting("follow-up");
    node->runAction(handover);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("follow-up"));
    node->removeFromParent();
    node.reset();   // destroyed: the follow-up goes with it
    EXPECT_EQ(director().getActionManager().targetCount(), 0u);
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("follow-up"));
}

// ---- Emptying a node -------------------------------------------------------------------------

TEST_F(ReentrancyTest, RemoveAllChildrenTellsEveryChildThenDetachesThemTogether)
{
    struct Watcher : nv::Node {
        std::vector<std::string>* log = nullptr;
        std::string name;
        std::function<void()> onLeave;
        void onExit() override
        {
            // What the parent holds while this child is told.
            log->push_back(name + " exits, siblings " + std::to_string(getParent()->getChildrenCount()));
            if (onLeave)
                onLeave();
            nv::Node::onExit();
        }
        void cleanup() override
        {
            log->push_back(name + " cleaned");
            nv::Node::cleanup();
        }
    };
    auto parent = addNode();
    std::vector<nv::RefPtr<Watcher>> kids;
    for (const char* name : {"a", "b", "c", "d"}) {
        nv::RefPtr<Watcher> w(new Watcher());
        w->log = &steps;
        w->name = name;
        w->schedule([](float) {}, 1.0f, "tick");
        w->runAction(noting(std::string(name) + "-action"));
        parent->addChild(w);
        kids.push_back(w);
    }
    auto late = nv::Node::create();
    // b takes d away and adds a new child while it leaves.
    kids[1]->onLeave = [&] {
        kids[3]->removeFromParent();
        parent->addChild(late);
    };
    nv::WeakRef<nv::Node> weakA(kids[0]);
    nv::Node* rawA = kids[0].get();
    kids.clear();
    steps.clear();
    parent->removeAllChildren();

    // c is told with a and b still attached, d gone and the new child there.
    EXPECT_THAT(steps, testing::ElementsAre("a exits, siblings 4", "a cleaned", "b exits, siblings 4",
                                            "d exits, siblings 4", "d cleaned", "b cleaned",
                                            "c exits, siblings 4", "c cleaned"));
    ASSERT_EQ(parent->getChildrenCount(), 1u);   // the child added meanwhile stays
    EXPECT_EQ(parent->getChildren()[0].get(), late.get());
    EXPECT_TRUE(late->isRunning());
    EXPECT_FALSE(weakA);   // the removed children are gone with their timers and actions
    EXPECT_NE(rawA, nullptr);
    EXPECT_EQ(director().getScheduler().count(), 0u);
    steps.clear();
    frames(3);
    EXPECT_TRUE(steps.empty());
}

// ---- Timers ----------------------------------------------------------------------------------

TEST_F(ReentrancyTest, TimerThatUnschedulesAnotherDueInTheSameFrame)
{
    auto a = addNode();
    auto b = addNode();
    b->schedule([&](float) { steps.push_back("b-early"); }, 1.0f, "early");
    a->schedule([&](float) {
        steps.push_back("a");
        b->unschedule("early");   // already ran this frame
        b->unschedule("late");    // due this frame, later in the order: it must not run
    }, 1.0f, "t");
    b->schedule([&](float) { steps.push_back("b-late"); }, 1.0f, "late");
    b->schedule([&](float) { steps.push_back("b-kept"); }, 1.0f, "kept");
    advance(1.0);
    EXPECT_THAT(steps, testing::ElementsAre("b-early", "a", "b-kept"));
    advance(1.0);
    EXPECT_THAT(steps, testing::ElementsAre("b-early", "a", "b-kept", "a", "b-kept"));
    EXPECT_FALSE(b->isScheduled("early"));
    EXPECT_FALSE(b->isScheduled("late"));
    EXPECT_TRUE(b->isScheduled("kept"));
}

TEST_F(ReentrancyTest, SameKeyScheduledAndUnscheduledTwice)
{
    auto node = addNode();
    auto& scheduler = director().getScheduler();
    int first = 0, second = 0;
    node->schedule([&](float) { ++first; }, 1.0f, "tick");
    node->schedule([&](float) { ++second; }, 1.0f, "tick");
    EXPECT_EQ(scheduler.count(), 1u);
    advance(1.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    node->unschedule("tick");
    node->unschedule("tick");   // nothing left: no effect
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_EQ(scheduler.count(), 0u);
    advance(2.0);
    EXPECT_EQ(second, 1);

    // Unscheduled and scheduled again: it counts from the start, once.
    node->schedule([&](float) { ++second; }, 1.0f, "tick");
    node->unschedule("tick");
    node->schedule([&](float) { ++second; }, 1.0f, "tick");
    EXPECT_EQ(scheduler.count(), 1u);
    advance(0.5);
    EXPECT_EQ(second, 1);
    advance(0.5);
    EXPECT_EQ(second, 2);
}

TEST_F(ReentrancyTest, TimerThatReplacesItselfFromItsCallback)
{
    auto node = addNode();
    std::vector<double> at;
    node->schedule([&](float) {
        at.push_back(now());
        if (at.size() == 2) {
            node->unschedule("tick");   // gone, then back under the same key: a new timer
            node->schedule([&](float) { at.push_back(now()); }, 2.0f, "tick");
        }
    }, 1.0f, "tick");
    frame(5.0f);   // one long frame: the old timer would fire five times; it is replaced after two
    EXPECT_EQ(at.size(), 2u);
    advance(1.99);
    EXPECT_EQ(at.size(), 2u);
    advance(0.02);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(director().getScheduler().count(), 1u);
}

TEST_F(ReentrancyTest, TimerThatCancelsAllOfItsNodesTimers)
{
    auto node = addNode();
    auto other = addNode();
    node->schedule([&](float) {
        steps.push_back("cancel");
        node->unscheduleAllCallbacks();
        node->scheduleOnce([&](float) { steps.push_back("again"); }, 0.0f, "again");
    }, 0.0f, "cancel");
    node->schedule([&](float) { steps.push_back("never"); }, 0.0f, "never");
    other->schedule([&](float) { steps.push_back("other"); }, 0.0f, "other");
    frame();
    frame();
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("cancel", "other", "other", "again", "other"));
    EXPECT_EQ(director().getScheduler().count(), 1u);
}

TEST_F(ReentrancyTest, NodesCleanedUpAndReusedKeepTheirTimersAndActionsApart)
{
    // A node that lost its timers and actions (clean-up) gets new ones; a node paused before it
    // ever had any is still paused when it gets them.
    auto node = addNode();
    node->schedule([&](float) { steps.push_back("old"); }, 0.0f, "tick");
    node->runAction(noting("old-action"));
    node->removeFromParent();   // with clean-up
    runningScene()->addChild(node);
    node->schedule([&](float) { steps.push_back("new"); }, 0.0f, "tick");
    node->runAction(noting("new-action"));
    auto held = addNode();
    held->pauseSchedulerAndActions();
    held->schedule([&](float) { steps.push_back("held"); }, 0.0f, "tick");
    held->runAction(noting("held-action"));
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("new", "new-action"));
    held->resumeSchedulerAndActions();
    steps.clear();
    frame();
    EXPECT_THAT(steps, testing::ElementsAre("new", "held", "new-action", "held-action"));
}

} // namespace
