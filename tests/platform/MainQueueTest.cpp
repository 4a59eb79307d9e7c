/*
 * Pins down the contract of the queue that carries work from other threads to the main one. Tasks
 * posted from anywhere are held until someone drains, then run on the draining thread in the order
 * they came. The tests cover what happens to tasks posted during a drain, after an exception and
 * at destruction, and how a waiting thread is woken.
 */
#include "platform/MainQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override { nv::MainQueue::destroyInstance(); }
    void TearDown() override { nv::MainQueue::destroyInstance(); }
    nv::MainQueue& q = nv::MainQueue::instance();
};

TEST_F(MainQueueTest, RunsInPostOrderAndOnlyWhatWasPostedBeforeTheDrain)
{
    std::vector<int> ran;
    q.post([&] { ran.push_back(1); });
    q.post([&] {
        ran.push_back(2);
        q.post([&] { ran.push_back(4); });   // posted while draining: waits for the next drain
    });
    q.post([&] { ran.push_back(3); });
    EXPECT_EQ(q.pending(), 3u);

    // The return value counts the tasks run. The second task posts a fourth while it runs, yet
    // this drain stops at 3; otherwise a task that keeps reposting itself would never let a drain
    // end.
    EXPECT_EQ(q.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q.pending(), 1u);

    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(q.drain(), 0u);
}

TEST_F(MainQueueTest, PostsFromManyThreadsAllRunOnTheDrainingThreadInEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    // One list for each posting thread. The tasks write to them without a lock, which holds
    // because they all run on the draining thread; wrongThread checks exactly that.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> wrongThread{0};
    const auto mainId = std::this_thread::get_id();

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                q.post([&, t, i] {
                    if (std::this_thread::get_id() != mainId)
                        ++wrongThread;
                    seen[static_cast<std::size_t>(t)].push_back(i);
                });
        });
    }
    std::size_t ran = 0;
    // Drain while the posters are still running, as the frame loop does.
    while (ran < static_cast<std::size_t>(kThreads * kPerThread)) {
        ran += q.drain();
        std::this_thread::yield();
    }
    for (auto& th : threads)
        th.join();

    EXPECT_EQ(wrongThread.load(), 0);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<std::size_t>(kPerThread));
        // Tasks of different threads may interleave freely, but within one thread the values must
        // read 0, 1, 2 and so on.
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(s[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(MainQueueTest, AWaitEndsWithWorkFromAnotherThreadOrWithItsLimit)
{
    using namespace std::chrono_literals;
    EXPECT_FALSE(q.waitForWork(1ms));   // nothing came

    std::atomic<bool> waiting{false};
    std::thread poster([&] {
        while (!waiting)
            std::this_thread::yield();
        q.post([] {});
    });
    // The flag is raised just before the wait, so the post may land shortly before or during it;
    // the wait has to return true in both cases.
    waiting = true;
    // A limit far beyond the test's own: only the post can end this wait.
    EXPECT_TRUE(q.waitForWork(std::chrono::minutes(10)));
    poster.join();
    // Waiting does not take the task out: it is still pending, and the next wait returns at once
    // even with a limit of zero.
    EXPECT_EQ(q.pending(), 1u);
    EXPECT_TRUE(q.waitForWork(0ms));    // already there: no waiting
}

TEST_F(MainQueueTest, DestroyDropsPendingWorkWithoutRunningIt)
{
    int ran = 0;
    q.post([&] { ++ran; });
    nv::MainQueue::destroyInstance();
    EXPECT_EQ(nv::MainQueue::instance().pending(), 0u);
    EXPECT_EQ(nv::MainQueue::instance().drain(), 0u);
    EXPECT_EQ(ran, 0);
}

TEST_F(MainQueueTest, ATaskThatThrowsKeepsTheRestForTheNextDrain)
{
    std::vector<int> ran;
    q.post([&] { ran.push_back(1); });
    q.post([] { throw std::runtime_error("boom"); });
    q.post([&] { ran.push_back(3); });
    EXPECT_THROW(q.drain(), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    q.post([&] { ran.push_back(4); });
    // Task 1 ran and the throwing task was used up, so 3 and the newly posted 4 remain. The failed
    // task is not run again, or this drain would throw too.
    EXPECT_EQ(q.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
}

} // namespace
