// The game state lives in the database file: a restart keeps every account.

#include "ServerHarness.hpp"

#include "Log.hpp"
#include "Operator.hpp"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace srvtest;

namespace {

TEST(Persistence, ARestartKeepsTheAccount)
{
    TempFile file;
    int64_t id = 0;
    int gold = 0;
    {
        Harness h(testConfig(), file.path());
        srv::Session& s = h.session();
        id = h.signUp(s, "sailor1", "Blackbeard");
        gold = h.account(id).gold;
        h.send(s, Req(CMD_BATTLE_START).param(1));
    }
    Harness again(testConfig(), file.path(), 7);
    srv::Session& s = again.session();
    Answer login = again.login(s, "sailor1", "secret");
    ASSERT_EQ(login.param(), 1);
    EXPECT_EQ(login.i32(200), id);
    EXPECT_EQ(login.body().text(208, 20), "Blackbeard");
    EXPECT_EQ(login.i32(264), gold);
    EXPECT_EQ(login.i32(276), again.config.start.fuelMax - again.config.battle.fuelCost);
    EXPECT_EQ(again.send(s, Req(CMD_CARD_LIST)).param(), 15);
    EXPECT_EQ(again.login(s, "sailor1", "wrong").param(), 0);
    EXPECT_EQ(again.db->schemaVersion(), srv::Database::newestSchemaVersion());
}

TEST(Persistence, ChangedHashingLimitsApplyAtTheNextLogin)
{
    TempFile file;
    {
        Harness h(testConfig(), file.path());
        h.join(h.session(), "sailor1", "secret");
    }
    srv::Config stronger = testConfig();
    stronger.security.memLimitKiB = 16;
    Harness h(stronger, file.path());
    std::string before = srv::accounts::byLoginId(*h.db, "sailor1")->passwordHash;
    EXPECT_NE(before.find("m=8,"), std::string::npos) << before;
    ASSERT_EQ(h.login(h.session(), "sailor1", "secret").param(), 1);
    std::string after = srv::accounts::byLoginId(*h.db, "sailor1")->passwordHash;
    EXPECT_NE(after.find("m=16,"), std::string::npos) << after;
    EXPECT_EQ(h.login(h.session(), "sailor1", "secret").param(), 1);
    EXPECT_EQ(h.login(h.session(), "sailor1", "wrong").param(), 0);
}

TEST(Persistence, ADatabaseFromANewerServerIsNotOpened)
{
    TempFile file;
    {
        std::unique_ptr<srv::Database> db = openTestDatabase(file.path());
        db->exec(onPostgres() ? "UPDATE schema_version SET version = 99" : "PRAGMA user_version = 99");
    }
    EXPECT_THROW(openTestDatabase(file.path()), srv::DbError);
}

// Every server made on a database watches its rows (the fuzz target makes one per input): the
// changes reach the latest watcher alone, once each.
TEST(Persistence, AnotherWatcherOfTheRowsReplacesTheFirst)
{
    srv::SqliteDatabase db(":memory:");
    std::vector<std::string> seen;
    db.watchRows([&](srv::Database::Table, int64_t, srv::Database::Origin) { seen.push_back("first"); });
    db.exec("INSERT INTO settings (key, value) VALUES ('a', '1')");
    db.watchRows([&](srv::Database::Table, int64_t, srv::Database::Origin) { seen.push_back("second"); });
    db.exec("INSERT INTO settings (key, value) VALUES ('b', '2')");
    db.exec("DELETE FROM settings WHERE key = 'a'");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "second"}));
}

TEST(Persistence, ADatabaseThatOutlivesItsServerCallsNothingOfIt)
{
    // Under AddressSanitizer a change after the server is gone would be a use after free.
    std::unique_ptr<srv::Database> db = openTestDatabase(":memory:");
    srv::Random rng(1);
    srv::ManualClock clock;
    {
        srv::Server server(*db, testConfig(), testKeys(), rng, clock);
    }
    db->exec("INSERT INTO settings (key, value) VALUES ('after', 'the server')");
    db->pollEvents();
    auto q = db->query("SELECT value FROM settings WHERE key = 'after'");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), "the server");
}

TEST(Persistence, ChangesByAnotherProgramReachTheSessionsAtTheirNextRequest)
{
    // The server holds each logged-in account; an operator command writes to the file from its
    // own process. Its change must neither be missed nor be overwritten by what was held, also
    // while checkpoints run beside the commits (every commit wakes the checkpoint thread here).
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "checkpoints in the background" : "checkpoints in the commits");
        TempFile file;
        Harness h(testConfig(), file.path());
        if (background && onPostgres())
            continue;   // no checkpoints there
        if (background)
            h.db->checkpointInBackground(1, 1 << 30);
        srv::Session& s = h.session();
        int64_t id = h.signUp(s, "sailor1", "Blackbeard");
        ASSERT_FALSE(h.send(s, Req(CMD_STATUS)).closed());

        std::unique_ptr<srv::Database> other = openTestDatabase(file.path());
        srv::Account changed = *srv::accounts::byId(*other, id);
        changed.gold = 12345;
        srv::accounts::save(*other, changed);
        Answer battle = h.send(s, Req(CMD_BATTLE_START).param(1));   // spends fuel: the account is written
        ASSERT_FALSE(battle.closed()) << battle.outcome.reason;
        EXPECT_EQ(h.account(id).gold, 12345);
        EXPECT_EQ(h.account(id).fuel, h.config.start.fuelMax - h.config.battle.fuelCost);

        ASSERT_TRUE(srv::op::setBanned(*other, "sailor1", true).ok);
        EXPECT_TRUE(h.send(s, Req(CMD_STATUS)).closed()) << "a ban takes effect at the next request";
    }
}

class FillerTable {
public:
    explicit FillerTable(srv::Database& db) : m_db(db) { db.exec("CREATE TABLE filler (id INTEGER PRIMARY KEY, data BLOB NOT NULL)"); }
    // Commits of a page or more each (a leaf holds one row, and its parent changes too).
    void write(int commits)
    {
        const std::string row(3000, 'x');
        for (int i = 0; i < commits; ++i, ++rows) {
            srv::Database::Transaction tx(m_db);
            m_db.query("INSERT INTO filler (data) VALUES (?)").bind(1, row).run();
            tx.commit();
        }
    }
    int rows = 0;

private:
    srv::Database& m_db;
};

TEST(Persistence, TheCheckpointThreadCopiesTheWalBackUnnoticedBySessions)
{
    SQLITE_ONLY();
    TempFile file;
    srv::SqliteDatabase db(file.path());
    FillerTable filler(db);
    db.checkpointInBackground(50, 1 << 30);
    int64_t version = db.dataVersion();
    auto waitForRun = [&](int64_t after) {
        for (int i = 0; i < 500 && db.backgroundCheckpoints() <= after; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return db.backgroundCheckpoints() > after;
    };

    filler.write(60);
    ASSERT_TRUE(waitForRun(0)) << "the checkpoint thread never ran";
    // Once all of it has been copied back, the next commit begins the WAL again (without the
    // thread nothing copies it back, and it would only grow).
    bool begunAgain = false;
    for (int i = 0; i < 200 && !begunAgain; ++i) {
        filler.write(1);
        begunAgain = db.walFramesAfterLastCommit() <= 3;
        if (!begunAgain)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(begunAgain) << db.walFramesAfterLastCommit() << " frames in the WAL";
    // Taken for an operator's change, a checkpoint would make every session read its account again.
    EXPECT_EQ(db.dataVersion(), version);

    srv::SqliteDatabase reader(file.path());
    auto count = reader.query("SELECT count(*) FROM filler");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.i64(0), filler.rows);
}

TEST(Persistence, UnderSteadyWritesTheCommitsKeepTheWalFromGrowing)
{
    // Without a checkpoint run by a commit, these 3,000 commits leave about 6,000 frames (24 MB).
    SQLITE_ONLY();
    TempFile file;
    srv::SqliteDatabase db(file.path());
    FillerTable filler(db);
    const int limit = 400;
    db.checkpointInBackground(limit, limit);   // the background thread is never woken
    filler.write(3000);
    EXPECT_LE(db.walFramesAfterLastCommit(), limit);
    std::error_code ec;
    // The file's 32-byte header, then frames of a page and a 24-byte frame header: at most the
    // mark and the frames of the commit that passed it (a few pages each).
    EXPECT_LT(std::filesystem::file_size(file.path() + "-wal", ec), 32u + (limit + 8) * (4096u + 24u));
}

TEST(Persistence, TheLoadingChainIsAnsweredWhileAnotherProgramWrites)
{
    // The requests that only read take no write lock: an operator command in the middle of its
    // transaction holds none of them up (a request that writes waits for it, at most 5 s).
    TempFile file;
    Harness h(testConfig(), file.path());
    srv::Session& s = h.session();
    h.signUp(s, "sailor1", "Blackbeard");
    std::unique_ptr<srv::Database> other = openTestDatabase(file.path());
    srv::Database::Transaction writing(*other);
    other->query("UPDATE accounts SET gold = gold + 1").run();
    for (int16_t command : {CMD_CARD_LIST, CMD_SHIP_LIST, CMD_NOTICE, CMD_GIFT_CHECK, CMD_GAME_CONSTANTS, CMD_STATUS,
                            CMD_FUEL_TIMER}) {
        Answer a = h.send(s, Req(command));
        EXPECT_FALSE(a.closed()) << wire::commandName(command) << ": " << a.outcome.reason;
    }
    // Nor is a login's read before the hash: it waits only where it writes, after the hash.
    Req login = Req(CMD_LOGIN, 180).param(1).scrambled(0, 20, "sailor1", h.keys).scrambled(20, 20, "secret", h.keys);
    srv::Outcome firstStep = h.server->handle(h.session(), login.header(), login.body());
    EXPECT_FALSE(firstStep.close) << firstStep.reason;
    EXPECT_TRUE(firstStep.pending) << "on to the hash";
}

// The permission bits of a file; -1 when it is missing.
int modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The usual umask, under which a plain create makes files everyone can read.
class UsualUmask {
public:
    UsualUmask() : m_old(::umask(022)) {}
    ~UsualUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST(Persistence, TheDatabaseAndTheLogAreTheServersAlone)
{
    SQLITE_ONLY();
    UsualUmask umask;
    TempFile file;
    std::string log = file.path() + ".log";
    {
        Harness h(testConfig(), file.path());
        h.signUp(h.session(), "sailor1", "Blackbeard");
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(modeOf(file.path() + suffix), 0600) << "database file" << suffix;

        ASSERT_EQ(srv::logToFile(log), "");
        srv::logLine(srv::LogLevel::Error, "a line for the file");
        srv::logToStderr();
        EXPECT_EQ(modeOf(log), 0600);
        std::ifstream in(log);
        std::string line;
        std::getline(in, line);
        EXPECT_NE(line.find("ERROR a line for the file"), std::string::npos) << line;
    }

    // Files made world-readable by an older server lose the rights of others when opened.
    for (const char* suffix : {"", "-wal", "-shm"})
        if (modeOf(file.path() + suffix) >= 0)
            ::chmod((file.path() + suffix).c_str(), 0644);
    ::chmod(log.c_str(), 0644);
    {
        Harness h(testConfig(), file.path());
        EXPECT_EQ(h.login(h.session(), "sailor1", "secret").param(), 1);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            if (modeOf(file.path() + suffix) >= 0) {
                EXPECT_EQ(modeOf(file.path() + suffix), 0600) << "database file" << suffix;
            }
        }
        ASSERT_EQ(srv::logToFile(log), "");
        srv::logToStderr();
        EXPECT_EQ(modeOf(log), 0600);
    }
}

TEST(Persistence, ASaleWithOneForbiddenCardSellsNothing)
{
    // A sale that names one sellable card and one serving card sells nothing at all.
    Harness h;
    srv::Session& s = h.session();
    int64_t id = h.signUp(s, "sailor1", "Blackbeard");
    srv::Card spare = h.addBenchCard(id);
    int64_t serving = srv::inventory::deployed(*h.db, id)[0].cardNo;
    int gold = h.account(id).gold;
    Answer a = h.send(s, Req(CMD_CREW_SELL, 8).param(2).i32(0, static_cast<int32_t>(spare.cardNo)).i32(4, static_cast<int32_t>(serving)));
    EXPECT_TRUE(a.closed());
    EXPECT_TRUE(srv::inventory::ownedCard(*h.db, id, spare.cardNo).has_value());
    EXPECT_EQ(h.account(id).gold, gold);
}

} // namespace
