#include "Network.hpp"

#include "Log.hpp"
#include "wire/Commands.hpp"

namespace srv {
namespace {

// A peer that stops reading while we keep answering is cut off rather than buffered forever.
constexpr std::size_t kMaxOutboxBytes = 4u << 20;

} // namespace

Connection::Connection(NetworkServer& owner, std::size_t loop, asio::ip::tcp::socket socket, uint64_t id)
    : m_owner(owner), m_loopIndex(loop), m_loop(owner.m_loops.at(loop)), m_socket(std::move(socket)), m_idle(m_loop)
{
    m_session.id = id;
    asio::error_code ec;
    auto ep = m_socket.remote_endpoint(ec);
    m_session.peer = ec ? std::string("?") : ep.address().to_string() + ":" + std::to_string(ep.port());
}

void Connection::start()
{
    asio::error_code ec;
    m_socket.set_option(asio::ip::tcp::no_delay(true), ec);
    std::weak_ptr<Connection> weak = shared_from_this();
    asio::io_context& io = m_loop;
    // Called on the database thread (a login of the same account on another connection).
    m_session.kick = [weak, &io](const std::string& reason) {
        asio::post(io, [weak, reason] {
            if (auto self = weak.lock())
                self->close(reason);
        });
    };
    logf(LogLevel::Info, "connection %llu from %s", static_cast<unsigned long long>(m_session.id), m_session.peer.c_str());
    armIdle();
    readHeader();
}

void Connection::armIdle()
{
    if (m_owner.m_settings.idleTimeoutSeconds <= 0)
        return;
    m_lastRequest = std::chrono::steady_clock::now();
    waitIdle(m_lastRequest + std::chrono::seconds(m_owner.m_settings.idleTimeoutSeconds));
}

void Connection::waitIdle(std::chrono::steady_clock::time_point until)
{
    // A request only notes its time; the timer, when it fires, waits again for the rest. Setting
    // it anew on every request would cancel a wait and queue its completion each time.
    m_idle.expires_at(until);
    m_idle.async_wait([self = shared_from_this()](const asio::error_code& ec) {
        if (ec || self->m_closed)
            return;
        auto due = self->m_lastRequest + std::chrono::seconds(self->m_owner.m_settings.idleTimeoutSeconds);
        if (due <= std::chrono::steady_clock::now())
            self->close("idle for too long");
        else
            self->waitIdle(due);
    });
}

void Connection::readHeader()
{
    if (m_closed || m_closing)
        return;
    asio::async_read(m_socket, asio::buffer(m_header), [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
        if (self->m_closed)
            return;
        if (ec) {
            self->close(ec == asio::error::eof ? "closed by the peer" : "read failed: " + ec.message());
            return;
        }
        _PACK_HEADER h = _PACK_HEADER::decode(self->m_header.data(), self->m_header.size());
        if (!wire::bodyLengthFits(h.nLength)) {
            logf(LogLevel::Warn, "connection %llu: malformed length %d (command %d)",
                 static_cast<unsigned long long>(self->m_session.id), h.nLength, h.nCommand);
            self->close("malformed packet length");
            return;
        }
        self->readBody(h.nLength);
    });
}

void Connection::readBody(int32_t length)
{
    m_body.assign(static_cast<std::size_t>(length), 0);
    if (length == 0) {
        process();
        return;
    }
    asio::async_read(m_socket, asio::buffer(m_body), [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
        if (self->m_closed)
            return;
        if (ec) {
            self->close(ec == asio::error::eof ? "closed by the peer" : "read failed: " + ec.message());
            return;
        }
        self->process();
    });
}

void Connection::process()
{
    if (m_closed)
        return;
    m_lastRequest = std::chrono::steady_clock::now();
    _PACK_HEADER h = _PACK_HEADER::decode(m_header.data(), m_header.size());
    if (std::optional<Outcome> now = m_owner.m_core.answerFromMemory(m_session, m_memory, h, m_body)) {
        apply(std::move(*now));
        return;
    }
    Server::Task task;
    task.session = &m_session;
    task.header = h;
    task.body = std::move(m_body);
    toDatabase(std::move(task));
}

void Connection::toDatabase(Server::Task task)
{
    DatabaseThread::Item item;
    item.task = std::move(task);
    item.done = [self = shared_from_this()](Server::Task& done) {
        // On the database thread, after the pass's commit: the outcome goes back to the loop.
        asio::io_context& loop = self->m_loop;
        asio::post(loop, [self, out = std::move(done.outcome), memory = std::move(done.memory)]() mutable {
            if (self->m_closed)
                return;
            Server::keep(self->m_memory, std::move(memory));
            self->apply(std::move(out));
        });
    };
    m_owner.m_database.post(std::move(item));
}

void Connection::apply(Outcome outcome)
{
    if (m_closed)
        return;
    for (const Response& r : outcome.responses)
        send(r.encode());
    if (outcome.close) {
        closeWhenSent(outcome.reason);
        return;
    }
    if (outcome.pending) {
        runPending(std::move(outcome.pending));
        return;
    }
    readHeader();
}

void Connection::runPending(std::shared_ptr<PendingWork> work)
{
    bool taken = m_owner.m_workers.post([self = shared_from_this(), work](PasswordHasher& hasher) mutable {
        work->work(hasher);
        // The references move on to the event loop: the connection is never released here.
        // The loop hands the rest on only while the connection is open, so it never reaches
        // the database thread after the connection's end.
        asio::io_context& loop = self->m_loop;
        asio::post(loop, [self = std::move(self), work = std::move(work)]() mutable {
            if (self->m_closed)
                return;
            Server::Task task;
            task.kind = Server::Task::Finish;
            task.session = &self->m_session;
            task.work = std::move(work);
            self->toDatabase(std::move(task));
        });
    });
    if (!taken) {
        // Every hashing worker busy and the queue full: the sign-in has no "try later" answer,
        // so the connection closes and the client's retry signs in again.
        logf(LogLevel::Warn, "connection %llu: sign-in refused, the password queue is full",
             static_cast<unsigned long long>(m_session.id));
        close("the password queue is full");
    }
}

void Connection::send(std::vector<unsigned char> bytes)
{
    if (m_closed)
        return;
    m_outboxBytes += bytes.size();
    m_outbox.push_back(std::move(bytes));
    if (m_outboxBytes > kMaxOutboxBytes) {
        close("the peer does not read its answers");
        return;
    }
    if (!m_writing)
        writeNext();
}

void Connection::writeNext()
{
    if (m_closed)
        return;
    if (m_outbox.empty()) {
        m_writing = false;
        if (m_closing)
            close(m_closeReason);
        return;
    }
    m_writing = true;
    asio::async_write(m_socket, asio::buffer(m_outbox.front()), [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
        // A write can finish (and its completion wait in the queue) just before another
        // handler closes the connection: a closed connection's completion touches nothing
        // but the outbox it kept alive for this write.
        if (self->m_closed) {
            self->m_writing = false;
            self->dropOutbox();
            return;
        }
        if (ec) {
            self->close("write failed: " + ec.message());
            return;
        }
        self->m_outboxBytes -= n;
        self->m_outbox.pop_front();
        self->writeNext();
    });
}

void Connection::dropOutbox()
{
    m_outbox.clear();
    m_outboxBytes = 0;
}

void Connection::closeWhenSent(const std::string& reason)
{
    m_closing = true;
    m_closeReason = reason;
    if (!m_writing)
        close(reason);
}

void Connection::close(const std::string& reason)
{
    if (m_closed)
        return;
    m_closed = true;
    logf(LogLevel::Info, "connection %llu closed: %s", static_cast<unsigned long long>(m_session.id), reason.c_str());
    asio::error_code ec;
    m_idle.cancel();
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    m_socket.close(ec);
    m_memory.forget();
    // The session is the database thread's: it ends it there, in turn after any request of it
    // still under way, and the connection lives until then.
    DatabaseThread::Item item;
    item.task.kind = Server::Task::Closed;
    item.task.session = &m_session;
    item.done = [self = shared_from_this()](Server::Task&) {};
    m_owner.m_database.post(std::move(item));
    // The buffer of a write still under way stays until its completion has run.
    if (!m_writing)
        dropOutbox();
    m_owner.removed(m_loopIndex, m_session.id);
}

NetworkServer::NetworkServer(Server& core, const Config::Server& settings, std::vector<std::string> hashHelper)
    : m_core(core), m_settings(settings), m_loops(settings.eventLoops),
      m_listener(m_loops, [this](std::size_t loop, asio::ip::tcp::socket socket) { admit(loop, std::move(socket)); }),
      m_workers(settings.passwordWorkers > 0 ? settings.passwordWorkers : WorkerPool::defaultThreads(),
                static_cast<std::size_t>(std::max(settings.passwordQueue, 0)), hashHelper),
      m_database(core), m_connections(m_loops.size())
{
    logf(LogLevel::Info, "%zu event loops, %zu password workers%s, at most %d sign-ins waiting", m_loops.size(),
         m_workers.threadCount(), hashHelper.empty() ? "" : " (each with a helper process)", settings.passwordQueue);
}

NetworkServer::~NetworkServer()
{
    stop();
}

std::string NetworkServer::listen(const std::string& address, uint16_t port)
{
    std::string error = m_listener.listen(address, port);
    if (error.empty())
        m_loops.start();
    return error;
}

uint16_t NetworkServer::port() const
{
    return m_listener.port();
}

void NetworkServer::admit(std::size_t loop, asio::ip::tcp::socket socket)
{
    if (m_stopped)
        return;
    // Every loop admits its own connections: the count is taken, not only looked at.
    const auto limit = static_cast<std::size_t>(m_settings.maxConnections);
    std::size_t open = m_open.load();
    do {
        if (open >= limit) {
            logf(LogLevel::Warn, "connection refused: %zu connections already open", open);
            asio::error_code ignored;
            socket.close(ignored);
            return;
        }
    } while (!m_open.compare_exchange_weak(open, open + 1));
    uint64_t id = m_nextId++;
    auto c = std::make_shared<Connection>(*this, loop, std::move(socket), id);
    m_connections[loop].emplace(id, c);
    c->start();
}

void NetworkServer::removed(std::size_t loop, uint64_t id)
{
    --m_open;
    if (m_stopped)
        return;   // stop() drops them all at once
    // Deferred: the connection may be in the middle of one of its own handlers.
    asio::post(m_loops.at(loop), [this, loop, id] { m_connections[loop].erase(id); });
}

void NetworkServer::stop()
{
    if (m_stopped.exchange(true))
        return;
    for (std::size_t i = 0; i < m_loops.size(); ++i)
        m_loops.runOn(i, [this, i] { m_listener.close(i); });
    m_workers.stop();
    for (std::size_t i = 0; i < m_loops.size(); ++i)
        m_loops.runOn(i, [this, i] {
            std::vector<std::shared_ptr<Connection>> open;
            for (auto& [id, c] : m_connections[i])
                open.push_back(c);
            for (auto& c : open)
                c->close("server stopping");
            m_connections[i].clear();
        });
    // Runs what the connections left, their ends included, so no session stays online.
    m_database.stop();
    m_loops.stop();
}

} // namespace srv
