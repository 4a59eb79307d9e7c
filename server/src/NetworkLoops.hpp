#pragma once
// Event loops for a TCP service: N asio loops, each run by a thread of its own, and a listening
// socket that takes every waiting connection in one go and deals them out among the loops, so
// that each connection lives on one loop and its handlers never run on two threads. The game
// server and the echo benchmark use the same loops.

#include "Asio.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace srv {

class NetworkLoops {
public:
    // `count` loops; 0 or less: one per core.
    explicit NetworkLoops(int count);
    // Stops (as stop()).
    ~NetworkLoops();
    NetworkLoops(const NetworkLoops&) = delete;
    NetworkLoops& operator=(const NetworkLoops&) = delete;

    std::size_t size() const noexcept { return m_loops.size(); }
    asio::io_context& at(std::size_t i) { return *m_loops[i]; }
    // Starts a thread for each loop; they run until stop().
    void start();
    // Runs `job` on loop `i` and waits until it has run there (at once when not started).
    void runOn(std::size_t i, const std::function<void()>& job);
    // Ends every loop and waits for its thread. Handlers still queued are dropped.
    void stop();

    static int defaultCount();

private:
    std::vector<std::unique_ptr<asio::io_context>> m_loops;
    std::vector<std::optional<asio::executor_work_guard<asio::io_context::executor_type>>> m_keep;
    std::vector<std::thread> m_threads;
};

// The listening sockets: one on each loop, bound to the same port (SO_REUSEPORT), so that the
// kernel deals new connections out and every loop accepts its own; where the port cannot be
// shared, one socket on loop 0 deals them out in turn. Each accepted connection is handed, as a
// socket of its loop, to `admit`, which runs on that loop and is told its number.
class NetworkListener {
public:
    using Admit = std::function<void(std::size_t loop, asio::ip::tcp::socket)>;
    NetworkListener(NetworkLoops& loops, Admit admit);
    NetworkListener(const NetworkListener&) = delete;
    NetworkListener& operator=(const NetworkListener&) = delete;

    // Binds and starts accepting. Port 0 picks a free port (see port()). Empty on success.
    std::string listen(const std::string& address, uint16_t port);
    uint16_t port() const;
    // Stops accepting on loop `loop`; call on that loop (or before the loops start).
    void close(std::size_t loop);

private:
    struct Acceptor {
        std::size_t loop;
        asio::ip::tcp::acceptor socket;
        asio::steady_timer pause;
        bool closed = false;
    };
    std::string open(Acceptor& a, const asio::ip::tcp::endpoint& ep, bool share);
    void accept(Acceptor& a);
    // Takes every connection waiting on the listening socket; false when accepting failed
    // for want of resources (accepting then pauses for a moment).
    bool acceptPending(Acceptor& a);
    void pauseAccepting(Acceptor& a);

    NetworkLoops& m_loops;
    Admit m_admit;
    std::vector<std::unique_ptr<Acceptor>> m_acceptors;
    std::size_t m_next = 0;   // dealing in turn, with one listening socket
};

} // namespace srv
