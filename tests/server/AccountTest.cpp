// Login, join, captain creation and the start-up chain of a new account.

#include "ServerHarness.hpp"

#include "GameRules.hpp"
#include "Operator.hpp"

using namespace srvtest;

namespace {

// Runs each test on its own Harness, which supplies the database, the settings and any number of
// sessions. Requests go through a session, and the answers are checked by code, size and byte
// offset, then often against the stored account. The order is join, login, captain creation, and
// only then game requests; signUp takes a session through these steps. Login state belongs to the
// session, while accounts are shared by the sessions of one Harness, which is how retries and
// takeovers are played out.
TEST(Account, JoinThenLoginFillsTheAccountWithoutACaptain)
{
    Harness h;
    srv::Session& s = h.session();
    // Join answers 0 for success and 1 for a refusal, while login answers 1 for success, so the
    // two results must not be read alike.
    EXPECT_EQ(h.join(s, "sailor1", "pass1").param(), 0);
    Answer a = h.login(s, "sailor1", "pass1");
    ASSERT_EQ(a.count(), 1u);
    EXPECT_EQ(a.r().command, CMD_LOGIN);
    EXPECT_EQ(a.param(), 1);
    EXPECT_EQ(a.r().version, 11);
    // A fatal check, because the reads below use fixed offsets up to 324, whose four bytes end
    // exactly at 328.
    ASSERT_EQ(a.size(), 328u);
    EXPECT_EQ(a.i32(200), s.accountId);          // user key
    EXPECT_EQ(a.i32(204), -1);                    // no captain yet
    EXPECT_EQ(a.i32(248), 1);                     // level
    EXPECT_EQ(a.i32(264), h.config.start.gold);
    EXPECT_EQ(a.i32(268), h.config.start.mineral);
    EXPECT_EQ(a.i32(276), h.config.start.fuelMax);
    EXPECT_EQ(a.i32(288), h.config.start.crewMax);
    EXPECT_EQ(a.i32(296), 1);                     // league
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a.i32(300 + 4 * static_cast<std::size_t>(i)), 100);
    EXPECT_EQ(a.i32(324), 0);                     // no push key for this device yet
}

TEST(Account, PasswordsAreStoredAsArgon2idHashes)
{
    Harness h;
    srv::Session& s = h.session();
    h.join(s, "sailor1", "hunter2");
    srv::Account acc = *srv::accounts::byLoginId(*h.db, "sailor1");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(acc.passwordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(acc.passwordHash.find("hunter2"), std::string::npos);
}

TEST(Account, LoginRefusals)
{
    Harness h;
    srv::Session& setup = h.session();
    h.join(setup, "sailor1", "pass1");
    h.join(setup, "banned1", "pass1");
    // The ban is set by account number, so it can only follow the join that creates the account.
    srv::accounts::setBanned(*h.db, srv::accounts::byLoginId(*h.db, "banned1")->id, true);

    // A wrong password and an unknown id get the same answer, 0, so the client cannot tell them
    // apart. A banned account has its own answer, 2, given here with the right password.
    struct Case {
        const char* id;
        const char* pw;
        int expected;
    } cases[] = {
        {"sailor1", "wrong", 0},
        {"nobody", "pass1", 0},
        {"SAILOR1", "pass1", 1},    // ids are not case sensitive
        {"banned1", "pass1", 2},
        {"", "", 0},                 // the first step of a join
    };
    // Every case gets a new session, so the one successful login cannot make a later case look
    // logged in.
    for (const auto& c : cases) {
        srv::Session& s = h.session();
        Answer a = h.login(s, c.id, c.pw);
        EXPECT_EQ(a.param(), c.expected) << c.id << "/" << c.pw;
        EXPECT_EQ(s.loggedIn(), c.expected == 1) << c.id;
        // A refusal leaves the connection open; the player can try again or go on to join.
        EXPECT_FALSE(a.closed());
    }
}

TEST(Account, JoinRefusesTakenAndMalformedIds)
{
    Harness h;
    srv::Session& s = h.session();
    ASSERT_EQ(h.join(s, "sailor1", "pass1").param(), 0);
    // Each row breaks one rule: two taken ids (the second differs only in case), then ids too
    // short, too long, or with characters outside letters and digits. The id sailor2 is free and
    // well formed, so its two rows fail on the password alone.
    struct Case {
        const char* id;
        const char* pw;
    } cases[] = {
        {"sailor1", "other"}, {"Sailor1", "other"}, {"ab", "pass1"},      {"toolongid", "pass1"},
        {"ab_c", "pass1"},    {"선원", "pass1"},     {"sailor2", "pw"},   {"sailor2", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(h.join(s, c.id, c.pw).param(), 1) << c.id << "/" << c.pw;
    // Sent on the session that has just collected eight refusals, so a refused join does not spoil
    // the connection for a later one.
    EXPECT_EQ(h.join(s, "ABC1", "pass1").param(), 0);   // upper case passes, as on the client
}

TEST(Account, AJoinRepeatedAfterItsLostAnswerContinuesAsALogin)
{
    // The account was made but the answer never arrived; the client's retry joins again.
    Harness h;
    ASSERT_EQ(h.join(h.session(), "sailor1", "pass1").param(), 0);
    srv::Session& retry = h.session();
    // This 0 does not mean a new account: the id exists without a captain and the password
    // matches, so the join is taken as a repeat. The count of listed lines below shows that no
    // second account was made.
    EXPECT_EQ(h.join(retry, "sailor1", "pass1").param(), 0) << "the player's own new account";
    EXPECT_EQ(h.join(retry, "sailor1", "other").param(), 1) << "someone else's password";
    EXPECT_EQ(h.login(retry, "sailor1", "pass1").param(), 1);
    EXPECT_EQ(srv::op::listAccounts(*h.db).lines.size(), 2u) << "one account (and the heading)";

    // Once the captain exists the join is over: the same id and password are taken.
    srv::Session& s = h.session();
    h.signUp(s, "sailor2", "Blackbeard", "pass2");
    EXPECT_EQ(h.join(h.session(), "sailor2", "pass2").param(), 1);
}

TEST(Account, AnOldClientIsSentToTheUpdate)
{
    srv::Config c = testConfig();
    // One above the 11 that the standard test settings report, with nothing else about the login
    // wrong. The id and password are correct, so only the version can stop it.
    c.client.version = 12;
    c.client.updateUrl = "https://example.invalid/novaren.apk";
    Harness h(c);
    srv::Session& s = h.session();
    h.join(s, "sailor1", "pass1");
    Answer a = h.login(s, "sailor1", "pass1");
    EXPECT_EQ(a.r().version, 12);
    // The address fills the first 200 bytes of the login answer, ahead of the user key at offset
    // 200.
    EXPECT_EQ(a.body().text(0, 200), "https://example.invalid/novaren.apk");
    EXPECT_FALSE(s.loggedIn());
}

TEST(Account, NewCaptainGetsFifteenStarterCardsAndAShip)
{
    Harness h;
    srv::Session& s = h.session();
    int64_t id = h.signUp(s, "sailor1", "바다사나이");

    Answer cards = h.send(s, Req(CMD_STARTER_CARDS));
    EXPECT_EQ(cards.param(), 15);
    // Fifteen records of 140 bytes each. The loop below reads record i at 140 x i, so a shorter
    // answer has to stop the test here.
    ASSERT_EQ(cards.size(), 2100u);
    int cost = 0;
    for (int i = 0; i < 15; ++i) {
        wire::PacketReader rec = cards.body().sub(140 * static_cast<std::size_t>(i), 140);
        EXPECT_EQ(rec.i32(12), i + 1) << "card " << i << " serves position " << i + 1;
        EXPECT_GT(rec.i32(16), 0) << "card " << i << " is deployed";
        EXPECT_GE(rec.i32(60), 1);
    }
    // The cost is summed from the stored cards, not from the answer. A new captain owns just these
    // fifteen and all of them serve, so the total is the cost of the whole crew and must fit the
    // starting limit.
    for (const auto& c : h.cards(id))
        cost += srv::rules::crewCost(c);
    EXPECT_LE(cost, h.config.start.crewCostMax);

    Answer ship = h.send(s, Req(CMD_STARTER_SHIP));
    ASSERT_EQ(ship.size(), 72u);
    EXPECT_GT(ship.i32(0), 0);
    EXPECT_EQ(ship.i32(28), 1);                   // in use
    EXPECT_EQ(ship.body().text(8, 20), "나이트");

    // A login after the captain exists carries the captain's number at 204, where an account
    // without one has -1.
    Answer again = h.login(s, "sailor1", "secret");
    EXPECT_EQ(again.i32(204), id);
    EXPECT_EQ(again.body().text(208, 20), "바다사나이");
}

TEST(Account, CaptainNamesMustBeFreeAndWellFormed)
{
    Harness h;
    srv::Session& first = h.session();
    h.signUp(first, "sailor1", "Blackbeard");
    srv::Session& s = h.session();
    h.join(s, "sailor2", "pass1");
    // The name check is refused before a login, so this account logs in first but has no captain
    // yet.
    h.login(s, "sailor2", "pass1");
    // 0 means the name is free and 1 that it is not usable. Names are compared without regard to
    // case, so blackbeard collides with Blackbeard.
    struct Case {
        const char* name;
        int expected;
    } cases[] = {
        {"Blackbeard", 1}, {"blackbeard", 1}, {"ab", 1}, {"a b c", 1}, {"bad!", 1},
        {"해적왕", 0},      {"Captain9", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(h.send(s, Req(CMD_NAME_CHECK, 20).text(0, 20, c.name)).param(), c.expected) << c.name;

    // Creating with a taken name cannot be answered as a refusal: the connection closes and
    // the account stays without a captain.
    Answer taken = h.send(s, Req(CMD_CAPTAIN_CREATE, 28).text(8, 20, "Blackbeard"));
    EXPECT_TRUE(taken.closed());
    EXPECT_FALSE(h.account(s.accountId).hasCaptain());
    EXPECT_TRUE(h.cards(s.accountId).empty());
}

TEST(Account, ASecondLoginTakesOverTheFirstConnection)
{
    Harness h;
    srv::Session& first = h.session();
    h.signUp(first, "sailor1", "Blackbeard");
    std::string kicked;
    // The callback stands in for closing the first connection; it stores the reason so that the
    // test can see it was called.
    first.kick = [&](const std::string& why) { kicked = why; };

    srv::Session& second = h.session();
    EXPECT_EQ(h.login(second, "sailor1", "secret").param(), 1);
    EXPECT_FALSE(kicked.empty());
    EXPECT_FALSE(first.loggedIn());
    // The old session has lost its login, so its next request is treated like one from a stranger,
    // while the new session reads the same fifteen cards.
    EXPECT_TRUE(h.send(first, Req(CMD_CARD_LIST)).closed());
    EXPECT_EQ(h.send(second, Req(CMD_CARD_LIST)).param(), 15);
}

TEST(Account, PushKeyIsKeptPerDevice)
{
    Harness h;
    srv::Session& s = h.session();
    h.signUp(s, "sailor1", "Blackbeard");
    std::vector<unsigned char> key = wire::utf8ToUtf16le("push-key-123");
    Req push(CMD_PUSH_KEY, 404);
    // The length is counted in bytes of UTF-16, not in characters: the 12 characters of this key
    // take 24 bytes. It precedes a fixed text field of 400 bytes, which makes 404.
    push.i32(0, static_cast<int32_t>(key.size())).text(4, 400, "push-key-123");
    Answer a = h.send(s, push);
    EXPECT_EQ(a.count(), 0u);                     // never answered
    EXPECT_FALSE(a.closed());
    EXPECT_EQ(h.login(s, "sailor1", "secret").i32(324), 1);
    EXPECT_EQ(h.login(s, "sailor1", "secret", "device-2").i32(324), 0);
}

TEST(Account, NoticeBoardFollowsTheSettings)
{
    srv::Config c = testConfig();
    c.notice.enabled = true;
    // Links and pictures alternate in the answer, 200 bytes each, after the leading flag: link i
    // is at 4 + 400 x i and picture i at 204 + 400 x i. Three pairs end at 1204, and an unused
    // pair stays in place as empty text.
    c.notice.links = {"https://a.invalid/1", "", ""};
    c.notice.pictures = {"https://a.invalid/1.png", "", ""};
    Harness h(c);
    srv::Session& s = h.session();
    h.signUp(s, "sailor1", "Blackbeard");
    Answer n = h.send(s, Req(CMD_NOTICE));
    ASSERT_EQ(n.size(), 1204u);
    EXPECT_EQ(n.i32(0), 1);
    EXPECT_EQ(n.body().text(4, 200), "https://a.invalid/1");
    EXPECT_EQ(n.body().text(204, 200), "https://a.invalid/1.png");
    EXPECT_EQ(n.body().text(404, 200), "");
}

TEST(Account, RequestsBeforeALoginCloseTheConnectionAndChangeNothing)
{
    Harness h;
    // Walks the full command list, so a newly added command is covered without touching the test.
    // Login and join are the way in, and the push key is left out because it is not held to this
    // rule.
    for (int16_t cmd : wire::allCommands()) {
        if (cmd == CMD_LOGIN || cmd == CMD_JOIN || cmd == CMD_PUSH_KEY)
            continue;
        srv::Session& s = h.session();
        Answer a = h.send(s, Req(cmd, 64).param(1));
        EXPECT_TRUE(a.closed()) << wire::commandName(cmd);
        EXPECT_EQ(a.count(), 0u) << wire::commandName(cmd);
    }
}

TEST(Account, GameRequestsNeedACaptain)
{
    Harness h;
    srv::Session& s = h.session();
    h.join(s, "sailor1", "pass1");
    h.login(s, "sailor1", "pass1");
    // The session is logged in, so only the absent captain can close it. Even the starter cards
    // are refused until the captain exists.
    for (int16_t cmd : {CMD_CARD_LIST, CMD_BATTLE_START, CMD_DRAW, CMD_AUCTION_LIST, CMD_STARTER_CARDS})
        EXPECT_TRUE(h.send(s, Req(cmd)).closed()) << wire::commandName(cmd);
}

TEST(Account, UnknownCommandsAreSkipped)
{
    Harness h;
    srv::Session& s = h.session();
    // Sent without a login, where a known command would close the connection; an unknown number is
    // ignored instead.
    Answer a = h.send(s, Req(999, 8));
    EXPECT_FALSE(a.closed());
    EXPECT_EQ(a.count(), 0u);
}

} // namespace
