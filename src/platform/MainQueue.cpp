#include "platform/MainQueue.hpp"

#include <utility>

namespace nv {

// The queue object itself lives for the whole process: worker threads may still be posting while
// a test or the host tears the engine down, so destroyInstance() empties it instead of freeing it.
MainQueue& MainQueue::instance()
{
    static MainQueue queue;
    return queue;
}

void MainQueue::destroyInstance()
{
    MainQueue& q = instance();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.m_mutex);
        dropped.swap(q.m_tasks);
    }
    // Dropped tasks are destroyed outside the lock: their captures may post or log when freed.
}

void MainQueue::post(std::function<void()> fn)
{
    if (!fn)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(fn));
    }
    m_posted.notify_all();
}

bool MainQueue::waitForWork(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_posted.wait_for(lock, limit, [this] { return !m_tasks.empty(); });
}

std::size_t MainQueue::drain()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_tasks);
    }
    std::size_t ran = 0;
    try {
        for (auto& task : batch) {
            ++ran;
            task();
        }
    } catch (...) {
        // Keep what the failing task did not get to: it runs at the next drain, before newer work.
        std::lock_guard lock(m_mutex);
        m_tasks.insert(m_tasks.begin(), std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(ran)),
                       std::make_move_iterator(batch.end()));
        throw;
    }
    return ran;
}

std::size_t MainQueue::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

} // namespace nv
