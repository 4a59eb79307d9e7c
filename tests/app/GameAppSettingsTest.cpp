// Local settings groups and the saved login of GameApp, against the real settings store.

#include "app/GameApp.hpp"
#include "app/PasswordVault.hpp"
#include "platform/SettingsStore.hpp"

#include "support/EngineTest.hpp"

#include <fstream>
#include <iterator>
#include <string>

namespace {

class GameAppSettingsTest : public EngineTest {
protected:
    // Built at the first call rather than in SetUp, so a test can fill the store and restart it
    // before the app exists. The fixture keeps only a plain pointer to the object that makeApp
    // returns by reference.
    GameApp& game() { return m_game ? *m_game : *(m_game = &makeApp<GameApp>()); }
    static nv::SettingsStore& store() { return nv::SettingsStore::instance(); }
    // What the next run sees: the store closed and opened again from its file.
    static void restart() { nv::SettingsStore::destroyInstance(); }
    // Reads the file itself, not the store's values, so it shows only what has been written out.
    // Going through instance() also reopens the store when restart() has just closed it.
    std::string storeFileBytes() const
    {
        std::ifstream in(nv::SettingsStore::instance().filePath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    GameApp* m_game = nullptr;
};

TEST_F(GameAppSettingsTest, FirstStartGivesTheDefaultsOfAllThreeGroups)
{
    GameApp& a = game();
    // Values the loads must replace, so a load that skips a key shows.
    a.m_nMusic = a.m_nSound = a.m_nBossInfo = a.m_nTobulInfo = a.m_nSkipInfo = 7;
    a.m_nFirstLeague = a.m_nFirstShip = a.m_nFirstCrew = a.m_nFirstRepair = 7;
    a.m_nFirstTraining = a.m_nFirstRank = a.m_nFirstShop = a.m_nFirstOption = 7;
    a.m_nSaveId = a.m_nSavePass = 7;
    a.m_strSavedId = a.m_strSavedPass = "x";

    a.LoadConfigFile();
    a.LoadFirstFile();
    a.loadIdPass();

    // The opening story is shown, music and effects are on.
    EXPECT_EQ(a.m_nSkipInfo, 1);
    EXPECT_EQ(a.m_nMusic, 1);
    EXPECT_EQ(a.m_nSound, 1);
    EXPECT_EQ(a.m_nBossInfo, 1);
    EXPECT_EQ(a.m_nTobulInfo, 1);
    // No guide seen except the option screen's.
    for (int flag : {a.m_nFirstLeague, a.m_nFirstShip, a.m_nFirstCrew, a.m_nFirstRepair, a.m_nFirstTraining,
                     a.m_nFirstRank, a.m_nFirstShop})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(a.m_nFirstOption, 1);
    // An empty login form.
    EXPECT_EQ(a.m_nSaveId, 0);
    EXPECT_EQ(a.m_nSavePass, 0);
    EXPECT_EQ(a.m_strSavedId, "");
    EXPECT_EQ(a.m_strSavedPass, "");
}

TEST_F(GameAppSettingsTest, EachGroupIsStoredUnderItsKeysAndSurvivesARestart)
{
    GameApp& a = game();
    // Boss and tobul info get 2 and 3, which differ from their default 1 and from each other, so a
    // missing or swapped key shows. The option flag below is saved as 0 for the same reason: its
    // default is 1.
    a.m_nMusic = 0;
    a.m_nSound = 0;
    a.m_nBossInfo = 2;
    a.m_nTobulInfo = 3;
    a.m_nSkipInfo = 0;
    a.SaveConfigFile();

    a.m_nFirstLeague = 1;
    a.m_nFirstShip = 0;
    a.m_nFirstCrew = 1;
    a.m_nFirstRepair = 0;
    a.m_nFirstTraining = 1;
    a.m_nFirstRank = 0;
    a.m_nFirstOption = 0;
    a.m_nFirstShop = 1;
    a.SaveFirstFile();
    restart();

    // The keys are the store's contract with earlier versions.
    const struct {
        const char* key;
        int value;
    } expected[] = {
        {"music", 0}, {"sound", 0}, {"bossinfo", 2}, {"tobulinfo", 3}, {"skipinfo", 0},
        {"league", 1}, {"ship", 0}, {"crew", 1}, {"repair", 0}, {"training", 1}, {"rank", 0},
        {"option", 0}, {"shop", 1},
    };
    // The fallback -99 is a value no row expects, so a key that was never written fails here
    // instead of passing as 0.
    for (const auto& e : expected)
        EXPECT_EQ(store().getIntegerForKey(e.key, -99), e.value) << e.key;

    // 9 was never saved, so these four fields can match below only if the two loads really wrote
    // them.
    a.m_nMusic = a.m_nSkipInfo = a.m_nFirstLeague = a.m_nFirstOption = 9;
    a.LoadConfigFile();
    a.LoadFirstFile();
    EXPECT_EQ(a.m_nMusic, 0);
    EXPECT_EQ(a.m_nSound, 0);
    EXPECT_EQ(a.m_nBossInfo, 2);
    EXPECT_EQ(a.m_nTobulInfo, 3);
    EXPECT_EQ(a.m_nSkipInfo, 0);
    EXPECT_EQ(a.m_nFirstLeague, 1);
    EXPECT_EQ(a.m_nFirstCrew, 1);
    EXPECT_EQ(a.m_nFirstOption, 0);
    EXPECT_EQ(a.m_nFirstShop, 1);
}

TEST_F(GameAppSettingsTest, TheSavedPasswordNeverReachesTheStoreInTheClear)
{
    GameApp& a = game();
    a.m_nSaveId = a.m_nSavePass = 1;
    a.m_strSavedId = "captain7";
    a.m_strSavedPass = "pw1234";
    a.saveIdPass();

    // The absence of the password would also hold for an empty file. Finding the plain id in the
    // same bytes proves that saveIdPass had already written the login out, without a flush from
    // the test.
    EXPECT_EQ(storeFileBytes().find("pw1234"), std::string::npos);
    EXPECT_NE(storeFileBytes().find("captain7"), std::string::npos);
    EXPECT_TRUE(PasswordVault::isProtected(store().getStringForKey("pass")));
    for (const auto& line : logLines())
        EXPECT_EQ(line.find("pw1234"), std::string::npos) << line;

    restart();
    // Emptied so that the texts checked below can come only from the reopened store and the
    // vault's key.
    a.m_strSavedId = a.m_strSavedPass = "";
    a.loadIdPass();
    EXPECT_EQ(a.m_nSaveId, 1);
    EXPECT_EQ(a.m_nSavePass, 1);
    EXPECT_EQ(a.m_strSavedId, "captain7");
    EXPECT_EQ(a.m_strSavedPass, "pw1234");
}

TEST_F(GameAppSettingsTest, WithTheSaveBoxOffTheLoginIsStillStored)
{
    GameApp& a = game();
    a.m_nSaveId = a.m_nSavePass = 0;
    a.m_strSavedId = "captain7";
    a.m_strSavedPass = "pw1234";
    a.saveIdPass();
    restart();
    // A load puts empty texts in the fields when nothing is stored, as the first-start test
    // checks. The login coming back here therefore means it was written although both flags were
    // 0.
    a.loadIdPass();
    EXPECT_EQ(a.m_nSaveId, 0);   // the form stays empty
    EXPECT_EQ(a.m_strSavedId, "captain7");
    EXPECT_EQ(a.m_strSavedPass, "pw1234");
}

TEST_F(GameAppSettingsTest, APlainPasswordOfAnEarlierVersionIsReadAndProtectedAtTheNextSave)
{
    // Written straight to the keys, bypassing saveIdPass, because that would protect the password
    // and there would be no plain value left to read.
    store().setIntegerForKey("saveId", 1);
    store().setStringForKey("id", "oldcap");
    store().setIntegerForKey("savePass", 1);
    store().setStringForKey("pass", "oldpw99");
    ASSERT_TRUE(store().flush());
    restart();

    // The app is first built here, after the plain login is on disk, so it meets the store as an
    // updated installation would at its first run.
    GameApp& a = game();
    a.loadIdPass();
    EXPECT_EQ(a.m_nSaveId, 1);
    EXPECT_EQ(a.m_strSavedId, "oldcap");
    EXPECT_EQ(a.m_strSavedPass, "oldpw99");

    a.saveIdPass();
    EXPECT_TRUE(PasswordVault::isProtected(store().getStringForKey("pass")));
    restart();
    // Searches the whole file and not just the value under the key, so an old copy of the plain
    // password left elsewhere in it would fail too.
    EXPECT_EQ(storeFileBytes().find("oldpw99"), std::string::npos);
    a.m_strSavedPass.clear();
    a.loadIdPass();
    EXPECT_EQ(a.m_strSavedPass, "oldpw99");
}

TEST_F(GameAppSettingsTest, APasswordThatCannotBeDecryptedLeavesTheFieldEmpty)
{
    GameApp& a = game();
    a.m_strSavedPass = "pw1234";
    a.saveIdPass();
    restart();
    std::filesystem::remove(dataDir() / "pass.key");   // another installation's store
    // The field still holds "pw1234" at this point, so the empty result shows that the load clears
    // it when the stored text cannot be revealed, rather than leaving the old value in place.
    a.loadIdPass();
    EXPECT_EQ(a.m_strSavedPass, "");
}

} // namespace
