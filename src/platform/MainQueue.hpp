#pragma once
// The one hand-over point from other threads (sockets, HTTP) to the main thread.
// Any thread posts; the director's frame step drains it on the main thread, in post order.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nv {

class MainQueue {
public:
    static MainQueue& instance();
    // Tears the queue down (dropping what is pending) so the next instance() starts empty.
    static void destroyInstance();

    void post(std::function<void()> fn);
    // Runs what was posted before the call; work posted while draining waits for the next drain.
    // Returns the number of tasks run.
    std::size_t drain();
    std::size_t pending() const;
    // Blocks until something is pending or the time is up; true when something is. Hosts that
    // run no frames while they wait (the desktop runner's virtual time) wake as work arrives.
    bool waitForWork(std::chrono::milliseconds limit);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::vector<std::function<void()>> m_tasks;
};

} // namespace nv
