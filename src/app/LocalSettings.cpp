// Local settings and the saved login: three groups of keys in the engine's settings store,
// mirrored by the session's fields. A load reads every key of its group with its default; a save
// writes every key in a fixed order and flushes once.

#include "app/LocalSettings.hpp"

#include "app/SessionData.hpp"

#include "app/PasswordVault.hpp"
#include "platform/SettingsStore.hpp"

#include <span>

namespace {

// An integer setting: its key, the field that mirrors it, its value while the store has none.
struct IntSetting {
    const char* key;
    int SessionData::*field;
    int fallback;
};

// One list per group serves both the load and the save, so the two cannot drift apart.
constexpr IntSetting kConfigSettings[] = {
    {"music", &SessionData::m_nMusic, 1},         {"sound", &SessionData::m_nSound, 1},
    {"bossinfo", &SessionData::m_nBossInfo, 1},   {"tobulinfo", &SessionData::m_nTobulInfo, 1},
    {"skipinfo", &SessionData::m_nSkipInfo, 1},
};

constexpr IntSetting kFirstSettings[] = {
    {"league", &SessionData::m_nFirstLeague, 0},     {"ship", &SessionData::m_nFirstShip, 0},
    {"crew", &SessionData::m_nFirstCrew, 0},         {"repair", &SessionData::m_nFirstRepair, 0},
    {"training", &SessionData::m_nFirstTraining, 0}, {"rank", &SessionData::m_nFirstRank, 0},
    {"option", &SessionData::m_nFirstOption, 1},     {"shop", &SessionData::m_nFirstShop, 0},
};

void load(SessionData& app, std::span<const IntSetting> settings)
{
    auto& store = nv::SettingsStore::instance();
    for (const IntSetting& s : settings)
        app.*s.field = store.getIntegerForKey(s.key, s.fallback);
}

void save(const SessionData& app, std::span<const IntSetting> settings)
{
    auto& store = nv::SettingsStore::instance();
    for (const IntSetting& s : settings)
        store.setIntegerForKey(s.key, app.*s.field);
    store.flush();
}

} // namespace

namespace settings {

void loadConfig(SessionData& app) { load(app, kConfigSettings); }
void saveConfig(const SessionData& app) { save(app, kConfigSettings); }
void loadFirstVisits(SessionData& app) { load(app, kFirstSettings); }
void saveFirstVisits(const SessionData& app) { save(app, kFirstSettings); }

void loadLogin(SessionData& app)
{
    auto& store = nv::SettingsStore::instance();
    app.m_nSaveId = store.getIntegerForKey("saveId", 0);
    app.m_strSavedId = store.getStringForKey("id", "");
    app.m_nSavePass = store.getIntegerForKey("savePass", 0);
    // An older plain value reads as the password itself; the next save protects it.
    app.m_strSavedPass = PasswordVault().reveal(store.getStringForKey("pass", ""));
}

void saveLogin(const SessionData& app)
{
    auto& store = nv::SettingsStore::instance();
    // The id and the password are kept whatever the switches say; the switches only decide
    // whether the login form shows them.
    store.setIntegerForKey("saveId", app.m_nSaveId);
    store.setStringForKey("id", app.m_strSavedId);
    store.setIntegerForKey("savePass", app.m_nSavePass);
    store.setStringForKey("pass", PasswordVault().protect(app.m_strSavedPass));
    store.flush();
}

} // namespace settings
