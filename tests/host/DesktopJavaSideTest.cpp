// The desktop Java side against a loopback peer: framing by the length field however the bytes
// arrive, hand-over to the main thread, disconnects, malformed frames and what it sends.

#include "net/NetFixture.hpp"

#include "DesktopJavaSide.hpp"
#include "wire/Commands.hpp"

#include <asio.hpp>

#include <future>

namespace {

// A one-connection TCP peer on 127.0.0.1 with an ephemeral port. Blocking calls, test thread.
class LoopbackPeer {
public:
    // Port 0 lets the system pick a free port. The acceptor is already listening when the
    // constructor returns, so a client may connect at once; accept() runs on another thread
    // because the test thread is busy connecting.
    LoopbackPeer() : m_acceptor(m_io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0))
    {
        m_accepted = std::async(std::launch::async, [this] {
            asio::error_code ec;
            m_acceptor.accept(m_socket, ec);
            return !ec;
        });
    }

    // The destructor of a future from std::async waits for its task, so a pending accept() would
    // hang the test. The future is no longer valid once waitAccepted() has taken its result, and
    // then there is nothing to release.
    ~LoopbackPeer()
    {
        // A peer nobody connected to still waits in accept(): release it with a connection.
        if (m_accepted.valid() && m_accepted.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            asio::io_context io;
            asio::ip::tcp::socket s(io);
            asio::error_code ec;
            s.connect(m_acceptor.local_endpoint(), ec);
            m_accepted.wait();
        }
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return m_acceptor.local_endpoint().port(); }
    // Waits at most five seconds, so a client that never connects fails the test instead of
    // hanging it. get() uses up the future, so call this no more than once per peer after it
    // succeeds.
    bool waitAccepted() { return m_accepted.wait_for(std::chrono::seconds(5)) == std::future_status::ready && m_accepted.get(); }

    void write(const std::vector<unsigned char>& bytes) { asio::write(m_socket, asio::buffer(bytes)); }
    // Byte by byte with a pause, so the client sees many short reads.
    void trickle(const std::vector<unsigned char>& bytes)
    {
        for (unsigned char b : bytes) {
            asio::write(m_socket, asio::buffer(&b, 1));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Blocks until exactly n bytes have come and throws if the stream ends first; bytes beyond n
    // stay for the next call.
    std::vector<unsigned char> read(std::size_t n)
    {
        std::vector<unsigned char> out(n);
        asio::read(m_socket, asio::buffer(out));
        return out;
    }
    // True when the client closed its side (the next read ends).
    bool clientClosed()
    {
        // Blocks until a byte or an end arrives. A reset counts as closed too, since a socket
        // closed with unread data may reset the connection rather than end it in order.
        unsigned char b;
        asio::error_code ec;
        m_socket.read_some(asio::buffer(&b, 1), ec);
        return ec == asio::error::eof || ec == asio::error::connection_reset;
    }
    void close()
    {
        // Errors are ignored because the client may have closed first. Bytes written before the
        // shutdown are still sent ahead of the end of the stream.
        asio::error_code ec;
        m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        m_socket.close(ec);
    }

private:
    // The order matters: the acceptor and socket are built on m_io, and the future, declared last,
    // is destroyed first, so the accepting task is over before the objects it uses go away.
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    asio::ip::tcp::socket m_socket{m_io};
    std::future<bool> m_accepted;
};

// Builds a whole packet as a server sends it. The length field counts the body alone, so a
// 328-byte body gives 344 bytes on the wire with 328 in the header.
std::vector<unsigned char> frame(int command, const std::vector<unsigned char>& body, int32_t param = 0)
{
    _PACK_HEADER h;
    h.nLength = static_cast<int32_t>(body.size());
    h.nCommand = static_cast<int16_t>(command);
    h.cVersion = wire::kProtocolVersion;
    h.nParam = param;
    std::vector<unsigned char> out(16);
    h.encode(out.data());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Each byte is 31 more than the last, modulo 256: seed 7 gives 7, 38, 69. As 31 is odd, no value
// repeats within 256 bytes, so lost or shifted bytes show up in a comparison.
std::vector<unsigned char> pattern(std::size_t n, unsigned char seed)
{
    std::vector<unsigned char> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(seed + i * 31);
    return b;
}

} // namespace

// Puts a real DesktopJavaSide behind the bridge and points it at the peer. Connecting is left to
// each test, since some need the state before a connection.
class DesktopJavaSideTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        DesktopJavaSide::Options options;
        options.device.identifier = 555;
        options.device.udid = "desk-udid";
        options.device.model = "DeskModel";
        options.device.pushKey = "desk-push";
        options.connectTimeout = std::chrono::milliseconds(2000);
        // The peer is a member, so it is already listening and its port is known when SetUp runs.
        options.portOverride = peer.port();
        desktop = std::make_shared<DesktopJavaSide>(options);
        setJavaSide(desktop);
        bridge->m_strServerHost = "127.0.0.1";
        mainThread = std::this_thread::get_id();
        // Notes the thread of each delivery, to be compared with the test thread saved above.
        onRead = [this](const ReceivedPacket&) { readThreads.push_back(std::this_thread::get_id()); };
    }
    void TearDown() override
    {
        // The bridge lets go of the Java side before the fixture does, and the base teardown runs
        // last. The peer outlives all of this, being destroyed with the fixture.
        setJavaSide(nullptr);
        desktop.reset();
        BridgeTest::TearDown();
    }

    void connectToPeer()
    {
        ASSERT_TRUE(bridge->connect());
        ASSERT_TRUE(peer.waitAccepted());
        // Compares the whole list, so a second or a failed connect report also fails. An ASSERT in
        // this helper ends only the helper; the calling test goes on.
        ASSERT_EQ(connects, std::vector<bool>{true});
    }

    LoopbackPeer peer;
    std::shared_ptr<DesktopJavaSide> desktop;
    std::thread::id mainThread;
    std::vector<std::thread::id> readThreads;
};

TEST_F(DesktopJavaSideTest, FramesSplitAcrossReadsArriveWhole)
{
    connectToPeer();
    auto body = pattern(328, 7);
    auto bytes = frame(CMD_LOGIN, body, 3);
    // The 344 bytes go out one at a time, so both the header and the body are likely to be cut
    // across many reads.
    peer.trickle(bytes);
    ASSERT_TRUE(drainUntil([&] { return reads.size() == 1; }));
    EXPECT_EQ(reads[0].command, CMD_LOGIN);
    EXPECT_EQ(reads[0].header.nParam, 3);
    EXPECT_EQ(reads[0].body, body);
}

TEST_F(DesktopJavaSideTest, SeveralFramesInOneWriteArriveInOrderOnePerDispatch)
{
    connectToPeer();
    auto a = frame(CMD_CARD_LIST, pattern(2100, 1), 15);
    // The frame without a body sits between two with one: a zero length must still be delivered
    // and must not take bytes from the next header.
    auto b = frame(CMD_STATUS, {});
    auto c = frame(CMD_SHIP_LIST, pattern(72, 9), 1);
    std::vector<unsigned char> all;
    for (const auto* f : {&a, &b, &c})
        all.insert(all.end(), f->begin(), f->end());
    // One write carries 2116 + 16 + 88 = 2220 bytes, so a single read may hold the end of one
    // frame and the start of the next.
    peer.write(all);

    ASSERT_TRUE(drainUntil([&] { return reads.size() == 3; }));
    EXPECT_EQ(reads[0].command, CMD_CARD_LIST);
    EXPECT_EQ(reads[0].body, pattern(2100, 1));
    EXPECT_EQ(reads[1].command, CMD_STATUS);
    EXPECT_TRUE(reads[1].body.empty());
    EXPECT_EQ(reads[2].command, CMD_SHIP_LIST);
    EXPECT_EQ(reads[2].body, pattern(72, 9));
    for (auto id : readThreads)
        EXPECT_EQ(id, mainThread);
}

TEST_F(DesktopJavaSideTest, NothingIsDispatchedUntilTheMainQueueDrains)
{
    connectToPeer();
    peer.write(frame(CMD_STATUS, {}));
    // Until the network thread has read the packet and posted it.
    nv::MainQueue::instance().waitForWork(std::chrono::seconds(5));
    // Waiting for work does not run it, so the packet is queued but unseen; only the drain below
    // delivers it.
    EXPECT_TRUE(reads.empty());
    nv::MainQueue::instance().drain();
    EXPECT_EQ(reads.size(), 1u);
}

TEST_F(DesktopJavaSideTest, PeerClosingIsReportedOnTheMainThreadAfterItsPackets)
{
    connectToPeer();
    std::vector<std::string> order;
    onRead = [&](const ReceivedPacket&) { order.push_back("read"); };
    // Replaces the fixture's callbacks so that reads and disconnects land in one list, where their
    // order can be compared.
    bridge->SetNetworkLib([](bool) {}, [&](bool) { order.push_back("disconnect@" + std::string(std::this_thread::get_id() == mainThread ? "main" : "other")); },
                          [this](const ReceivedPacket& p) { record(p); }, [](int) {});
    peer.write(frame(CMD_STATUS, {}));
    // The end of the stream follows right behind the packet, so a disconnect that overtook the
    // queued packet would appear first in the list.
    peer.close();
    ASSERT_TRUE(drainUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"read", "disconnect@main"}));
    EXPECT_FALSE(desktop->isConnected());
    EXPECT_TRUE(logged("disconnect Result : 0"));
}

TEST_F(DesktopJavaSideTest, MalformedLengthClosesTheConnectionAndReportsIt)
{
    // The middle case is 57344 - 16 + 1 = 57329, which with the 16-byte header makes 57345, one
    // more than 57344. In the last case, adding the header size in 32-bit signed arithmetic would
    // overflow.
    struct Case {
        const char* what;
        int32_t length;
    } cases[] = {{"negative", -1}, {"one over the buffer", 57344 - 16 + 1}, {"huge", 0x7FFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own peer, because a LoopbackPeer accepts a single connection.
        LoopbackPeer badPeer;
        DesktopJavaSide::Options options;
        options.portOverride = badPeer.port();
        auto side2 = std::make_shared<DesktopJavaSide>(options);
        setJavaSide(side2);
        // The lists belong to the fixture and outlive a case; left uncleared, an earlier
        // disconnect would satisfy or break the count below.
        disconnects.clear();
        reads.clear();
        ASSERT_TRUE(bridge->connect());
        ASSERT_TRUE(badPeer.waitAccepted());

        _PACK_HEADER h;
        h.nLength = c.length;
        h.nCommand = CMD_DRAW;
        std::vector<unsigned char> bytes(16);
        h.encode(bytes.data());
        bytes.resize(16 + 64, 0xEE);   // whatever follows is never read as a body
        badPeer.write(bytes);

        ASSERT_TRUE(drainUntil([&] { return disconnects.size() == 1; }));
        EXPECT_EQ(disconnects[0], true);
        EXPECT_TRUE(reads.empty());
        EXPECT_TRUE(badPeer.clientClosed());
        EXPECT_FALSE(side2->isConnected());
        setJavaSide(nullptr);
    }
    EXPECT_TRUE(logged("malformed frame"));
}

TEST_F(DesktopJavaSideTest, SentPacketsAreHeaderThenBody)
{
    connectToPeer();
    _PACK_HEADER h;
    h.nId = bridge->getIdentifier(0);
    h.nLength = 8;
    h.nCommand = CMD_BUY_GOLD;
    h.cVersion = 11;
    h.nParam = 1021;
    unsigned char header[16];
    h.encode(header);
    const unsigned char body[8] = {10, 0, 0, 0, 20, 0, 0, 0};
    ASSERT_TRUE(bridge->send(header, 16, body, 8));
    h.nLength = 0;
    h.nCommand = CMD_SHOP_LIST;
    h.encode(header);
    ASSERT_TRUE(bridge->send(header, 16, nullptr, 0));

    // Takes exactly 16 + 8 bytes, so the second read starts on the next header only if nothing
    // extra was sent between the packets.
    auto first = peer.read(24);
    auto decoded = _PACK_HEADER::decode(first.data(), 16);
    EXPECT_EQ(decoded.nId, 555);
    EXPECT_EQ(decoded.nLength, 8);
    EXPECT_EQ(decoded.nCommand, CMD_BUY_GOLD);
    EXPECT_EQ(decoded.nParam, 1021);
    EXPECT_EQ(std::vector<unsigned char>(first.begin() + 16, first.end()), std::vector<unsigned char>(body, body + 8));
    auto second = peer.read(16);
    EXPECT_EQ(_PACK_HEADER::decode(second.data(), 16).nCommand, CMD_SHOP_LIST);
}

TEST_F(DesktopJavaSideTest, MismatchedLengthFieldIsNotSent)
{
    connectToPeer();
    _PACK_HEADER h;
    h.nLength = 20;   // claims more than is given
    h.nCommand = CMD_DRAW;
    unsigned char header[16];
    h.encode(header);
    const unsigned char body[8] = {};
    // The header promises 20 bytes and 8 are given. Sending that would make the peer take the next
    // 12 bytes of the stream as body.
    EXPECT_FALSE(bridge->send(header, 16, body, 8));
    EXPECT_FALSE(bridge->send(header, 12, body, 8));
    // The stream stays in step: the next good packet is the first thing the peer sees.
    h.nLength = 0;
    h.nCommand = CMD_STATUS;
    h.encode(header);
    ASSERT_TRUE(bridge->send(header, 16, nullptr, 0));
    // Had either refused call put even one byte on the wire, these 16 bytes would start with it
    // and decode to something else.
    EXPECT_EQ(_PACK_HEADER::decode(peer.read(16).data(), 16).nCommand, CMD_STATUS);
}

TEST_F(DesktopJavaSideTest, SendWithoutConnectionFails)
{
    // A zero header agrees with an empty body, so the lack of a connection is the only thing left
    // to refuse.
    unsigned char header[16] = {};
    EXPECT_FALSE(bridge->send(header, 16, nullptr, 0));
}

TEST_F(DesktopJavaSideTest, RefusedConnectionReportsFalse)
{
    // A port nobody listens on: take one from a closed acceptor.
    int port;
    {
        // The inner scope closes the acceptor before the connection attempt, leaving a port number
        // that was free a moment ago.
        asio::io_context io;
        asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        port = a.local_endpoint().port();
    }
    DesktopJavaSide::Options options;
    options.portOverride = port;
    setJavaSide(std::make_shared<DesktopJavaSide>(options));
    EXPECT_FALSE(bridge->connect());
    // The failure is both returned and reported through the connect callback, exactly once.
    EXPECT_EQ(connects, std::vector<bool>{false});
}

TEST_F(DesktopJavaSideTest, ClosingOurselvesReportsNothingAndDropsWhatWasQueued)
{
    connectToPeer();
    peer.write(frame(CMD_STATUS, {}));
    // Makes sure the packet is already queued before closing; otherwise the test could pass merely
    // because nothing had arrived.
    nv::MainQueue::instance().waitForWork(std::chrono::seconds(5));
    desktop->close();
    peer.close();
    nv::MainQueue::instance().drain();
    // Gives the network thread time to post a late packet or disconnect, which the second drain
    // would then deliver and the checks below would catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    nv::MainQueue::instance().drain();
    EXPECT_TRUE(reads.empty());
    EXPECT_TRUE(disconnects.empty());
}

TEST_F(DesktopJavaSideTest, DeviceTextsComeFromTheSettingsAndServicesAreRecorded)
{
    EXPECT_EQ(bridge->getIdentifier(0), 555);
    EXPECT_EQ(bridge->getDeviceUdid(), "desk-udid");
    EXPECT_EQ(bridge->getDeviceName(), "DeskModel");
    EXPECT_EQ(bridge->getDevicePushKey(), "desk-push");

    std::vector<std::string> heard;
    // The listener holds a reference to the local list, so no service may be called through this
    // side after the test body ends.
    desktop->setServiceListener([&](const std::string& what, const std::string& arg) { heard.push_back(what + " " + arg); });
    bridge->openURL("https://community.novaren.example/");
    bridge->kakaoRun(0);
    EXPECT_EQ(desktop->openedUrls(), std::vector<std::string>{"https://community.novaren.example/"});
    EXPECT_EQ(desktop->kakaoInvites(), std::vector<int>{0});
    EXPECT_EQ(heard, (std::vector<std::string>{"openURL https://community.novaren.example/", "kakaoRun 0"}));

    AppConfig config;
    config.deviceId = 8;
    config.deviceModel = "M";
    auto device = DesktopDevice::fromConfig(config);
    EXPECT_EQ(device.identifier, 8);
    EXPECT_EQ(device.model, "M");
}

TEST_F(DesktopJavaSideTest, UnicodeConversionIsUtf16LeWithoutMark)
{
    const unsigned char* enc = bridge->UTF16Encoding("\xEC\x84\xA0");   // 선 U+C120
    ASSERT_NE(enc, nullptr);
    // Two bytes for one character means neither a byte order mark nor a terminator is counted. The
    // low byte comes first: U+C120 becomes 20 C1.
    EXPECT_EQ(bridge->encodedLength(), 2u);
    EXPECT_EQ(enc[0], 0x20);
    EXPECT_EQ(enc[1], 0xC1);
    // The zero unit after 'a' ends the text, so the 'z' behind it must not appear even though it
    // lies within the field.
    const unsigned char field[8] = {0x20, 0xC1, 'a', 0, 0, 0, 'z', 0};
    // The literal is split because a hex escape takes every hex digit that follows, and 'a' would
    // be read as part of \xA0.
    EXPECT_EQ(bridge->decodeText(field, sizeof field), "\xEC\x84\xA0" "a");
}
