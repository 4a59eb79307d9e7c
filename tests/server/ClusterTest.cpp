// Several server processes on one shared database: each `Harness` here is a server of its own
// with its own connection, the two on one database. The rules that one process keeps by owning
// the data must hold between them: a newer login takes over an older one anywhere, and two
// requests racing for one row from two servers end exactly once.

#include "ServerHarness.hpp"

#include "wire/Commands.hpp"

#include <latch>
#include <optional>
#include <thread>

using namespace srvtest;

namespace {

#define SHARED_DATABASE_ONLY()                                                                  \
    do {                                                                                        \
        if (!::srvtest::onPostgres())                                                           \
            GTEST_SKIP() << "needs a database that two servers share (the PostgreSQL run)";     \
    } while (false)

class Cluster : public ::testing::Test {
protected:
    void SetUp() override
    {
        SHARED_DATABASE_ONLY();
        a = std::make_unique<Harness>(testConfig(), file.path(), 1);
        b = std::make_unique<Harness>(testConfig(), file.path(), 2);
    }

    // Runs both at the same moment, on two threads, and returns their answers.
    std::pair<Answer, Answer> race(const std::function<Answer()>& first, const std::function<Answer()>& second)
    {
        std::latch start(2);
        Answer one;
        Answer two;
        std::thread t([&] {
            start.arrive_and_wait();
            one = first();
        });
        start.arrive_and_wait();
        two = second();
        t.join();
        return {std::move(one), std::move(two)};
    }

    TempFile file;
    std::unique_ptr<Harness> a;
    std::unique_ptr<Harness> b;
};

TEST_F(Cluster, ASecondLoginOnAnotherServerTakesOverTheFirst)
{
    srv::Session& first = a->session();
    int64_t id = a->signUp(first, "sailor1", "Blackbeard");
    std::string kicked;
    first.kick = [&](const std::string& why) { kicked = why; };

    srv::Session& second = b->session();
    ASSERT_EQ(b->login(second, "sailor1", "secret").param(), 1);
    EXPECT_TRUE(kicked.empty()) << "nothing is told before the first server looks";
    a->server->idle();   // what its database thread does when it has nothing else to do
    EXPECT_FALSE(kicked.empty()) << "the older connection ends";
    EXPECT_FALSE(first.loggedIn());
    EXPECT_TRUE(a->send(first, Req(CMD_STATUS)).closed()) << "and is no longer logged in there";
    EXPECT_FALSE(b->send(second, Req(CMD_STATUS)).closed());

    // Back on the first server: now the second one's connection is the older.
    std::string kickedThere;
    second.kick = [&](const std::string& why) { kickedThere = why; };
    srv::Session& again = a->session();
    ASSERT_EQ(a->login(again, "sailor1", "secret").param(), 1);
    b->server->idle();
    EXPECT_FALSE(kickedThere.empty());
    EXPECT_EQ(again.accountId, id);
}

TEST_F(Cluster, TwoBuyersOnTwoServersRacingForOneLotBuyItOnce)
{
    srv::Session& s = a->session();
    int64_t seller = a->signUp(s, "seller1", "Blackbeard");
    srv::Session& x = a->session();
    int64_t buyerA = a->signUp(x, "buyer1", "Greybeard");
    srv::Session& y = b->session();
    int64_t buyerB = b->signUp(y, "buyer2", "Redbeard");
    for (int64_t who : {seller, buyerA, buyerB}) {
        srv::Account acc = a->account(who);
        acc.mineral = 100000;
        a->update(acc);
    }
    b->server->forgetAccount(buyerB);
    auto buy = [](Harness& h, srv::Session& who, int64_t cardNo) {
        return h.send(who, Req(CMD_AUCTION_BUY, 4).param(500).i32(0, static_cast<int32_t>(cardNo)));
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        srv::Card card = a->addBenchCard(seller, 20, 10);
        ASSERT_FALSE(a->send(s, Req(CMD_AUCTION_REGISTER, 4).param(500).i32(0, static_cast<int32_t>(card.cardNo))).closed());
        const int before = a->account(buyerA).mineral + b->account(buyerB).mineral;
        auto [one, two] = race([&] { return buy(*a, x, card.cardNo); }, [&] { return buy(*b, y, card.cardNo); });
        ASSERT_FALSE(one.closed()) << one.outcome.reason;
        ASSERT_FALSE(two.closed()) << two.outcome.reason;
        const bool firstWon = one.flag() == 0;
        EXPECT_NE(firstWon, two.flag() == 0) << "exactly one buys it";
        EXPECT_EQ(firstWon ? two.flag() : one.flag(), 2) << "the other is told it is sold";
        EXPECT_EQ(a->account(buyerA).mineral + b->account(buyerB).mineral, before - 500) << "paid once";
        srv::Card bought = *srv::inventory::anyCard(*a->db, card.cardNo);
        EXPECT_EQ(bought.owner, firstWon ? buyerA : buyerB);
        auto sold = a->db->query("SELECT COUNT(*) FROM listings WHERE card_no = ?1 AND state = 1");
        sold.bind(1, card.cardNo);
        ASSERT_TRUE(sold.step());
        EXPECT_EQ(sold.i64(0), 1);
    }
}

TEST_F(Cluster, ASaleRacedOnTwoServersSellsTheCardOnce)
{
    // The same account on both servers before the takeover has reached the first one: both
    // connections sell the same card at once.
    srv::Session& x = a->session();
    int64_t id = a->signUp(x, "sailor1", "Blackbeard");
    srv::Session& y = b->session();
    ASSERT_EQ(b->login(y, "sailor1", "secret").param(), 1);
    auto sell = [](Harness& h, srv::Session& who, int64_t cardNo) {
        return h.send(who, Req(CMD_CREW_SELL, 4).param(1).i32(0, static_cast<int32_t>(cardNo)));
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        srv::Card card = a->addBenchCard(id, 20, 10);
        const int gold = a->account(id).gold;
        auto [one, two] = race([&] { return sell(*a, x, card.cardNo); }, [&] { return sell(*b, y, card.cardNo); });
        // The loser finds no such card: refused, its connection closed, nothing changed.
        EXPECT_NE(one.closed(), two.closed()) << one.outcome.reason << " / " << two.outcome.reason;
        const Answer& won = one.closed() ? two : one;
        ASSERT_EQ(won.count(), 1u);
        EXPECT_EQ(a->account(id).gold, gold + won.param()) << "paid once";
        EXPECT_FALSE(srv::inventory::anyCard(*a->db, card.cardNo).has_value());
        if (one.closed()) {
            ASSERT_EQ(a->login(x, "sailor1", "secret").param(), 1);
        }
        if (two.closed()) {
            ASSERT_EQ(b->login(y, "sailor1", "secret").param(), 1);
        }
    }
}

TEST_F(Cluster, AServerThatLosesItsDatabaseMidPurchaseAppliesNothing)
{
    srv::Session& s = a->session();
    int64_t seller = a->signUp(s, "seller1", "Blackbeard");
    srv::Session& x = b->session();
    int64_t buyer = b->signUp(x, "buyer1", "Greybeard");
    srv::Account rich = a->account(buyer);
    rich.mineral = 1000;
    a->update(rich);
    b->server->forgetAccount(buyer);
    srv::Card card = a->addBenchCard(seller, 20, 10);
    ASSERT_FALSE(a->send(s, Req(CMD_AUCTION_REGISTER, 4).param(500).i32(0, static_cast<int32_t>(card.cardNo))).closed());

    // The second server's connection is cut in the middle of its purchase (held at the buyer's
    // row by a third connection's lock, so the moment is sure): its transaction never commits.
    std::unique_ptr<srv::Database> blocker = openTestDatabase(file.path());
    std::optional<srv::Database::Transaction> holding(std::in_place, *blocker);
    blocker->query("SELECT id FROM accounts WHERE id = ?1 FOR UPDATE").bind(1, buyer).run();
    int64_t backend = 0;   // the second server's connection, and only it (other tests share the server)
    {
        auto q = b->db->query("SELECT pg_backend_pid()");
        ASSERT_TRUE(q.step());
        backend = q.i64(0);
    }
    Answer lost;
    std::thread purchase([&] { lost = b->send(x, Req(CMD_AUCTION_BUY, 4).param(500).i32(0, static_cast<int32_t>(card.cardNo))); });
    bool cut = false;
    for (int i = 0; i < 1000 && !cut; ++i) {
        auto q = a->db->query("SELECT pg_terminate_backend(pid) FROM pg_locks WHERE NOT granted AND pid = ?1");
        q.bind(1, backend);
        while (q.step())
            cut = true;
        if (!cut)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    purchase.join();
    holding.reset();
    ASSERT_TRUE(cut) << "the purchase never waited for the row";
    EXPECT_TRUE(lost.closed()) << "not answered as done";
    EXPECT_EQ(a->account(buyer).mineral, 1000) << "nothing paid";
    EXPECT_EQ(srv::inventory::anyCard(*a->db, card.cardNo)->owner, seller);

    // The client logs in again, on the same server (its connection to the database made anew)
    // or, through the balancer, on another, and buys it whole.
    srv::Session& back = b->session();
    ASSERT_EQ(b->login(back, "buyer1", "secret").param(), 1);
    EXPECT_EQ(b->send(back, Req(CMD_AUCTION_BUY, 4).param(500).i32(0, static_cast<int32_t>(card.cardNo))).flag(), 0);
    EXPECT_EQ(a->account(buyer).mineral, 500);
}

} // namespace
