/*
 * Runs a set of asio loops, one thread each, and spreads accepted TCP connections over them. A
 * connection's socket is created on the loop that will serve it, so `admit` runs on that loop's
 * thread. listen() opens all acceptors before it arms them; from then on each one cycles through
 * accept() and acceptPending(), with pauseAccepting() in between when accepting fails. Handlers
 * point back into the listener and its acceptors, so the listener must outlive every handler that
 * can still run.
 */
#include "NetworkLoops.hpp"

#include "Log.hpp"

#include <future>

namespace srv {

NetworkLoops::NetworkLoops(int count)
{
    const int n = count > 0 ? count : defaultCount();
    for (int i = 0; i < n; ++i) {
        // One thread runs each loop: asio may then leave out its locking.
        m_loops.push_back(std::make_unique<asio::io_context>(1));
        // run() returns once a loop has nothing pending; the guard holds an idle loop open until
        // stop() releases it.
        m_keep.emplace_back(asio::make_work_guard(*m_loops.back()));
    }
}

NetworkLoops::~NetworkLoops() { stop(); }

int NetworkLoops::defaultCount()
{
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() returns 0 when the number of cores cannot be found out.
    return cores == 0 ? 2 : static_cast<int>(cores);
}

void NetworkLoops::start()
{
    if (!m_threads.empty())
        return;
    for (auto& loop : m_loops)
        m_threads.emplace_back([io = loop.get()] { io->run(); });
}

void NetworkLoops::runOn(std::size_t i, const std::function<void()>& job)
{
    // A stopped loop would never run a posted job and the wait below would not end, so the job
    // runs on the calling thread.
    if (m_threads.empty() || m_loops[i]->stopped()) {
        job();
        return;
    }
    std::promise<void> ran;
    // The captures by reference hold because this frame waits until `ran` is set. Called from loop
    // `i`'s own thread, the wait would block the very thread that has to run the job.
    asio::post(*m_loops[i], [&] {
        job();
        ran.set_value();
    });
    ran.get_future().wait();
}

void NetworkLoops::stop()
{
    for (auto& keep : m_keep)
        keep.reset();
    for (auto& loop : m_loops)
        loop->stop();
    for (auto& t : m_threads)
        if (t.joinable())
            t.join();
    // With the list empty, a second stop(), such as the destructor's, has no thread to join, and
    // runOn() runs its jobs directly.
    m_threads.clear();
}

NetworkListener::NetworkListener(NetworkLoops& loops, Admit admit) : m_loops(loops), m_admit(std::move(admit)) {}

std::string NetworkListener::open(Acceptor& a, const asio::ip::tcp::endpoint& ep, bool share)
{
    using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;
    asio::error_code ec;
    a.socket.open(ep.protocol(), ec);
    if (!ec)
        a.socket.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    // The option must be set before bind(), and on every socket that is to share the port.
    if (!ec && share)
        a.socket.set_option(ReusePort(true), ec);
    if (!ec)
        a.socket.bind(ep, ec);
    if (!ec)
        a.socket.listen(asio::socket_base::max_listen_connections, ec);
    // acceptPending() accepts until nothing is waiting; on a blocking socket that last call would
    // hold up the whole loop.
    if (!ec)
        a.socket.non_blocking(true, ec);
    if (ec) {
        asio::error_code ignored;
        a.socket.close(ignored);
        return ec.message();
    }
    return "";
}

std::string NetworkListener::listen(const std::string& address, uint16_t port)
{
    asio::error_code ec;
    asio::ip::address addr = asio::ip::make_address(address, ec);
    if (ec)
        return "bad listen address " + address + ": " + ec.message();
    asio::ip::tcp::endpoint ep(addr, port);
    const bool share = m_loops.size() > 1;
    for (std::size_t i = 0; i < m_loops.size(); ++i) {
        auto a = std::make_unique<Acceptor>(Acceptor{i, asio::ip::tcp::acceptor(m_loops.at(i)), asio::steady_timer(m_loops.at(i))});
        std::string error = open(*a, ep, share);
        // Only the first socket may fall back to an unshared port, while no other is open; a later
        // failure gives up the whole listen.
        if (!error.empty() && i == 0 && share) {
            // No shared port here: one listening socket deals the connections out.
            a = std::make_unique<Acceptor>(Acceptor{0, asio::ip::tcp::acceptor(m_loops.at(0)), asio::steady_timer(m_loops.at(0))});
            error = open(*a, ep, false);
            if (error.empty()) {
                m_acceptors.push_back(std::move(a));
                break;
            }
        }
        if (!error.empty()) {
            m_acceptors.clear();
            return "cannot listen on " + address + ":" + std::to_string(port) + ": " + error;
        }
        if (i == 0)
            ep.port(a->socket.local_endpoint().port());   // port 0: the others take the one picked
        m_acceptors.push_back(std::move(a));
    }
    logf(LogLevel::Info, "listening on %s:%u with %zu event loops", address.c_str(), static_cast<unsigned>(this->port()),
         m_loops.size());
    // Armed only once the list is complete: acceptPending() compares its size with the number of
    // loops, and the failure path above can clear it with no wait pending on an acceptor.
    for (auto& a : m_acceptors)
        accept(*a);
    return "";
}

uint16_t NetworkListener::port() const
{
    if (m_acceptors.empty())
        return 0;
    asio::error_code ec;
    auto ep = m_acceptors.front()->socket.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void NetworkListener::close(std::size_t loop)
{
    for (auto& a : m_acceptors) {
        if (a->loop != loop)
            continue;
        // A handler already queued with a success code still runs after the close and cancel
        // below; this flag turns it away.
        a->closed = true;
        asio::error_code ec;
        a->socket.close(ec);
        a->pause.cancel();
    }
}

void NetworkListener::accept(Acceptor& a)
{
    // Waits for the listening socket to be readable, then takes every connection that is
    // waiting: a crowd connecting at once is not let in one per pass of the event loop.
    a.socket.async_wait(asio::ip::tcp::acceptor::wait_read, [this, &a](const asio::error_code& ec) {
        if (a.closed || ec == asio::error::operation_aborted)
            return;
        if (ec) {
            logf(LogLevel::Warn, "accept failed: %s", ec.message().c_str());
            pauseAccepting(a);
            return;
        }
        if (acceptPending(a))
            accept(a);
        else
            pauseAccepting(a);
    });
}

bool NetworkListener::acceptPending(Acceptor& a)
{
    // One acceptor for four loops means dealing: m_next 0 to 5 picks loops 0, 1, 2, 3, 0, 1. Four
    // acceptors for four loops, or one for one, each keep what they accept.
    const bool dealing = m_acceptors.size() < m_loops.size();
    for (;;) {
        const std::size_t index = dealing ? m_next % m_loops.size() : a.loop;
        asio::io_context& loop = m_loops.at(index);
        asio::error_code ec;
        asio::ip::tcp::socket socket(loop);
        a.socket.accept(socket, ec);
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
        if (!dealing) {
            m_admit(index, std::move(socket));
            continue;
        }
        // Advances only after a successful accept, so an aborted connection does not cost a loop
        // its turn.
        ++m_next;
        asio::post(loop, [admit = &m_admit, index, s = std::move(socket)]() mutable { (*admit)(index, std::move(s)); });
    }
}

void NetworkListener::pauseAccepting(Acceptor& a)
{
    a.pause.expires_after(std::chrono::milliseconds(100));
    a.pause.async_wait([this, &a](const asio::error_code& ec) {
        if (!ec && !a.closed)
            accept(a);
    });
}

} // namespace srv
