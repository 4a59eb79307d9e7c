#pragma once
// The one thread that runs requests against the database. Event loops hand it tasks from any
// thread; it takes everything that has gathered as one pass (Server::runPass: one read and one
// write transaction, so a crowd's writes share a commit) and hands each outcome back only after
// the pass's transactions have ended. This class and Server::runPass are the only way requests
// reach the storage.

#include "Server.hpp"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace srv {

class DatabaseThread {
public:
    struct Item {
        Server::Task task;
        // Runs on the database thread after the pass, with the task's outcome; hands it on to
        // the connection's event loop. Whatever it captures lives until then.
        std::function<void(Server::Task&)> done;
    };

    // At most `passLimit` tasks in one pass, so the first of a crowd are not held back by the
    // last.
    explicit DatabaseThread(Server& core, std::size_t passLimit = 512);
    // Stops (as stop()).
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread&) = delete;
    DatabaseThread& operator=(const DatabaseThread&) = delete;

    void post(Item item);
    // Runs what was posted before, then ends the thread; later posts are dropped.
    void stop();
    uint64_t passes() const;

private:
    void run();

    Server& m_core;
    std::size_t m_passLimit;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Item> m_queue;
    bool m_stopping = false;
    uint64_t m_passes = 0;
    std::thread m_thread;
};

} // namespace srv
