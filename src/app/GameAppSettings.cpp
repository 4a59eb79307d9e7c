// Local settings and the saved login: three groups of keys in the engine's settings store,
// mirrored by GameApp's fields. A load reads every key of its group with its default; a save
// writes every key in a fixed order and flushes once.

#include "app/GameApp.hpp"

#include "app/PasswordVault.hpp"
#include "platform/SettingsStore.hpp"

void GameApp::LoadConfigFile()
{
    auto& store = nv::SettingsStore::instance();
    m_nMusic = store.getIntegerForKey("music", 1);
    m_nSound = store.getIntegerForKey("sound", 1);
    m_nBossInfo = store.getIntegerForKey("bossinfo", 1);
    m_nTobulInfo = store.getIntegerForKey("tobulinfo", 1);
    m_nSkipInfo = store.getIntegerForKey("skipinfo", 1);
}

void GameApp::SaveConfigFile()
{
    auto& store = nv::SettingsStore::instance();
    store.setIntegerForKey("music", m_nMusic);
    store.setIntegerForKey("sound", m_nSound);
    store.setIntegerForKey("bossinfo", m_nBossInfo);
    store.setIntegerForKey("tobulinfo", m_nTobulInfo);
    store.setIntegerForKey("skipinfo", m_nSkipInfo);
    store.flush();
}

void GameApp::LoadFirstFile()
{
    auto& store = nv::SettingsStore::instance();
    m_nFirstLeague = store.getIntegerForKey("league", 0);
    m_nFirstShip = store.getIntegerForKey("ship", 0);
    m_nFirstCrew = store.getIntegerForKey("crew", 0);
    m_nFirstRepair = store.getIntegerForKey("repair", 0);
    m_nFirstTraining = store.getIntegerForKey("training", 0);
    m_nFirstRank = store.getIntegerForKey("rank", 0);
    m_nFirstOption = store.getIntegerForKey("option", 1);
    m_nFirstShop = store.getIntegerForKey("shop", 0);
}

void GameApp::SaveFirstFile()
{
    auto& store = nv::SettingsStore::instance();
    store.setIntegerForKey("league", m_nFirstLeague);
    store.setIntegerForKey("ship", m_nFirstShip);
    store.setIntegerForKey("crew", m_nFirstCrew);
    store.setIntegerForKey("repair", m_nFirstRepair);
    store.setIntegerForKey("training", m_nFirstTraining);
    store.setIntegerForKey("rank", m_nFirstRank);
    store.setIntegerForKey("option", m_nFirstOption);
    store.setIntegerForKey("shop", m_nFirstShop);
    store.flush();
}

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
