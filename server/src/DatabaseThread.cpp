#include "DatabaseThread.hpp"

#include "Log.hpp"

#include <chrono>

namespace srv {
namespace {

// With nothing to do for this long the thread looks for an operator's change to the file, so
// that what the event loops answer from memory follows it soon after.
constexpr std::chrono::milliseconds kIdleLook{20};

} // namespace

DatabaseThread::DatabaseThread(Server& core, std::size_t passLimit)
    : m_core(core), m_passLimit(std::max<std::size_t>(passLimit, 1))
{
    m_thread = std::thread([this] { run(); });
}

DatabaseThread::~DatabaseThread() { stop(); }

void DatabaseThread::post(Item item)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_queue.push_back(std::move(item));
        if (m_queue.size() > 1)
            return;   // already woken for the first one
    }
    m_wake.notify_one();
}

void DatabaseThread::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

uint64_t DatabaseThread::passes() const
{
    std::lock_guard lock(m_mutex);
    return m_passes;
}

void DatabaseThread::run()
{
    std::vector<Item> pass;
    std::vector<Server::Task> tasks;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queue.empty() && !m_stopping) {
            if (!m_wake.wait_for(lock, kIdleLook, [&] { return !m_queue.empty() || m_stopping; })) {
                lock.unlock();
                m_core.idle();
                lock.lock();
                continue;
            }
        }
        if (m_queue.empty())
            return;   // stopping, and everything posted before has run
        if (m_queue.size() <= m_passLimit) {
            pass.swap(m_queue);
        } else {
            auto end = m_queue.begin() + static_cast<std::ptrdiff_t>(m_passLimit);
            pass.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(end));
            m_queue.erase(m_queue.begin(), end);
        }
        ++m_passes;
        lock.unlock();

        tasks.clear();
        tasks.reserve(pass.size());
        for (Item& item : pass)
            tasks.push_back(std::move(item.task));
        try {
            m_core.runPass(tasks);
        } catch (const std::exception& e) {
            // runPass answers every failure itself; this is a last guard for the thread.
            logf(LogLevel::Error, "database pass failed: %s", e.what());
            for (Server::Task& t : tasks) {
                t.outcome = Outcome{};
                t.outcome.close = true;
                t.outcome.reason = "internal error";
                t.memory.forget();
            }
        }
        for (std::size_t i = 0; i < pass.size(); ++i)
            if (pass[i].done)
                pass[i].done(tasks[i]);
        pass.clear();
        lock.lock();
    }
}

} // namespace srv
