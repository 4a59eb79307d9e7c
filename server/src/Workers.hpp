#pragma once
// The threads that hash passwords, off the event loop. Jobs wait in a bounded queue: when it
// is full a new job is refused at once, so a flood of sign-ins can neither pile up without end
// nor hold answers back until after the clients have given up. Each thread hashes through a
// helper process of its own when given the command that starts one (see HashHelper.hpp).

#include "HashHelper.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace srv {

class WorkerPool {
public:
    using Job = std::function<void(PasswordHasher&)>;
    // `threads` of at least 1; at most `queueLimit` jobs wait while every thread is busy. With
    // a `helperCommand`, every thread starts a helper process and hashes through it.
    WorkerPool(int threads, std::size_t queueLimit, std::vector<std::string> helperCommand = {});
    // Stops (as stop()) and waits for the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the job was not taken: every thread busy and the queue full, or stopped.
    bool post(Job job);
    // Takes no new jobs and drops those still waiting; running ones finish.
    void stop();
    std::size_t threadCount() const noexcept { return m_threads.size(); }

    // The default number of threads: the machine's cores.
    static int defaultThreads();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::size_t m_limit;
    std::size_t m_busy = 0;
    bool m_stopped = false;
    std::vector<std::string> m_helperCommand;
    std::vector<std::thread> m_threads;
};

} // namespace srv
