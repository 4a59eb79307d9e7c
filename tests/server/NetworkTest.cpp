// The server over real TCP on the loopback interface.

#include "ServerHarness.hpp"

#include "Network.hpp"
#include "Workers.hpp"

#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace srvtest;

namespace {

// A blocking client whose reads give up after a few seconds, so a fault fails the test
// instead of hanging it.
class Client {
public:
    explicit Client(uint16_t port) : m_socket(m_io)
    {
        m_socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        timeval tv{5, 0};
        setsockopt(m_socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }

    static std::vector<unsigned char> frame(const Req& req)
    {
        std::vector<unsigned char> out(wire::kHeaderSize);
        req.header().encode(out.data());
        out.insert(out.end(), req.body().begin(), req.body().end());
        return out;
    }
    void write(const std::vector<unsigned char>& bytes) { asio::write(m_socket, asio::buffer(bytes)); }
    void write(const std::vector<unsigned char>& bytes, asio::error_code& ec) { asio::write(m_socket, asio::buffer(bytes), ec); }
    void send(const Req& req) { write(frame(req)); }

    struct Packet {
        _PACK_HEADER header;
        std::vector<unsigned char> body;
        wire::PacketReader reader() const { return wire::PacketReader(body.data(), body.size()); }
    };
    // The next packet; nullopt when the server closed the connection.
    std::optional<Packet> receive()
    {
        std::array<unsigned char, wire::kHeaderSize> head{};
        asio::error_code ec;
        asio::read(m_socket, asio::buffer(head), ec);
        if (ec)
            return std::nullopt;
        Packet p;
        p.header = _PACK_HEADER::decode(head.data(), head.size());
        p.body.resize(static_cast<std::size_t>(p.header.nLength));
        asio::read(m_socket, asio::buffer(p.body), ec);
        if (ec)
            return std::nullopt;
        return p;
    }
    Packet call(const Req& req)
    {
        send(req);
        std::optional<Packet> p = receive();
        EXPECT_TRUE(p.has_value()) << "no answer to " << wire::commandName(req.header().nCommand);
        return p.value_or(Packet{});
    }

private:
    asio::io_context m_io;
    asio::ip::tcp::socket m_socket;
};

class Network : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(net.listen("127.0.0.1", 0), "");
        port = net.port();
    }
    void TearDown() override { net.stop(); }

    // Several event loops, so that connections of one test live on different loops.
    static srv::Config::Server settings(const Harness& h)
    {
        srv::Config::Server s = h.config.server;
        s.eventLoops = 3;
        return s;
    }

    // Join, log in and create a captain over the connection.
    void signUp(Client& c, const std::string& id, const std::string& captain)
    {
        EXPECT_EQ(c.call(Req(CMD_JOIN, 40).scrambled(0, 20, id, h.keys).scrambled(20, 20, "secret", h.keys)).header.nParam, 0);
        EXPECT_EQ(c.call(Req(CMD_LOGIN, 180).scrambled(0, 20, id, h.keys).scrambled(20, 20, "secret", h.keys)).header.nParam, 1);
        EXPECT_EQ(c.call(Req(CMD_NAME_CHECK, 20).text(0, 20, captain)).header.nParam, 0);
        EXPECT_EQ(c.call(Req(CMD_CAPTAIN_CREATE, 28).text(8, 20, captain)).header.nCommand, CMD_CAPTAIN_CREATE);
    }

    Harness h;
    // Sign-ins hash in helper processes, as in the running server.
    srv::NetworkServer net{*h.server, settings(h), {NOVAREN_SERVER_BIN, "--hash-helper"}};
    uint16_t port = 0;
};

TEST_F(Network, FramingHoldsAcrossSplitAndJoinedWrites)
{
    Client c(port);
    signUp(c, "sailor1", "Blackbeard");

    // Two requests in one write: two answers, in order.
    std::vector<unsigned char> both = Client::frame(Req(CMD_GAME_CONSTANTS));
    std::vector<unsigned char> second = Client::frame(Req(CMD_CARD_LIST));
    both.insert(both.end(), second.begin(), second.end());
    c.write(both);
    std::optional<Client::Packet> first = c.receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->header.nCommand, CMD_GAME_CONSTANTS);
    EXPECT_EQ(first->header.nLength, 16);
    std::optional<Client::Packet> list = c.receive();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header.nCommand, CMD_CARD_LIST);
    EXPECT_EQ(list->header.nParam, 15);
    EXPECT_EQ(list->body.size(), 15u * 140u);

    // One request in three pieces, the header itself cut in two.
    std::vector<unsigned char> name = Client::frame(Req(CMD_NAME_CHECK, 20).text(0, 20, "Redbeard"));
    c.write({name.begin(), name.begin() + 7});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    c.write({name.begin() + 7, name.begin() + 20});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    c.write({name.begin() + 20, name.end()});
    std::optional<Client::Packet> answer = c.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.nCommand, CMD_NAME_CHECK);
    EXPECT_EQ(answer->header.cVersion, 11);
}

TEST_F(Network, AMalformedLengthClosesOnlyThatConnection)
{
    Client good(port);
    signUp(good, "sailor1", "Blackbeard");

    for (int32_t length : {-1, static_cast<int32_t>(wire::kMaxBodySize) + 1, INT32_MAX}) {
        Client bad(port);
        Req req(CMD_CARD_LIST);
        std::vector<unsigned char> bytes = Client::frame(req);
        HVUtil::reverseIntToByte4(bytes.data(), length, wire::kPosLength);
        bad.write(bytes);
        EXPECT_FALSE(bad.receive().has_value()) << "length " << length;

        Client::Packet p = good.call(Req(CMD_GAME_CONSTANTS));
        EXPECT_EQ(p.header.nCommand, CMD_GAME_CONSTANTS) << "the other player carries on";
    }
    // The largest body that fits is still read (and, unknown, skipped).
    Client big(port);
    big.send(Req(777, wire::kMaxBodySize));
    big.send(Req(CMD_LOGIN, 180));
    std::optional<Client::Packet> p = big.receive();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->header.nCommand, CMD_LOGIN);
}

TEST_F(Network, ARefusedRequestClosesTheConnectionAndLogsOut)
{
    Client c(port);
    c.send(Req(CMD_CARD_LIST));                   // before any login
    EXPECT_FALSE(c.receive().has_value());

    Client first(port);
    signUp(first, "sailor1", "Blackbeard");
    Client second(port);
    EXPECT_EQ(second.call(Req(CMD_LOGIN, 180).scrambled(0, 20, "sailor1", h.keys).scrambled(20, 20, "secret", h.keys)).header.nParam, 1);
    EXPECT_FALSE(first.receive().has_value()) << "the older connection of the account is closed";
    EXPECT_EQ(second.call(Req(CMD_CARD_LIST)).header.nParam, 15);
}

TEST_F(Network, ALoginTakingOverWhileAnswersAreQueuedClosesTheOlderConnectionCleanly)
{
    // The older connection keeps asking for answers that come at once whether or not it is
    // logged in (the credential-less login that starts a join), so a write of it is in flight
    // when the takeover closes it; that write's completion must then leave it alone.
    auto current = std::make_unique<Client>(port);
    signUp(*current, "sailor1", "Blackbeard");
    std::vector<unsigned char> flood;
    for (int i = 0; i < 64; ++i) {
        std::vector<unsigned char> one = Client::frame(Req(CMD_LOGIN, 180));
        flood.insert(flood.end(), one.begin(), one.end());
    }
    Req login = Req(CMD_LOGIN, 180).scrambled(0, 20, "sailor1", h.keys).scrambled(20, 20, "secret", h.keys);

    for (int round = 0; round < 40; ++round) {
        auto next = std::make_unique<Client>(port);
        // Requests keep coming until the server has closed the connection.
        std::thread asking([&c = *current, &flood] {
            asio::error_code ec;
            while (!ec)
                c.write(flood, ec);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        next->send(login);
        while (std::optional<Client::Packet> p = current->receive())
            ASSERT_EQ(p->header.nCommand, CMD_LOGIN) << "round " << round;
        asking.join();
        std::optional<Client::Packet> taken = next->receive();
        ASSERT_TRUE(taken) << "round " << round;
        EXPECT_EQ(taken->header.nParam, 1) << "round " << round;
        current = std::move(next);
    }
    EXPECT_EQ(current->call(Req(CMD_CARD_LIST)).header.nParam, 15) << "the last login still plays";
}

TEST_F(Network, ManyClientsAtOnce)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<Client>(port));
        clients.back()->send(Req(CMD_JOIN, 40).scrambled(0, 20, "crew" + std::to_string(i), h.keys).scrambled(20, 20, "secret", h.keys));
    }
    for (auto& c : clients) {
        std::optional<Client::Packet> p = c->receive();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->header.nParam, 0);
    }
}

TEST(NetworkLimits, TheHashingQueueTakesAsManyJobsAsItHasRoomFor)
{
    srv::WorkerPool pool(2, 1);
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> ran{0};
    auto blocked = [&](srv::PasswordHasher&) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return release; });
        ++ran;
    };
    // Two running (once the threads have taken them) and one waiting; the fourth is refused.
    EXPECT_TRUE(pool.post(blocked));
    EXPECT_TRUE(pool.post(blocked));
    EXPECT_TRUE(pool.post(blocked));
    EXPECT_FALSE(pool.post(blocked));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    for (int i = 0; i < 500 && ran < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(ran, 3);
    EXPECT_TRUE(pool.post([&](srv::PasswordHasher&) { ++ran; })) << "room again once the jobs are done";
    pool.stop();
    EXPECT_FALSE(pool.post([&](srv::PasswordHasher&) { ++ran; }));
}

TEST(NetworkLimits, ASignInBeyondAFullHashingQueueClosesItsConnection)
{
    // One worker, no waiting room, and hashing slow enough that the second sign-in arrives
    // while the first is still being hashed (about 80 ms a hash; the first's read before it
    // takes a few ms more on the shared database, and more under the sanitizers).
    srv::Config rules = testConfig();
    rules.security.opsLimit = 6;
    rules.security.memLimitKiB = 32768;
    rules.server.passwordWorkers = 1;
    rules.server.passwordQueue = 0;
    Harness h(rules);
    srv::NetworkServer net(*h.server, rules.server);
    ASSERT_EQ(net.listen("127.0.0.1", 0), "");

    Client first(net.port());
    Client second(net.port());
    first.send(Req(CMD_JOIN, 40).scrambled(0, 20, "sailor1", h.keys).scrambled(20, 20, "secret", h.keys));
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    second.send(Req(CMD_JOIN, 40).scrambled(0, 20, "sailor2", h.keys).scrambled(20, 20, "secret", h.keys));
    EXPECT_FALSE(second.receive().has_value()) << "refused while the worker is busy";
    std::optional<Client::Packet> created = first.receive();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->header.nParam, 0);
    // The retry is served once the worker is free (which it may be a moment after the answer).
    std::optional<Client::Packet> retried;
    for (int attempt = 0; attempt < 50 && !retried; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Client again(net.port());
        again.send(Req(CMD_JOIN, 40).scrambled(0, 20, "sailor2", h.keys).scrambled(20, 20, "secret", h.keys));
        retried = again.receive();
    }
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->header.nParam, 0);

    net.stop();
}

TEST(NetworkLimits, EachRequestPutsTheIdleCloseOff)
{
    // The idle timer is not set anew per request: a request notes its time, and the timer,
    // when it fires early, waits for the rest.
    Harness h;
    srv::Config::Server settings = h.config.server;
    settings.idleTimeoutSeconds = 1;
    srv::NetworkServer net(*h.server, settings);
    ASSERT_EQ(net.listen("127.0.0.1", 0), "");

    Client c(net.port());
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {   // 2.4 s in all, never 1 s without a request
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_EQ(c.call(Req(CMD_LOGIN, 180)).header.nCommand, CMD_LOGIN) << "request " << i;
    }
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    auto quiet = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.receive().has_value()) << "closed once idle";
    auto waited = std::chrono::steady_clock::now() - quiet;
    EXPECT_GT(waited, std::chrono::milliseconds(800));
    EXPECT_LT(waited, std::chrono::seconds(3));

    net.stop();
}

TEST(NetworkLimits, IdleAndSurplusConnectionsAreClosed)
{
    Harness h;
    srv::Config::Server settings = h.config.server;
    settings.idleTimeoutSeconds = 1;
    settings.maxConnections = 1;
    srv::NetworkServer net(*h.server, settings);
    ASSERT_EQ(net.listen("127.0.0.1", 0), "");

    Client first(net.port());
    Client::Packet p = first.call(Req(CMD_LOGIN, 180));
    EXPECT_EQ(p.header.nCommand, CMD_LOGIN);
    Client surplus(net.port());                       // over the limit of one
    EXPECT_FALSE(surplus.receive().has_value());

    auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(first.receive().has_value()) << "closed once idle";
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));

    net.stop();
}

} // namespace
