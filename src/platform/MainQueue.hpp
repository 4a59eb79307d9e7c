#pragma once
// The one hand-over point from other threads (sockets, HTTP) to the main thread.
// Any thread posts; the director's frame step drains it on the main thread, in post order.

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

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

} // namespace nv
