// The database thread's passes (several connections' requests in one transaction) and the
// event loops' copies of the sessions that answer reading requests without it.

#include "ServerHarness.hpp"

#include "Gifts.hpp"
#include "Network.hpp"
#include "Operator.hpp"

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <thread>

using namespace srvtest;

namespace {

// Exercises the two ways a request is answered and checks that they agree. A request becomes a
// Task, runPass fills in its outcome and memory in place, keep() moves that memory into the
// SessionMemory an event loop would hold, and answerFromMemory then answers from it or returns
// nothing, which sends the request to the database thread. Most of the tests play both threads by
// hand in this order. The last one runs a NetworkServer and talks to it over a socket.
srv::Server::Task request(srv::Session& s, const Req& req)
{
    srv::Server::Task t;
    t.session = &s;
    t.header = req.header();
    t.body = req.body();
    return t;
}

// Each card number takes 4 bytes of the body and the param carries the count. A second of 0 means
// a sale of one card.
Req sale(int64_t first, int64_t second = 0)
{
    Req r(CMD_CREW_SELL, second ? 8 : 4);
    r.param(second ? 2 : 1).i32(0, static_cast<int32_t>(first));
    if (second)
        r.i32(4, static_cast<int32_t>(second));
    return r;
}

TEST(Pass, EachRequestOfAPassIsCommittedWholeOrNotAtAll)
{
    Harness h;
    srv::Session& refused = h.session();
    srv::Session& seller = h.session();
    srv::Session& reader = h.session();
    srv::Session& leaving = h.session();
    int64_t a = h.signUp(refused, "sailor1", "Blackbeard");
    int64_t b = h.signUp(seller, "sailor2", "Redbeard");
    h.signUp(reader, "sailor3", "Greybeard");
    h.signUp(leaving, "sailor4", "Whitebeard");
    srv::Card aSpare = h.addBenchCard(a);
    srv::Card bSpare = h.addBenchCard(b);
    // A deployed card is serving and cannot be sold, which makes it the forbidden half of the sale
    // below.
    int64_t aServing = srv::inventory::deployed(*h.db, a)[0].cardNo;
    int aGold = h.account(a).gold;
    int bGold = h.account(b).gold;
    ASSERT_EQ(h.server->onlineCount(), 4);

    std::vector<srv::Server::Task> pass;
    // The sellable card comes first, so a sale that worked card by card would already have sold it
    // when it met the serving one. The refusal must undo that, and only that: the tasks after it
    // share the pass.
    pass.push_back(request(refused, sale(aSpare.cardNo, aServing)));   // one card may not be sold
    pass.push_back(request(seller, sale(bSpare.cardNo)));
    pass.push_back(request(reader, Req(CMD_CARD_LIST)));
    // A Closed task carries no header or body, just the session that is to end.
    srv::Server::Task closed;
    closed.kind = srv::Server::Task::Closed;
    closed.session = &leaving;
    pass.push_back(std::move(closed));
    // Outcomes and memories are written into the tasks themselves, so pass[i] below still belongs
    // to the request pushed at that position.
    h.server->runPass(pass);

    EXPECT_TRUE(pass[0].outcome.close) << "the forbidden sale is refused";
    EXPECT_FALSE(pass[0].memory.held) << "a refused request leaves the loop nothing to answer from";
    EXPECT_TRUE(srv::inventory::ownedCard(*h.db, a, aSpare.cardNo).has_value()) << "and sold nothing";
    EXPECT_EQ(h.account(a).gold, aGold);

    ASSERT_FALSE(pass[1].outcome.close) << pass[1].outcome.reason;
    EXPECT_FALSE(srv::inventory::ownedCard(*h.db, b, bSpare.cardNo).has_value()) << "the other sale went through";
    EXPECT_GT(h.account(b).gold, bGold);

    ASSERT_EQ(pass[2].outcome.responses.size(), 1u);
    EXPECT_EQ(pass[2].outcome.responses[0].param, 15);
    EXPECT_TRUE(pass[2].memory.cards.held) << "the list is kept for the loop";

    // Four were online and one left. The refused session still counts: its outcome asks for the
    // connection to be closed, but the session ends only with a Closed task of its own.
    EXPECT_EQ(h.server->onlineCount(), 3) << "the closed connection's session ended";
    EXPECT_FALSE(leaving.loggedIn());
}

// One signed-up account, its session, and the copy an event loop would keep for it. SetUp fills
// the copy with four reads, so each test starts with a warm memory and then checks when it may
// still be used.
class Memory : public ::testing::Test {
protected:
    void SetUp() override
    {
        id = h.signUp(s, "sailor1", "Blackbeard");
        for (int16_t command : {CMD_CARD_LIST, CMD_SHIP_LIST, CMD_GIFT_CHECK, CMD_STATUS})
            fill(command);
    }
    // Runs the request on the database thread's path, keeping what it leaves for the loop (as
    // the connection does with every answer from there).
    srv::Outcome run(const Req& req)
    {
        std::vector<srv::Server::Task> pass;
        pass.push_back(request(s, req));
        h.server->runPass(pass);
        // The memory is moved out of the task and merged into the fixture's, so parts left by
        // earlier requests can stay beside the new ones.
        srv::Server::keep(memory, std::move(pass[0].memory));
        return pass[0].outcome;
    }
    srv::Outcome fill(int16_t command) { return run(Req(command)); }
    // An empty result is no error: it means the copy does not suffice and the database thread has
    // to answer.
    std::optional<srv::Outcome> fromMemory(int16_t command)
    {
        Req r(command);
        return h.server->answerFromMemory(s, memory, r.header(), r.body());
    }
    // Answered from memory, and the same as the database thread answers.
    void expectSameAnswer(int16_t command)
    {
        std::optional<srv::Outcome> kept = fromMemory(command);
        ASSERT_TRUE(kept.has_value()) << wire::commandName(command);
        // h.send does not touch the fixture's memory, so the comparison neither refreshes nor
        // spoils the copy under test.
        Answer fresh = h.send(s, Req(command));
        ASSERT_EQ(kept->responses.size(), 1u);
        ASSERT_EQ(fresh.count(), 1u);
        EXPECT_EQ(kept->responses[0].param, fresh.param()) << wire::commandName(command);
        EXPECT_EQ(kept->responses[0].body, fresh.r().body) << wire::commandName(command);
    }

    // Members are built in this order: the harness needs the file's path and the session reference
    // needs the harness. The database is in a file so that tests can open it a second time as
    // another program.
    TempFile file;
    Harness h{testConfig(), file.path()};
    srv::Session& s = h.session();
    int64_t id = 0;
    srv::SessionMemory memory;
};

TEST_F(Memory, TheLoadingChainsReadsAreAnsweredAsTheDatabaseWouldAnswerThem)
{
    // SetUp requested only the first four. The other three must be answerable from what those
    // left, or without any table.
    for (int16_t command : {CMD_CARD_LIST, CMD_SHIP_LIST, CMD_GIFT_CHECK, CMD_STATUS, CMD_FUEL_TIMER, CMD_GAME_CONSTANTS, CMD_NOTICE})
        expectSameAnswer(command);
    // Requests that touch no table need no copy at all.
    srv::SessionMemory none;
    Req joinStart(CMD_LOGIN, 180);
    std::optional<srv::Outcome> login = h.server->answerFromMemory(s, none, joinStart.header(), joinStart.body());
    ASSERT_TRUE(login && login->responses.size() == 1);
    EXPECT_EQ(login->responses[0].param, 0);
    EXPECT_FALSE(fromMemory(CMD_BATTLE_START).has_value()) << "a writing request goes to the database thread";
}

TEST_F(Memory, AChangeToAPartEndsItsCopy)
{
    // After the change, commands in stale must find no usable copy, and those in kept must still
    // answer just as the database does.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<int16_t> stale;
        std::vector<int16_t> kept;
    };
    // The sale goes through run(), so what its own pass leaves is merged into the memory. The
    // other changes bypass that path and can only invalidate what is held.
    const std::vector<Case> cases = {
        {"a card sold by the session", [&] { EXPECT_FALSE(run(sale(h.addBenchCard(id).cardNo)).close); }, {CMD_CARD_LIST},
         {CMD_SHIP_LIST, CMD_GIFT_CHECK, CMD_STATUS}},
        {"a gift added by this process",
         [&] { srv::gifts::add(*h.db, h.config, id, srv::gifts::kGold, 100, h.clock.now()); },
         {CMD_GIFT_CHECK},
         {CMD_CARD_LIST, CMD_SHIP_LIST, CMD_STATUS}},
        {"the account written", [&] { h.setMoney(id, 1, 2); }, {CMD_STATUS, CMD_CARD_LIST, CMD_NOTICE}, {}},
        {"another program's change",
         [&] {
             openTestDatabase(file.path())->query("UPDATE accounts SET gold = 7").run();
             // Answering from memory runs no query that could reveal the other program's commit,
             // so idle() gives the server its chance to notice it first.
             h.server->idle();
         },
         {CMD_CARD_LIST, CMD_SHIP_LIST, CMD_GIFT_CHECK, CMD_STATUS, CMD_NOTICE},
         {}},
        {"a login on another connection",
         [&] { EXPECT_EQ(h.login(h.session(), "sailor1", "secret").param(), 1); },
         {CMD_CARD_LIST, CMD_SHIP_LIST, CMD_GIFT_CHECK, CMD_STATUS, CMD_NOTICE},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.login(s, "sailor1", "secret");   // back on this connection after a takeover
        // Starts each case from an empty copy, so nothing left by the case before can pass for a
        // kept part.
        memory.forget();
        for (int16_t command : {CMD_CARD_LIST, CMD_SHIP_LIST, CMD_GIFT_CHECK, CMD_STATUS})
            fill(command);
        c.change();
        // CMD_NOTICE appears here although it was not among the reads above: it could be answered
        // from their copy before the change, and must not be after it.
        for (int16_t command : c.stale)
            EXPECT_FALSE(fromMemory(command).has_value()) << wire::commandName(command);
        for (int16_t command : c.kept)
            expectSameAnswer(command);
    }
}

TEST_F(Memory, ALoginLeavesTheListsOfTheLoadingChainForTheLoop)
{
    // The login runs through its pending work as the network runs it: the read, the hash,
    // then the rest in a pass of its own.
    std::vector<srv::Server::Task> first;
    first.push_back(request(s, Req(CMD_LOGIN, 180).param(1).scrambled(0, 20, "sailor1", h.keys).scrambled(20, 20, "secret", h.keys)));
    h.server->runPass(first);
    // The first pass stops at the hash and hands it back as pending work, so the slow part runs
    // outside any transaction of a pass.
    ASSERT_TRUE(first[0].outcome.pending);
    srv::InProcessHasher hasher;
    first[0].outcome.pending->work(hasher);
    // The Finish task needs no header or body: the pending work carries the login over from the
    // first pass, and the session must be the same one.
    std::vector<srv::Server::Task> rest(1);
    rest[0].kind = srv::Server::Task::Finish;
    rest[0].session = &s;
    rest[0].work = first[0].outcome.pending;
    h.server->runPass(rest);
    ASSERT_EQ(rest[0].outcome.responses.at(0).param, 1);
    // Drops what SetUp had read, so the answers below can come only from what the login itself
    // left.
    memory.forget();
    srv::Server::keep(memory, std::move(rest[0].memory));
    for (int16_t command : {CMD_CARD_LIST, CMD_SHIP_LIST, CMD_GIFT_CHECK, CMD_STATUS, CMD_FUEL_TIMER})
        expectSameAnswer(command);
}

TEST_F(Memory, RefusalsAreLeftToTheDatabaseThread)
{
    ASSERT_TRUE(srv::op::setBanned(*openTestDatabase(file.path()), "sailor1", true).ok);
    h.server->idle();
    // A ban yields no answer from memory rather than a refusal; the refusal itself is made on the
    // database path, as the next line shows.
    EXPECT_FALSE(fromMemory(CMD_STATUS).has_value());
    EXPECT_TRUE(h.send(s, Req(CMD_STATUS)).closed()) << "refused there";

    srv::Session& fresh = h.session();
    srv::SessionMemory nothing;
    Req r(CMD_STATUS);
    EXPECT_FALSE(h.server->answerFromMemory(fresh, nothing, r.header(), r.body()).has_value()) << "not logged in";
}

TEST(Pass, AnOperatorsGiftReachesAConnectionThatReadsFromMemory)
{
    TempFile file;
    Harness h(testConfig(), file.path());
    srv::Config::Server settings = h.config.server;
    settings.eventLoops = 2;
    srv::NetworkServer net(*h.server, settings);
    // Port 0 lets the system pick a free port, which net.port() then reports. An empty string
    // means that listening succeeded.
    ASSERT_EQ(net.listen("127.0.0.1", 0), "");

    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), net.port()));
    timeval tv{5, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Sends one request and waits for its whole answer. The body is read even though only the
    // header is returned, as its bytes would otherwise be taken for the next answer's header.
    auto call = [&](const Req& req) {
        std::vector<unsigned char> out(wire::kHeaderSize);
        req.header().encode(out.data());
        out.insert(out.end(), req.body().begin(), req.body().end());
        asio::write(socket, asio::buffer(out));
        std::array<unsigned char, wire::kHeaderSize> head{};
        asio::read(socket, asio::buffer(head));
        _PACK_HEADER answer = _PACK_HEADER::decode(head.data(), head.size());
        std::vector<unsigned char> body(static_cast<std::size_t>(answer.nLength));
        asio::read(socket, asio::buffer(body));
        return answer;
    };
    call(Req(CMD_JOIN, 40).scrambled(0, 20, "sailor1", h.keys).scrambled(20, 20, "secret", h.keys));
    call(Req(CMD_LOGIN, 180).param(1).scrambled(0, 20, "sailor1", h.keys).scrambled(20, 20, "secret", h.keys));
    call(Req(CMD_CAPTAIN_CREATE, 28).text(8, 20, "Blackbeard"));
    // The login is repeated once the captain exists, so the requests that follow run in a session
    // of a complete account.
    call(Req(CMD_LOGIN, 180).param(1).scrambled(0, 20, "sailor1", h.keys).scrambled(20, 20, "secret", h.keys));
    // This first check also gives the loop a copy that says 0, the one the operator's gift has to
    // replace.
    EXPECT_EQ(call(Req(CMD_GIFT_CHECK)).nParam, 0);

    ASSERT_TRUE(srv::op::addGift(*openTestDatabase(file.path()), h.config, "sailor1", srv::gifts::kGold, 500, h.clock.now()).ok);
    int32_t waiting = 0;
    // The change reaches the loop some time after the commit, so the test asks again every 5 ms,
    // up to 200 times (about a second), and stops at the first count that is not 0.
    for (int i = 0; i < 200 && waiting == 0; ++i) {
        waiting = call(Req(CMD_GIFT_CHECK)).nParam;
        if (waiting == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(waiting, 1) << "the loop's copy follows the operator's change";
    net.stop();
}

} // namespace
