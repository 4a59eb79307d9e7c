// When the runner waits in real time for the network before letting game time run.

#include "NetworkWait.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using host::NetworkWait;

// A fake real-time clock that only moves while the wait waits; `arriveAfter` makes the queue
// fill after that much waiting.
struct FakeNet {
    bool dialog = false;
    std::size_t queued = 0;
    std::size_t fetching = 0;
    NetworkWait::Clock::time_point t{};
    std::chrono::milliseconds slept{0};
    int waits = 0;
    std::optional<std::chrono::milliseconds> arriveAfter;

    NetworkWait make(std::chrono::milliseconds limit)
    {
        return NetworkWait(limit, NetworkWait::Probe{
                                      [this] { return dialog; },
                                      [this] { return queued; },
                                      [this] { return fetching; },
                                      [this](std::chrono::milliseconds d) {
                                          // Like the queue's wait: back as soon as something arrives.
                                          if (arriveAfter && slept < *arriveAfter)
                                              d = std::min(d, *arriveAfter - slept);
                                          slept += d;
                                          t += d;
                                          ++waits;
                                          if (arriveAfter && slept >= *arriveAfter)
                                              queued = 1;
                                      },
                                      [this] { return t; },
                                  });
    }
};

} // namespace

TEST(NetworkWait, NothingToWaitForCostsNoTime)
{
    FakeNet net;
    NetworkWait wait = net.make(1000ms);
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::Idle);
    EXPECT_EQ(net.slept, 0ms);
}

TEST(NetworkWait, AnUnansweredRequestWaitsUntilTheAnswerArrives)
{
    FakeNet net;
    NetworkWait wait = net.make(1000ms);
    wait.requestSent(true);
    net.arriveAfter = 40ms;
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::Ready);
    EXPECT_EQ(net.slept, 40ms);
    EXPECT_EQ(net.waits, 1);   // one wait that the arrival ends, no polling

    // Once it is there the frame runs at once; the answer is counted off.
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::Ready);
    EXPECT_EQ(net.slept, 40ms);
    wait.responseArrived();
    net.queued = 0;
    EXPECT_EQ(wait.outstanding(), 0);
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::Idle);
}

TEST(NetworkWait, TheWaitingDialogAloneIsReasonToWait)
{
    FakeNet net;
    NetworkWait wait = net.make(1000ms);
    net.dialog = true;
    net.arriveAfter = 5ms;
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::Ready);
    EXPECT_EQ(net.slept, 5ms);
}

TEST(NetworkWait, ALimitRunsOutOnceThenGameTimeRunsOn)
{
    FakeNet net;
    NetworkWait wait = net.make(300ms);
    net.dialog = true;
    wait.requestSent(true);
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::TimedOut);
    EXPECT_EQ(net.slept, 300ms);
    EXPECT_EQ(net.waits, 1);
    EXPECT_EQ(wait.outstanding(), 0);
    // The dialog is still up (its own 30-second timeout must be able to come): no more waiting.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::GaveUp);
    EXPECT_EQ(net.slept, 300ms);

    // A new request deserves a new wait.
    wait.requestSent(true);
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::TimedOut);
    EXPECT_EQ(net.slept, 600ms);
}

TEST(NetworkWait, RequestsWithoutAnswerAndExtraPacketsKeepTheCountRight)
{
    FakeNet net;
    NetworkWait wait = net.make(100ms);
    wait.requestSent(false);   // the push key: the server never answers it
    EXPECT_EQ(wait.outstanding(), 0);
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::Idle);

    wait.requestSent(true);
    wait.responseArrived();
    wait.responseArrived();   // a second packet for the same request
    EXPECT_EQ(wait.outstanding(), 0);

    wait.requestSent(true);
    wait.requestSent(true);
    wait.connectionLost();
    EXPECT_EQ(wait.outstanding(), 0);
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::Idle);
}

TEST(NetworkWait, AnHttpFetchInFlightIsWaitedForLikeARequest)
{
    // A notice picture: no waiting dialog, no game request, only the fetch.
    FakeNet net;
    NetworkWait wait = net.make(1000ms);
    net.fetching = 1;
    net.arriveAfter = 25ms;
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::Ready);
    EXPECT_EQ(net.slept, 25ms);
    net.fetching = 0;
    net.queued = 0;
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::Idle);

    // A fetch that never ends: one wait of the limit, then game time runs on, as for the server.
    net.arriveAfter.reset();
    net.fetching = 1;
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::TimedOut);
    EXPECT_EQ(wait.beforeFrame(), NetworkWait::Result::GaveUp);
    EXPECT_EQ(net.slept, 1025ms);
}
