// Operator commands on the database.

#include "ServerHarness.hpp"

#include "Gifts.hpp"
#include "League.hpp"
#include "Operator.hpp"

using namespace srvtest;

namespace {

// Runs the operator commands of srv::op directly on the harness's database and checks each result
// twice where it can: in the tables and in the answers a client gets. The gift and season tests
// use the server's own database connection. The notice and ban test opens a second connection to
// the same file, so the server has to notice a change it did not make itself.
TEST(Operator, AddGiftChecksKindAndValue)
{
    Harness h;
    srv::Session& s = h.session();
    int64_t id = h.signUp(s, "sailor1", "Blackbeard");
    struct Case {
        const char* account;
        int kind;
        int value;
        bool ok;
    } cases[] = {
        {"sailor1", 1, 100, true}, {"#1", 2, 5000, true}, {"sailor1", 3, 4, true}, {"sailor1", 4, 11, true},
        {"sailor1", 5, 3, true},   {"sailor1", 3, 5, false}, {"sailor1", 4, 7, false}, {"sailor1", 6, 1, false},
        {"sailor1", 1, 0, false},  {"nobody", 1, 10, false}, {"#abc", 1, 10, false},
    };
    // Counts the accepted cases, five of the eleven. The "#1" case adds to this account's total
    // too, so the counts below agree only if that form names the account just signed up.
    int waiting = 0;
    for (const auto& c : cases) {
        srv::op::Result r = srv::op::addGift(*h.db, h.config, c.account, c.kind, c.value, 0);
        EXPECT_EQ(r.ok, c.ok) << c.account << " " << c.kind << " " << c.value << ": " << (r.lines.empty() ? "" : r.lines[0]);
        waiting += c.ok ? 1 : 0;
    }
    EXPECT_EQ(srv::gifts::waitingCount(*h.db, id), waiting);
    // The count a client is told must match the table, so a refused gift may leave no row behind.
    EXPECT_EQ(h.send(s, Req(CMD_GIFT_CHECK)).param(), waiting);
}

TEST(Operator, SeasonSettlementPaysTheTopTenAsShownOnTheRankingScreen)
{
    Harness h;
    std::vector<int64_t> ids;
    // Twelve accounts are two more than the ten that are paid, so the edge after the tenth place
    // is covered.
    for (int i = 0; i < 12; ++i) {
        srv::Session& s = h.session();
        int64_t id = h.signUp(s, "crew" + std::to_string(i), "Captain" + std::to_string(i));
        srv::Account a = h.account(id);
        // Scores run from 100 down to 89 without ties, which makes ids[i] hold place i + 1.
        a.score = 100 - i;
        h.update(a);
        ids.push_back(id);
    }
    srv::op::Result r = srv::op::settleSeason(*h.db, h.config, 0);
    ASSERT_TRUE(r.ok);
    // League 1: 22 - 2 x place, so 20 for the first and 2 for the tenth.
    auto first = srv::gifts::oldestWaiting(*h.db, ids[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, srv::gifts::kMinerals);
    EXPECT_EQ(first->amount, 20);
    EXPECT_EQ(srv::gifts::oldestWaiting(*h.db, ids[9])->amount, 2);
    EXPECT_FALSE(srv::gifts::oldestWaiting(*h.db, ids[10]));
    // The scores of all twelve are reset, including the two that won nothing.
    for (int64_t id : ids)
        EXPECT_EQ(h.account(id).score, 0);
    EXPECT_EQ(srv::league::seasonReward(8, 1), 293);
    EXPECT_EQ(srv::league::seasonReward(3, 10), 32);
}

TEST(Operator, NoticeAndBanTakeEffectForTheRunningServer)
{
    // Operator commands run in a process of their own, on the server's database file.
    TempFile file;
    Harness h(testConfig(), file.path());
    srv::Session& s = h.session();
    h.signUp(s, "sailor1", "Blackbeard");
    std::unique_ptr<srv::Database> operatorDbHeld = openTestDatabase(file.path());
    srv::Database& operatorDb = *operatorDbHeld;
    // Asked once before the change, so the answers below show the same session picking up a new
    // state.
    EXPECT_EQ(h.send(s, Req(CMD_NOTICE)).i32(0), 0);
    ASSERT_TRUE(srv::op::setNotice(operatorDb, true).ok);
    ASSERT_TRUE(srv::op::setNoticeEntry(operatorDb, 2, "https://l.invalid", "https://p.invalid/x.png").ok);
    EXPECT_FALSE(srv::op::setNoticeEntry(operatorDb, 4, "", "").ok);
    Answer n = h.send(s, Req(CMD_NOTICE));
    EXPECT_EQ(n.i32(0), 1);
    // Entry 2 starts at 404: 4 bytes for the flag, then 400 for the entry before it. Its second
    // text follows 200 bytes later.
    EXPECT_EQ(n.body().text(404, 200), "https://l.invalid");
    EXPECT_EQ(n.body().text(604, 200), "https://p.invalid/x.png");

    ASSERT_TRUE(srv::op::setBanned(operatorDb, "sailor1", true).ok);
    EXPECT_TRUE(h.send(s, Req(CMD_CARD_LIST)).closed());
    // A banned account gets its own answer, 2, even with the right password; 1 is a successful
    // login.
    EXPECT_EQ(h.login(h.session(), "sailor1", "secret").param(), 2);

    srv::op::Result list = srv::op::listAccounts(*h.db);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_NE(list.lines[1].find("Blackbeard"), std::string::npos);
    EXPECT_NE(list.lines[1].find("yes"), std::string::npos);
}

} // namespace
