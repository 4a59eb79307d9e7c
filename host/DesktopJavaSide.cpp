#include "DesktopJavaSide.hpp"

#include "app/AppConfig.hpp"
#include "net/HVNetworkBrg.hpp"
#include "wire/PackHeader.hpp"
#include "wire/Utf16.hpp"
#include "platform/Log.hpp"
#include "platform/MainQueue.hpp"

#include <asio.hpp>

#include <array>
#include <atomic>
#include <deque>
#include <future>
#include <thread>

DesktopDevice DesktopDevice::fromConfig(const AppConfig& config)
{
    DesktopDevice d;
    d.identifier = config.deviceId;
    d.udid = config.deviceUdid;
    d.model = config.deviceModel;
    d.pushKey = config.devicePushKey;
    return d;
}

// One TCP connection and the thread that serves it. Owned by DesktopJavaSide on the main
// thread; tasks posted to the main queue hold only weak references, and the network thread's
// handlers use `this`, which stays valid because the destructor joins that thread first.
class DesktopJavaSide::Connection : public std::enable_shared_from_this<Connection> {
public:
    // The work guard keeps run() from returning while no handler is pending; without it the
    // network thread could end before the first task is posted.
    Connection() : m_work(asio::make_work_guard(m_io)) {}
    ~Connection() { shutdown(); }

    // Resolves and connects on the network thread; true when connected within `timeout`.
    bool open(const std::string& host, int port, std::chrono::milliseconds timeout)
    {
        // Taken here because weak_from_this() is still empty in the constructor, and before the
        // thread starts so that its handlers can read the member without a lock.
        m_weakSelf = weak_from_this();
        m_thread = std::thread([this] { m_io.run(); });

        // Shared with the handlers, because one of them may still settle the promise after this
        // function has given up waiting and returned.
        auto done = std::make_shared<std::promise<bool>>();
        auto result = done->get_future();
        asio::post(m_io, [this, done, host, port, timeout] { startConnect(done, host, port, timeout); });
        // The network thread enforces the timeout; the extra second only covers a stuck resolver.
        if (result.wait_for(timeout + std::chrono::seconds(1)) != std::future_status::ready) {
            nv::log("connect: %s:%d did not answer in time", host.c_str(), port);
            return false;
        }
        bool ok = result.get();
        if (ok)
            m_open = true;
        return ok;
    }

    // Stops the network thread and closes the socket; reports nothing.
    void shutdown()
    {
        // Set before anything is stopped: lost() then stays quiet about the aborted operations,
        // and tasks already in the main queue drop their packet or disconnect.
        m_closedByUs = true;
        m_open = false;
        m_work.reset();
        // Pending handlers are abandoned, so frames still waiting in m_writes may never go out.
        // The context is not restarted, which makes a Connection good for one open() only.
        m_io.stop();
        if (m_thread.joinable())
            m_thread.join();
        // After the join no other thread touches the resolver or socket, so they can be closed
        // from here. A second call, as from the destructor after close(), finds nothing left to
        // join.
        asio::error_code ec;
        m_resolver.cancel();
        m_socket.close(ec);
    }

    bool isOpen() const { return m_open; }
    bool closedByUs() const { return m_closedByUs; }

    void send(std::vector<unsigned char> frame)
    {
        asio::post(m_io, [this, frame = std::move(frame)]() mutable {
            m_writes.push_back(std::move(frame));
            // A size of 1 means no write was running. With 2 or more, the completion handler in
            // writeNext() reaches the new frame in its turn, so two writes never interleave on the
            // socket.
            if (m_writes.size() == 1)
                writeNext();
        });
    }

private:
    using Promise = std::shared_ptr<std::promise<bool>>;

    void startConnect(const Promise& done, const std::string& host, int port, std::chrono::milliseconds timeout)
    {
        // Timeout, resolve failure and connect result may each try to answer, but a promise
        // accepts one value and throws on a second. A plain bool is enough since only the network
        // thread touches it.
        auto settled = std::make_shared<bool>(false);
        auto settle = [done, settled](bool ok) {
            if (!*settled) {
                *settled = true;
                done->set_value(ok);
            }
        };
        // One timer covers resolving and connecting together: with 5000 ms, a lookup of 3000 ms
        // leaves 2000 ms for the connection.
        m_timer.expires_after(timeout);
        m_timer.async_wait([this, settle](const asio::error_code& ec) {
            // Cancelling the timer also runs this handler, with an error set; that is no timeout.
            if (ec)
                return;
            nv::log("connect: timed out");
            m_resolver.cancel();
            asio::error_code ignored;
            m_socket.close(ignored);
            settle(false);
        });
        m_resolver.async_resolve(host, std::to_string(port),
            [this, settle, host](const asio::error_code& ec, const asio::ip::tcp::resolver::results_type& endpoints) {
                if (ec) {
                    nv::log("connect: cannot resolve %s: %s", host.c_str(), ec.message().c_str());
                    m_timer.cancel();
                    settle(false);
                    return;
                }
                asio::async_connect(m_socket, endpoints,
                    [this, settle](const asio::error_code& cec, const asio::ip::tcp::endpoint&) {
                        m_timer.cancel();
                        if (cec) {
                            nv::log("connect: %s", cec.message().c_str());
                            settle(false);
                            return;
                        }
                        asio::error_code ignored;
                        // Sends small packets at once instead of letting TCP gather them. A
                        // failure is ignored, as the connection works without the option.
                        m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
                        // Reading may begin before open() has returned: what arrives is only
                        // queued for the main thread, which is still waiting on the promise.
                        readHeader();
                        settle(true);
                    });
            });
    }

    // Reads one frame and starts over, so a single read is pending at a time. A header with
    // nLength 12 leads to a 12-byte body read and then deliver(); with nLength 0 the packet is
    // delivered straight away.
    void readHeader()
    {
        asio::async_read(m_socket, asio::buffer(m_header), [this](const asio::error_code& ec, std::size_t) {
            if (ec) {
                lost(ec);
                return;
            }
            auto header = _PACK_HEADER::decode(m_header.data(), m_header.size());
            // Checked before the length is used as a size. After a bad length the start of the
            // next frame is unknown, so the connection is given up.
            if (!wire::bodyLengthFits(header.nLength)) {
                nv::log("network: malformed frame (command %d, length %d); closing the connection",
                        header.nCommand, header.nLength);
                fail(1);
                return;
            }
            m_body.assign(static_cast<std::size_t>(header.nLength), 0);
            if (m_body.empty()) {
                deliver(header.nCommand);
                readHeader();
                return;
            }
            asio::async_read(m_socket, asio::buffer(m_body), [this, command = header.nCommand](const asio::error_code& bec, std::size_t) {
                if (bec) {
                    lost(bec);
                    return;
                }
                deliver(command);
                readHeader();
            });
        });
    }

    void writeNext()
    {
        // The buffer points into the front element, which must stay in place until the write
        // completes; push_back on a deque does not move it. After an error the frame stays queued,
        // so later sends start no new write.
        asio::async_write(m_socket, asio::buffer(m_writes.front()), [this](const asio::error_code& ec, std::size_t) {
            if (ec) {
                lost(ec);
                return;
            }
            m_writes.pop_front();
            if (!m_writes.empty())
                writeNext();
        });
    }

    void deliver(int command)
    {
        std::weak_ptr<Connection> weak = m_weakSelf;
        // The header is copied because the next read overwrites m_header, while the body can be
        // moved out. Callers must therefore deliver before calling readHeader() again.
        nv::MainQueue::instance().post([weak, command, header = m_header, body = std::move(m_body)] {
            // The lock keeps the connection alive through the callback, even if the game closes it
            // from there.
            auto self = weak.lock();
            if (!self || self->closedByUs())
                return;
            HVNetworkBrg::NativeCReadCB(command, header.data(), header.size(), body.empty() ? nullptr : body.data(),
                                        body.size());
        });
        // A moved-from vector has unspecified contents; clearing gives it a known state.
        m_body.clear();
    }

    void lost(const asio::error_code& ec)
    {
        if (m_closedByUs)
            return;
        // End of file means the peer closed in order and is reported as 0; other errors are logged
        // and reported as 1.
        bool orderly = ec == asio::error::eof;
        if (!orderly)
            nv::log("network: connection lost: %s", ec.message().c_str());
        fail(orderly ? 0 : 1);
    }

    // Closes the socket and reports the disconnect once, on the main thread.
    void fail(int result)
    {
        // A pending read and a pending write can both fail for the same loss; the exchange lets
        // only the first one through.
        if (m_reported.exchange(true))
            return;
        asio::error_code ignored;
        m_socket.close(ignored);
        std::weak_ptr<Connection> weak = m_weakSelf;
        nv::MainQueue::instance().post([weak, result] {
            auto self = weak.lock();
            if (!self || self->closedByUs())
                return;
            self->m_open = false;
            HVNetworkBrg::NativeCDisconnectCB(result);
        });
    }

    // Declared first because the guard, resolver, socket and timer are built on it and must be
    // destroyed before it.
    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    asio::ip::tcp::resolver m_resolver{m_io};
    asio::ip::tcp::socket m_socket{m_io};
    asio::steady_timer m_timer{m_io};
    std::thread m_thread;
    std::weak_ptr<Connection> m_weakSelf;

    // Cleared on the main thread, by shutdown() or the disconnect task, so it can still be true
    // for a moment after the socket has failed.
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_closedByUs{false};
    std::atomic<bool> m_reported{false};

    // Network thread only.
    std::array<unsigned char, wire::kHeaderSize> m_header{};
    std::vector<unsigned char> m_body;
    std::deque<std::vector<unsigned char>> m_writes;
};

DesktopJavaSide::DesktopJavaSide(Options options) : m_options(std::move(options)) {}

DesktopJavaSide::~DesktopJavaSide()
{
    close();
}

void DesktopJavaSide::close()
{
    if (m_connection) {
        // Explicit, because a main queue task may still hold a reference, and reset() alone would
        // then not stop the connection.
        m_connection->shutdown();
        m_connection.reset();
    }
}

bool DesktopJavaSide::isConnected() const
{
    return m_connection && m_connection->isOpen();
}

std::optional<bool> DesktopJavaSide::connect(const std::string& host, int port)
{
    // The old connection goes first, even if the new attempt then fails.
    close();
    // A positive override replaces the game's port; 0 leaves it as passed in.
    int target = m_options.portOverride > 0 ? m_options.portOverride : port;
    if (target <= 0 || target > 65535) {
        nv::log("connect: port %d is not valid", target);
        return false;
    }
    auto connection = std::make_shared<Connection>();
    if (!connection->open(host, target, m_options.connectTimeout)) {
        connection->shutdown();
        return false;
    }
    m_connection = std::move(connection);
    return true;
}

std::optional<bool> DesktopJavaSide::sendPacket(const unsigned char* header, int headerLength, const unsigned char* body,
                                                int bodyLength)
{
    if (!isConnected()) {
        nv::log("sendPacket: not connected; nothing sent");
        return false;
    }
    if (!header || headerLength != static_cast<int>(wire::kHeaderSize)) {
        nv::log("sendPacket: header of %d bytes; nothing sent", headerLength);
        return false;
    }
    if (bodyLength < 0 || (bodyLength > 0 && !body) || !wire::bodyLengthFits(bodyLength)) {
        nv::log("sendPacket: body of %d bytes cannot be sent", bodyLength);
        return false;
    }
    // The peer cuts the stream by this field: a mismatch would shift every later packet.
    auto decoded = _PACK_HEADER::decode(header, wire::kHeaderSize);
    if (decoded.nLength != bodyLength) {
        nv::log("sendPacket: header length %d does not match the %d-byte body; nothing sent", decoded.nLength,
                bodyLength);
        return false;
    }
    std::vector<unsigned char> frame(header, header + headerLength);
    if (bodyLength > 0)
        frame.insert(frame.end(), body, body + bodyLength);
    // From here true means the frame was queued, not that it was sent; a later write failure shows
    // up as a disconnect.
    m_connection->send(std::move(frame));
    return true;
}

std::optional<int> DesktopJavaSide::getIdentifier(int)
{
    return m_options.device.identifier;
}

std::optional<std::string> DesktopJavaSide::getPhoneNum()
{
    return m_options.device.udid;
}

std::optional<std::string> DesktopJavaSide::getModel()
{
    return m_options.device.model;
}

std::optional<std::string> DesktopJavaSide::getGcmKey()
{
    return m_options.device.pushKey;
}

std::optional<std::vector<unsigned char>> DesktopJavaSide::utfEncoding(const std::string& utf8)
{
    return wire::utf8ToUtf16le(utf8);
}

std::optional<std::string> DesktopJavaSide::utfDecoding(const unsigned char* bytes, std::size_t length)
{
    // A null pointer is accepted only with length 0.
    if (!bytes && length > 0)
        return std::nullopt;
    return wire::utf16leToUtf8(bytes, length);
}

bool DesktopJavaSide::openUrl(const std::string& address)
{
    // No browser is started: the address is logged, remembered and passed to the listener, if one
    // is set, and the game is told it worked.
    nv::log("openURL: %s", address.c_str());
    m_openedUrls.push_back(address);
    if (m_listener)
        m_listener("openURL", address);
    return true;
}

bool DesktopJavaSide::kakaoRun(int argument)
{
    nv::log("kakaoRun: %d", argument);
    m_kakaoInvites.push_back(argument);
    if (m_listener)
        m_listener("kakaoRun", std::to_string(argument));
    return true;
}
