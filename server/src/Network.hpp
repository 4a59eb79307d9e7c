#pragma once
// The TCP side of the server: N event loops (one per core by default, `[server] event_loops`),
// each owning the connections dealt to it; one database thread that runs the requests that
// need the tables, a pass at a time (DatabaseThread); password hashing on a worker pool so a
// login never stalls the other players. A loop answers the reading requests it can from its
// copy of the session (Server::answerFromMemory) and hands the rest to the database thread.
//
// Framing: a 16-byte header, then nLength body bytes, in both directions. A header whose
// nLength is negative or larger than a packet can hold closes that connection (and only that
// one); the requests of one connection are handled strictly one after the other.

#include "DatabaseThread.hpp"
#include "NetworkLoops.hpp"
#include "Server.hpp"
#include "Workers.hpp"

#include <atomic>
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
    Connection(NetworkServer& owner, std::size_t loop, asio::ip::tcp::socket socket, uint64_t id);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start();
    // Closes at once; responses not yet sent are dropped. Completions still queued for this
    // connection find it closed and do nothing. On the connection's loop only.
    void close(const std::string& reason);
    uint64_t id() const noexcept { return m_session.id; }

private:
    void readHeader();
    void readBody(int32_t length);
    void process();
    void apply(Outcome outcome);
    void toDatabase(Server::Task task);
    void runPending(std::shared_ptr<PendingWork> work);
    void send(std::vector<unsigned char> bytes);
    void writeNext();
    void dropOutbox();
    void closeWhenSent(const std::string& reason);
    void armIdle();
    void waitIdle(std::chrono::steady_clock::time_point until);

    NetworkServer& m_owner;
    std::size_t m_loopIndex;
    asio::io_context& m_loop;
    asio::ip::tcp::socket m_socket;
    asio::steady_timer m_idle;
    std::chrono::steady_clock::time_point m_lastRequest;
    Session m_session;          // the database thread's; the loop reads its versions only
    SessionMemory m_memory;     // the loop's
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
    NetworkServer(Server& core, const Config::Server& settings, std::vector<std::string> hashHelper = {});
    ~NetworkServer();
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    // Binds, starts the loops and accepts. Port 0 picks a free port (see port()). Empty on
    // success.
    std::string listen(const std::string& address, uint16_t port);
    uint16_t port() const;
    // Stops accepting, closes every connection and ends the threads. Not on a loop.
    void stop();
    std::size_t connectionCount() const noexcept { return m_open.load(); }
    std::size_t loopCount() const noexcept { return m_loops.size(); }

private:
    friend class Connection;
    void admit(std::size_t loop, asio::ip::tcp::socket socket);
    void removed(std::size_t loop, uint64_t id);

    Server& m_core;
    Config::Server m_settings;
    NetworkLoops m_loops;
    NetworkListener m_listener;
    WorkerPool m_workers;
    DatabaseThread m_database;
    // Each loop's connections, touched by that loop only.
    std::vector<std::map<uint64_t, std::shared_ptr<Connection>>> m_connections;
    std::atomic<std::size_t> m_open{0};
    std::atomic<uint64_t> m_nextId{1};
    std::atomic<bool> m_stopped{false};
};

} // namespace srv
