#pragma once
// The threads that hash passwords, off the event loop. Jobs wait in a bounded queue: when it
// is full a new job is refused at once, so a flood of sign-ins can neither pile up without end
// nor hold answers back until after the clients have given up.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace srv {

class WorkerPool {
public:
    // `threads` of at least 1; at most `queueLimit` jobs wait while every thread is busy.
    WorkerPool(int threads, std::size_t queueLimit);
    // Stops (as stop()) and waits for the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the job was not taken: every thread busy and the queue full, or stopped.
    bool post(std::function<void()> job);
    // Takes no new jobs and drops those still waiting; running ones finish.
    void stop();
    std::size_t threadCount() const noexcept { return m_threads.size(); }

    // The default number of threads: the machine's cores.
    static int defaultThreads();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_limit;
    std::size_t m_busy = 0;
    bool m_stopped = false;
    std::vector<std::thread> m_threads;
};

} // namespace srv
