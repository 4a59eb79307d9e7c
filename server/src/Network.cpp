#include "Network.hpp"

#include "Log.hpp"
#include "wire/Commands.hpp"

namespace srv {
namespace {

// A peer that stops reading while we keep answering is cut off rather than buffered forever.
constexpr std::size_t kMaxOutboxBytes = 4u << 20;

} // namespace

Connection::Connection(NetworkServer& owner, asio::ip::tcp::socket socket, uint64_t id)
    : m_owner(owner), m_socket(std::move(socket)), m_idle(m_socket.get_executor())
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
    asio::io_context& io = m_owner.m_io;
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
    apply(m_owner.m_core.handle(m_session, h, m_body));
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
    asio::io_context& io = m_owner.m_io;
    bool taken = m_owner.m_workers.post([self = shared_from_this(), work, &io](PasswordHasher& hasher) mutable {
        work->work(hasher);
        // The references move on to the event loop: the connection is never released here.
        asio::post(io, [self = std::move(self), work = std::move(work)] {
            if (self->m_closed)
                return;
            self->apply(self->m_owner.m_core.finish(self->m_session, *work));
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
    m_owner.m_core.sessionClosed(m_session);
    m_session.kick = nullptr;
    // The buffer of a write still under way stays until its completion has run.
    if (!m_writing)
        dropOutbox();
    m_owner.removed(m_session.id);
}

NetworkServer::NetworkServer(asio::io_context& io, Server& core, const Config::Server& settings,
                             std::vector<std::string> hashHelper)
    : m_io(io), m_core(core), m_settings(settings), m_acceptor(io), m_acceptPause(io),
      m_workers(settings.passwordWorkers > 0 ? settings.passwordWorkers : WorkerPool::defaultThreads(),
                static_cast<std::size_t>(std::max(settings.passwordQueue, 0)), hashHelper)
{
    logf(LogLevel::Info, "%zu password workers%s, at most %d sign-ins waiting", m_workers.threadCount(),
         hashHelper.empty() ? "" : " (each with a helper process)", settings.passwordQueue);
}

NetworkServer::~NetworkServer()
{
    stop();
}

std::string NetworkServer::listen(const std::string& address, uint16_t port)
{
    asio::error_code ec;
    asio::ip::address addr = asio::ip::make_address(address, ec);
    if (ec)
        return "bad listen address " + address + ": " + ec.message();
    asio::ip::tcp::endpoint ep(addr, port);
    m_acceptor.open(ep.protocol(), ec);
    if (!ec)
        m_acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        m_acceptor.bind(ep, ec);
    if (!ec)
        m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        return "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
    }
    m_acceptor.non_blocking(true, ec);
    if (ec) {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        return "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
    }
    logf(LogLevel::Info, "listening on %s:%u", address.c_str(), static_cast<unsigned>(this->port()));
    accept();
    return "";
}

uint16_t NetworkServer::port() const
{
    asio::error_code ec;
    auto ep = m_acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void NetworkServer::accept()
{
    // Waits for the listening socket to be readable, then takes every connection that is
    // waiting: a crowd connecting at once is not let in one per pass of the event loop.
    m_acceptor.async_wait(asio::ip::tcp::acceptor::wait_read, [this](const asio::error_code& ec) {
        if (m_stopped || ec == asio::error::operation_aborted)
            return;
        if (ec) {
            logf(LogLevel::Warn, "accept failed: %s", ec.message().c_str());
            pauseAccepting();
            return;
        }
        if (acceptPending())
            accept();
        else
            pauseAccepting();
    });
}

bool NetworkServer::acceptPending()
{
    for (;;) {
        asio::error_code ec;
        asio::ip::tcp::socket socket(m_io);
        m_acceptor.accept(socket, ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again)
            return true;
        if (ec == asio::error::connection_aborted)
            continue;   // the peer gave up while waiting; the next one may be fine
        if (ec) {
            // Out of descriptors or memory: the listening socket stays readable, so waiting
            // again at once would spin.
            logf(LogLevel::Warn, "accept failed: %s", ec.message().c_str());
            return false;
        }
        admit(std::move(socket));
    }
}

void NetworkServer::pauseAccepting()
{
    m_acceptPause.expires_after(std::chrono::milliseconds(100));
    m_acceptPause.async_wait([this](const asio::error_code& ec) {
        if (!ec && !m_stopped)
            accept();
    });
}

void NetworkServer::admit(asio::ip::tcp::socket socket)
{
    if (m_connections.size() >= static_cast<std::size_t>(m_settings.maxConnections)) {
        logf(LogLevel::Warn, "connection refused: %zu connections already open", m_connections.size());
        asio::error_code ignored;
        socket.close(ignored);
        return;
    }
    uint64_t id = m_nextId++;
    auto c = std::make_shared<Connection>(*this, std::move(socket), id);
    m_connections.emplace(id, c);
    c->start();
}

void NetworkServer::removed(uint64_t id)
{
    if (m_stopped)
        return;   // stop() drops them all at once
    // Deferred: the connection may be in the middle of one of its own handlers.
    asio::post(m_io, [this, id] { m_connections.erase(id); });
}

void NetworkServer::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    asio::error_code ec;
    m_acceptor.close(ec);
    m_acceptPause.cancel();
    m_workers.stop();
    std::vector<std::shared_ptr<Connection>> open;
    for (auto& [id, c] : m_connections)
        open.push_back(c);
    for (auto& c : open)
        c->close("server stopping");
    m_connections.clear();
}

} // namespace srv
