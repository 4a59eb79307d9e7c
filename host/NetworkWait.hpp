#pragma once
// Keeps virtual time honest about the network. In script mode a frame takes no real time, so a
// reply from a local server would seem to take "seconds" of game time and a waiting dialog could
// time out (30 s of game time) before the first byte came back. Before each virtual frame the
// runner asks beforeFrame(): while the waiting dialog is shown, a request is still unanswered or
// a fetch of the engine's HTTP client (the notice pictures) is in flight, and nothing has arrived
// yet, it waits in real time until something arrives, up to a limit.
// When the limit runs out it gives up on that wait (the unanswered requests are forgotten) and
// lets game time run, so a server that truly never answers still leads to the game's own timeout.

#include <chrono>
#include <cstddef>
#include <functional>

namespace host {

class NetworkWait {
public:
    using Clock = std::chrono::steady_clock;

    struct Probe {
        std::function<bool()> dialogShown;         // the waiting dialog is on screen
        std::function<std::size_t()> pending;      // results waiting for the main thread
        std::function<std::size_t()> fetching;     // HTTP fetches not yet answered (may be empty)
        // Waits up to the time given, returning early when something arrives (by default a sleep).
        std::function<void(std::chrono::milliseconds)> sleep;
        std::function<Clock::time_point()> clock;
    };

    enum class Result {
        Idle,       // nothing to wait for
        Ready,      // something arrived (or was there already)
        GaveUp,     // this wait already ran out; game time runs on
        TimedOut,   // waited the whole limit just now, nothing came
    };

    NetworkWait(std::chrono::milliseconds limit, Probe probe);

    // A request went out; `expectsAnswer` is false for the one the server never answers.
    void requestSent(bool expectsAnswer);
    void responseArrived();
    void connectionLost();

    Result beforeFrame();

    int outstanding() const { return m_outstanding; }
    std::chrono::milliseconds limit() const { return m_limit; }

private:
    std::chrono::milliseconds m_limit;
    Probe m_probe;
    int m_outstanding = 0;
    bool m_gaveUp = false;
};

} // namespace host
