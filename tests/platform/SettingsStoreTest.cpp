/*
 * Runs the settings store against real SQLite files in a scratch folder. The fixture points the
 * data folder there and captures log lines, and dropping and recreating the store's single
 * instance stands in for an app restart. Most cases set values, flush, reopen and check what comes
 * back. Others tamper with the file, its folder or its permissions first, or kill a writing
 * process partway. Because the instance and the data folder are shared by the whole process, the
 * old instance has to be destroyed before a new folder or file can take effect.
 */
#include "platform/Log.hpp"
#include "platform/Paths.hpp"
#include "platform/SettingsStore.hpp"

#include "ScratchDir.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <chrono>
#include <climits>
#include <filesystem>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old folder is saved before it is replaced, and any instance left by an earlier test
        // is dropped, so the next call to instance() opens its file in the scratch folder.
        m_previousData = nv::Paths::dataDir();
        nv::SettingsStore::destroyInstance();
        nv::Paths::setDataDir(data.path());
        m_previousSink = nv::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override
    {
        // The store goes first, while the scratch folder and the capturing sink are still in
        // place. The sink holds a pointer to this fixture, so it has to be replaced before the
        // fixture is destroyed.
        nv::SettingsStore::destroyInstance();
        nv::setLogSink(m_previousSink);
        nv::Paths::setDataDir(m_previousData);
    }

    static nv::SettingsStore& reopen()
    {
        // Nothing is flushed here: values set since the last flush are lost, which the tests on
        // unflushed writes rely on.
        nv::SettingsStore::destroyInstance();
        return nv::SettingsStore::instance();
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(data.file(name)); }

    // Builds a settings.db through SQLite directly, bypassing the store, so a test can give it a
    // valid database with the wrong contents. A failed assertion leaves only this helper, not the
    // calling test.
    void writeDatabase(const char* sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(data.file("settings.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    fixture::ScratchDir data;
    std::vector<std::string> logLines;

private:
    std::string m_previousData;
    nv::LogSink m_previousSink;
};

TEST_F(SettingsStoreTest, FlushedValuesSurviveAReopen)
{
    auto& store = nv::SettingsStore::instance();
    EXPECT_EQ(store.filePath(), data.file("settings.db"));
    store.setIntegerForKey("music", 0);
    store.setIntegerForKey("big", INT_MAX);
    store.setIntegerForKey("small", INT_MIN);
    store.setStringForKey("id", "선장123");
    store.setStringForKey("empty", "");
    EXPECT_TRUE(store.flush());

    auto& again = reopen();
    // The default differs from the stored 0, so a lost value would show up as 1.
    EXPECT_EQ(again.getIntegerForKey("music", 1), 0);
    EXPECT_EQ(again.getIntegerForKey("big"), INT_MAX);
    EXPECT_EQ(again.getIntegerForKey("small"), INT_MIN);
    EXPECT_EQ(again.getStringForKey("id"), "선장123");
    EXPECT_EQ(again.getStringForKey("empty", "fallback"), "");   // stored empty is not absent
    EXPECT_EQ(again.getIntegerForKey("never", 7), 7);
    EXPECT_EQ(again.getStringForKey("never", "x"), "x");
}

TEST_F(SettingsStoreTest, UnflushedWritesAreReadableButNotPersisted)
{
    auto& store = nv::SettingsStore::instance();
    store.setIntegerForKey("kept", 5);
    ASSERT_TRUE(store.flush());
    store.setIntegerForKey("kept", 6);
    store.setStringForKey("lost", "pending");
    EXPECT_EQ(store.getIntegerForKey("kept"), 6);
    EXPECT_EQ(store.getStringForKey("lost"), "pending");

    auto& again = reopen();
    EXPECT_EQ(again.getIntegerForKey("kept"), 5);
    EXPECT_EQ(again.getStringForKey("lost", "default"), "default");
}

// SQLite's file change counter (bytes 24 to 27 of the file) moves with every write transaction.
TEST_F(SettingsStoreTest, ASaveOfUnchangedValuesLeavesTheFileAlone)
{
    auto& store = nv::SettingsStore::instance();
    store.setIntegerForKey("league", 1);
    store.setStringForKey("id", "captain");
    ASSERT_TRUE(store.flush());
    // Takes the four counter bytes raw and compares them only for equality, so their byte order
    // does not matter. The file must already exist with its header, hence the asserted flush
    // before the first call.
    const auto changeCounter = [&] { return data.read("settings.db").substr(24, 4); };
    const std::string written = changeCounter();

    store.setIntegerForKey("league", 1);
    store.setStringForKey("id", "captain");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(changeCounter(), written);

    // Set back to what the file holds before a flush: nothing is left to write.
    store.setIntegerForKey("league", 2);
    store.setIntegerForKey("league", 1);
    EXPECT_EQ(store.getIntegerForKey("league"), 1);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(changeCounter(), written);

    // The same number as text is another value, and a changed one is written as before.
    store.setStringForKey("league", "1");
    store.setStringForKey("id", "other");
    EXPECT_TRUE(store.flush());
    EXPECT_NE(changeCounter(), written);
    EXPECT_EQ(reopen().getStringForKey("id"), "other");
}

TEST_F(SettingsStoreTest, KeysAndValuesAreStoredLiterally)
{
    // Pasted into an SQL string, the quote would end the literal and the rest would run as a
    // statement. It serves as both key and value, so both paths are covered.
    const std::string nasty = "x'); DROP TABLE settings; --";
    auto& store = nv::SettingsStore::instance();
    store.setStringForKey(nasty, nasty);
    // The explicit length of 10 (3 + 1 + 6) keeps the text after the NUL; without it the string
    // would stop at "nul".
    store.setStringForKey("quote\"d", std::string("nul\0inside", 10));
    store.setStringForKey("numeric text", "42");
    store.setIntegerForKey("number", -17);
    ASSERT_TRUE(store.flush());

    auto& again = reopen();
    EXPECT_EQ(again.getStringForKey(nasty), nasty);
    EXPECT_EQ(again.getStringForKey("quote\"d"), std::string("nul\0inside", 10));
    // Kinds convert where the meaning is plain, else the default is answered.
    EXPECT_EQ(again.getIntegerForKey("numeric text"), 42);
    EXPECT_EQ(again.getStringForKey("number"), "-17");
    EXPECT_EQ(again.getIntegerForKey(nasty, 3), 3);
}

TEST_F(SettingsStoreTest, AReplacedValueLeavesNoTraceInTheFile)
{
    auto& store = nv::SettingsStore::instance();
    store.setStringForKey("pass", "plain-old-secret");
    ASSERT_TRUE(store.flush());
    store.setStringForKey("other", std::string(300, 'o'));
    ASSERT_TRUE(store.flush());
    store.setStringForKey("pass", "nv1:" + std::string(60, 'Q'));
    ASSERT_TRUE(store.flush());
    nv::SettingsStore::destroyInstance();
    // Searches the raw bytes, not the rows, because SQLite can leave old content in the free space
    // of a page after a row is replaced.
    EXPECT_EQ(data.read("settings.db").find("plain-old-secret"), std::string::npos);
    // A leftover rollback journal would hold the earlier page contents, old value included.
    EXPECT_FALSE(exists("settings.db-journal"));
}

// Each kind of damage: the store starts from defaults, sets the file aside and works afterwards.
TEST_F(SettingsStoreTest, ADamagedFileYieldsDefaultsAndIsSetAside)
{
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const std::vector<Case> cases = {
        {"text", [&] { data.write("settings.db", std::string("this is not a database at all\n")); }},
        {"random bytes", [&] { data.write("settings.db", std::vector<unsigned char>(8192, 0x5A)); }},
        {"another database", [&] { writeDatabase("CREATE TABLE scores (name TEXT, points INTEGER)"); }},
        {"wrong layout", [&] { writeDatabase("CREATE TABLE settings (a, b, c); INSERT INTO settings VALUES (1, 2, 3)"); }},
        {"corrupt pages",
         [&] {
             auto& store = nv::SettingsStore::instance();
             // 300 values of 100 characters come to 30,000 bytes, enough to pass the three pages
             // of 4096 checked below.
             for (int i = 0; i < 300; ++i)
                 store.setStringForKey("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
             ASSERT_TRUE(store.flush());
             nv::SettingsStore::destroyInstance();
             std::string bytes = data.read("settings.db");
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // Bytes 4096 to 12287 are overwritten and the first 4096 stay intact, so the file
             // still begins with a valid SQLite header and the damage lies deeper in.
             for (std::size_t i = 4096; i < 3 * 4096; ++i)
                 bytes[i] = static_cast<char>(0xFF);
             data.write("settings.db", bytes);
         }},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The instance is closed before its file is removed, and the previous case's set-aside
        // copy goes too, so the later check can only find a copy made in this case.
        nv::SettingsStore::destroyInstance();
        std::filesystem::remove(data.file("settings.db"));
        std::filesystem::remove(data.file("settings.db.damaged"));
        c.damage();
        const std::string damagedBytes = data.read("settings.db");
        // Drops lines logged while the damage was being prepared, so the check below sees only
        // what opening the damaged file logs.
        logLines.clear();

        auto& store = nv::SettingsStore::instance();
        EXPECT_EQ(store.getIntegerForKey("music", 1), 1);
        // The corrupt pages case did store "key1", so this also shows that no values are salvaged
        // from a damaged file.
        EXPECT_EQ(store.getStringForKey("key1", "none"), "none");
        ASSERT_TRUE(exists("settings.db.damaged"));
        EXPECT_EQ(data.read("settings.db.damaged"), damagedBytes);   // kept as it was, for inspection
        EXPECT_FALSE(logLines.empty());

        store.setIntegerForKey("music", 0);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(reopen().getIntegerForKey("music", 1), 0);
        EXPECT_FALSE(exists("settings.db-journal"));
    }
}

TEST_F(SettingsStoreTest, AnUnusableFolderStillAnswersValuesForTheRun)
{
    // The data "folder" is a plain file: nothing can be created under it.
    data.write("blocker", std::string("x"));
    nv::Paths::setDataDir(data.file("blocker"));
    auto& store = reopen();
    EXPECT_EQ(store.getIntegerForKey("music", 1), 1);
    store.setIntegerForKey("music", 0);
    EXPECT_EQ(store.getIntegerForKey("music", 1), 0);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.getIntegerForKey("music", 1), 0);   // still pending, still readable
}

// A process killed at any moment of its flushes leaves one whole generation of values behind.
TEST_F(SettingsStoreTest, AKillDuringFlushesLeavesOldOrNewValuesNeverAMix)
{
    constexpr int kKeys = 20;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // SQLite connections must not be carried across a fork, so the parent closes its own first
        // and the child opens a fresh one.
        nv::SettingsStore::destroyInstance();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            nv::setLogSink([](const std::string&) {});
            auto& store = nv::SettingsStore::instance();
            // The loop has no exit: the child ends only by the kill and never returns into the
            // test runner.
            for (int gen = 1;; ++gen) {
                for (int k = 0; k < kKeys; ++k)
                    store.setIntegerForKey("k" + std::to_string(k), gen);
                // The length changes with each generation, from 501 up to 3499 and then back to
                // 500, so the flushes do not keep rewriting a row of the same size.
                store.setStringForKey("tail", std::string(static_cast<std::size_t>(500 + gen % 3000), 'z'));
                store.flush();
            }
        }
        // The waits are 30, 67, 104 and 141 ms, so the kill lands at different points of the flush
        // loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 37 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        auto& store = reopen();
        std::set<int> generations;
        // Missing keys read as 0, so a kill before the first flush still gives one generation,
        // {0}. A torn save, say some keys at 7 and others at 8, would give two.
        for (int k = 0; k < kKeys; ++k)
            generations.insert(store.getIntegerForKey("k" + std::to_string(k), 0));
        EXPECT_EQ(generations.size(), 1u);
        EXPECT_FALSE(exists("settings.db.damaged"));
    }
}

// The file holds the login id and the protected password: it and the data folder are the
// player's alone whatever the umask, and an older file that others could read loses those rights.
TEST_F(SettingsStoreTest, TheFileAndTheDataFolderAreOwnerOnlyUnderAPermissiveUmask)
{
    auto mode = [](const std::string& path) {
        return static_cast<unsigned>(std::filesystem::status(path).permissions() & std::filesystem::perms::mask);
    };
    // With nothing masked, the modes checked below come from what the store itself asks for. The
    // umask belongs to the whole process, so the old one is put back at the end.
    const mode_t previous = ::umask(0);
    nv::SettingsStore::destroyInstance();
    const std::string folder = data.file("fresh/novaren");
    nv::Paths::setDataDir(folder);
    nv::SettingsStore::instance().setIntegerForKey("music", 1);
    nv::SettingsStore::instance().flush();
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(folder + "/settings.db"), 0600u);

    nv::SettingsStore::destroyInstance();
    // Loosens the file while no store has it open. The check that follows has no flush in between,
    // so reopening alone must bring it back to 0600.
    std::filesystem::permissions(folder + "/settings.db", std::filesystem::perms(0644));
    EXPECT_EQ(reopen().getIntegerForKey("music"), 1);
    EXPECT_EQ(mode(folder + "/settings.db"), 0600u);
    ::umask(previous);
}

} // namespace
