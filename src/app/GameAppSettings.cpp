// Local settings and the saved login: three groups of keys in the engine's settings store,
// mirrored by GameApp's fields. A load reads every key of its group with its default; a save
// writes every key in a fixed order and flushes once.

#include "app/GameApp.hpp"

#include "app/PasswordVault.hpp"
#include "platform/SettingsStore.hpp"

#include <span>

namespace {

// An integer setting: its key, the field that mirrors it, its value while the store has none.
struct IntSetting {
    const char* key;
    int GameApp::*field;
    int fallback;
};

// One list per group serves both the load and the save, so the two cannot drift apart.
constexpr IntSetting kConfigSettings[] = {
    {"music", &GameApp::m_nMusic, 1},         {"sound", &GameApp::m_nSound, 1},
    {"bossinfo", &GameApp::m_nBossInfo, 1},   {"tobulinfo", &GameApp::m_nTobulInfo, 1},
    {"skipinfo", &GameApp::m_nSkipInfo, 1},
};

constexpr IntSetting kFirstSettings[] = {
    {"league", &GameApp::m_nFirstLeague, 0},     {"ship", &GameApp::m_nFirstShip, 0},
    {"crew", &GameApp::m_nFirstCrew, 0},         {"repair", &GameApp::m_nFirstRepair, 0},
    {"training", &GameApp::m_nFirstTraining, 0}, {"rank", &GameApp::m_nFirstRank, 0},
    {"option", &GameApp::m_nFirstOption, 1},     {"shop", &GameApp::m_nFirstShop, 0},
};

void load(GameApp& app, std::span<const IntSetting> settings)
{
    auto& store = nv::SettingsStore::instance();
    for (const IntSetting& s : settings)
        app.*s.field = store.getIntegerForKey(s.key, s.fallback);
}

void save(const GameApp& app, std::span<const IntSetting> settings)
{
    auto& store = nv::SettingsStore::instance();
    for (const IntSetting& s : settings)
        store.setIntegerForKey(s.key, app.*s.field);
    store.flush();
}

} // namespace

void GameApp::LoadConfigFile() { load(*this, kConfigSettings); }
void GameApp::SaveConfigFile() { save(*this, kConfigSettings); }
void GameApp::LoadFirstFile() { load(*this, kFirstSettings); }
void GameApp::SaveFirstFile() { save(*this, kFirstSettings); }

void GameApp::loadIdPass()
{
    auto& store = nv::SettingsStore::instance();
    m_nSaveId = store.getIntegerForKey("saveId", 0);
    m_strSavedId = store.getStringForKey("id", "");
    m_nSavePass = store.getIntegerForKey("savePass", 0);
    // An older plain value reads as the password itself; the next save protects it.
    m_strSavedPass = PasswordVault().reveal(store.getStringForKey("pass", ""));
}

void GameApp::saveIdPass()
{
    auto& store = nv::SettingsStore::instance();
    // The id and the password are kept whatever the switches say; the switches only decide
    // whether the login form shows them.
    store.setIntegerForKey("saveId", m_nSaveId);
    store.setStringForKey("id", m_strSavedId);
    store.setIntegerForKey("savePass", m_nSavePass);
    store.setStringForKey("pass", PasswordVault().protect(m_strSavedPass));
    store.flush();
}
