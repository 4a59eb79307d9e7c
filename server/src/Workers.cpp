/*
 * Runs jobs on a fixed set of threads fed from one queue. post() adds a job and wakes a thread;
 * run() takes it under the lock and executes it unlocked with that thread's own hasher. m_mutex
 * guards the queue, the busy count and the stop flag.
 */
#include "Workers.hpp"

#include <algorithm>
#include <memory>

namespace srv {

WorkerPool::WorkerPool(int threads, std::size_t queueLimit, std::vector<std::string> helperCommand)
    : m_limit(queueLimit), m_helperCommand(std::move(helperCommand))
{
    int n = std::max(threads, 1);
    m_threads.reserve(static_cast<std::size_t>(n));
    // Threads start in the body, when the members run() uses are already built.
    for (int i = 0; i < n; ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool()
{
    stop();
    for (auto& t : m_threads)
        t.join();
}

int WorkerPool::defaultThreads()
{
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 2 : static_cast<int>(cores);
}

bool WorkerPool::post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return false;
        // Idle threads raise the limit, because they will soon empty the queue: with 4 threads, 1
        // busy and a limit of 8, up to 11 jobs may be queued.
        std::size_t idle = m_threads.size() - std::min(m_busy, m_threads.size());
        if (m_jobs.size() >= m_limit + idle)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void WorkerPool::stop()
{
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        dropped.swap(m_jobs);
    }
    m_wake.notify_all();
    // `dropped` ends here, outside the lock: a job may own what its destruction releases.
}

void WorkerPool::run()
{
    std::unique_ptr<PasswordHasher> hasher = makeHasher(m_helperCommand);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopped || !m_jobs.empty(); });
        if (m_stopped)
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_busy;
        lock.unlock();
        job(*hasher);
        job = nullptr;   // released before the lock is taken again
        lock.lock();
        --m_busy;
    }
}

} // namespace srv
