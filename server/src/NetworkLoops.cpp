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
        m_keep.emplace_back(asio::make_work_guard(*m_loops.back()));
    }
}

NetworkLoops::~NetworkLoops() { stop(); }

int NetworkLoops::defaultCount()
{
    unsigned cores = std::thread::hardware_concurrency();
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
    if (m_threads.empty() || m_loops[i]->stopped()) {
        job();
        return;
    }
    std::promise<void> ran;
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
    m_threads.clear();
}

NetworkListener::NetworkListener(NetworkLoops& loops, Admit admit)
    : m_loops(loops), m_admit(std::move(admit)), m_acceptor(loops.at(0)), m_pause(loops.at(0))
{
}

std::string NetworkListener::listen(const std::string& address, uint16_t port)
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
    if (!ec)
        m_acceptor.non_blocking(true, ec);
    if (ec) {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        return "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
    }
    logf(LogLevel::Info, "listening on %s:%u with %zu event loops", address.c_str(), static_cast<unsigned>(this->port()),
         m_loops.size());
    accept();
    return "";
}

uint16_t NetworkListener::port() const
{
    asio::error_code ec;
    auto ep = m_acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void NetworkListener::close()
{
    m_closed = true;
    asio::error_code ec;
    m_acceptor.close(ec);
    m_pause.cancel();
}

void NetworkListener::accept()
{
    // Waits for the listening socket to be readable, then takes every connection that is
    // waiting: a crowd connecting at once is not let in one per pass of the event loop.
    m_acceptor.async_wait(asio::ip::tcp::acceptor::wait_read, [this](const asio::error_code& ec) {
        if (m_closed || ec == asio::error::operation_aborted)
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

bool NetworkListener::acceptPending()
{
    for (;;) {
        const std::size_t index = m_next % m_loops.size();
        asio::io_context& loop = m_loops.at(index);
        asio::error_code ec;
        asio::ip::tcp::socket socket(loop);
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
        ++m_next;
        asio::post(loop, [admit = &m_admit, index, s = std::move(socket)]() mutable { (*admit)(index, std::move(s)); });
    }
}

void NetworkListener::pauseAccepting()
{
    m_pause.expires_after(std::chrono::milliseconds(100));
    m_pause.async_wait([this](const asio::error_code& ec) {
        if (!ec && !m_closed)
            accept();
    });
}

} // namespace srv
