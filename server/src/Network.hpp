#pragma once
// The TCP side of the server: one event-loop thread runs every connection; password hashing
// runs on a worker pool (one thread per core by default) so a login never stalls the other
// players.
//
// Framing: a 16-byte header, then nLength body bytes, in both directions. A header whose
// nLength is negative or larger than a packet can hold closes that connection (and only that
// one); the requests of one connection are handled strictly one after the other.

#include "Server.hpp"
#include "Workers.hpp"

// At -O2 and above g++ reports a null dereference inside asio's scheduler after inlining, where
// the system-header exemption no longer applies; the warning is off for asio's own lines only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif
#include <asio.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace srv {

class NetworkServer;

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(NetworkServer& owner, asio::ip::tcp::socket socket, uint64_t id);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start();
    // Closes at once; responses not yet sent are dropped. Completions still queued for this
    // connection find it closed and do nothing.
    void close(const std::string& reason);
    uint64_t id() const noexcept { return m_session.id; }

private:
    void readHeader();
    void readBody(int32_t length);
    void process();
    void apply(Outcome outcome);
    void runPending(std::shared_ptr<PendingWork> work);
    void send(std::vector<unsigned char> bytes);
    void writeNext();
    void dropOutbox();
    void closeWhenSent(const std::string& reason);
    void armIdle();
    void waitIdle(std::chrono::steady_clock::time_point until);

    NetworkServer& m_owner;
    asio::ip::tcp::socket m_socket;
    asio::steady_timer m_idle;
    std::chrono::steady_clock::time_point m_lastRequest;
    Session m_session;
    std::array<unsigned char, wire::kHeaderSize> m_header{};
    std::vector<unsigned char> m_body;
    std::deque<std::vector<unsigned char>> m_outbox;
    std::size_t m_outboxBytes = 0;
    bool m_writing = false;
    bool m_closing = false;       // close once the outbox is empty
    bool m_closed = false;
    std::string m_closeReason;
};

class NetworkServer {
public:
    // `hashHelper`: the command that starts a password helper process for each hashing worker
    // (empty: they hash on their own threads).
    NetworkServer(asio::io_context& io, Server& core, const Config::Server& settings,
                  std::vector<std::string> hashHelper = {});
    ~NetworkServer();
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    // Binds and starts accepting. Port 0 picks a free port (see port()). Empty on success.
    std::string listen(const std::string& address, uint16_t port);
    uint16_t port() const;
    // Stops accepting and closes every connection.
    void stop();
    std::size_t connectionCount() const noexcept { return m_connections.size(); }

private:
    friend class Connection;
    void accept();
    // Takes every connection waiting on the listening socket; false when accepting failed
    // for want of resources (accepting then pauses for a moment).
    bool acceptPending();
    void pauseAccepting();
    void admit(asio::ip::tcp::socket socket);
    void removed(uint64_t id);

    asio::io_context& m_io;
    Server& m_core;
    Config::Server m_settings;
    asio::ip::tcp::acceptor m_acceptor;
    asio::steady_timer m_acceptPause;
    WorkerPool m_workers;
    std::map<uint64_t, std::shared_ptr<Connection>> m_connections;
    uint64_t m_nextId = 1;
    bool m_stopped = false;
};

} // namespace srv
