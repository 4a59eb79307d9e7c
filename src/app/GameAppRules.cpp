// Name tables and the small game rules, reached by every screen through the application object.
// The rules themselves live in model/GameRules and the names in the content tables.
#include "app/GameApp.hpp"

#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/GameRules.hpp"
#include "net/views/LobbyView.hpp"
#include "net/views/Screens.hpp"

namespace {

// The lobby's "no menu" number.
constexpr int kNoLobbyMenu = -1;

} // namespace

std::string GameApp::getCardName(int character) const
{
    return GameContent::shared().cardNames.displayName(character);
}

void GameApp::cardNameSetting()
{
    // compareCardName() searches this copy, not the content table, so this must run first; until
    // then all 52 entries are empty strings.
    m_strCardNames = GameContent::shared().cardNames.searchNames();
}

int GameApp::compareCardName(const std::string& name) const
{
    return CardNameTable::findCharacter(m_strCardNames, name);
}

std::string GameApp::getBattleShipName(int type) const
{
    return rules::battleShipName(type);
}

int GameApp::getCost(const CardInfo* card) const
{
    // No card is priced as crewCost(0), so callers may pass null.
    return card ? rules::crewCost(*card) : rules::crewCost(0);
}

int GameApp::checkBuffPoint(const CardInfo* card, const nv::RefArray<CardInfo>& list) const
{
    return card ? rules::buffKind(*card, list) : rules::kBuffNone;
}

int GameApp::getAccountEXP() const
{
    // The need is worked out from the current m_nLevel, so it changes as soon as that field does.
    return rules::accountExpNeed(m_nLevel);
}

int GameApp::getCardGrade(int ability) const
{
    return rules::gradeOfAbility(ability);
}

std::string GameApp::get_GradeStar(int ability) const
{
    return rules::gradeStarPathOfAbility(ability);
}

bool GameApp::strCheck(const std::string& text, int mode) const
{
    return rules::strCheck(text, mode);
}

int GameApp::tutorialMode(int /*unused*/)
{
    // Reloading replaces all the first-visit fields with the stored values, so a flag changed in
    // memory counts here only if SaveFirstFile() ran before.
    LoadFirstFile();
    // Set after the load, or the stored value would win. It changes the field only; the store
    // keeps its value until the next SaveFirstFile().
    m_nFirstOption = 1;
    // Filled by position with plain ints, so two swapped entries would still compile and tie a
    // guide to the wrong menu. The option flag is not passed on.
    const rules::FirstVisitFlags flags{m_nFirstLeague, m_nFirstShip,     m_nFirstCrew, m_nFirstRepair,
                                       m_nFirstTraining, m_nFirstRank, m_nFirstShop};
    return rules::firstVisitGuideDue(currentLobbyMenu(), flags) ? 1 : 0;
}

std::string GameApp::trim_left(const std::string& s) const
{
    return rules::trimLeft(s);
}

std::string GameApp::trim_right(const std::string& s) const
{
    return rules::trimRight(s);
}

// The guide rule asks the lobby which menu is current.
int GameApp::currentLobbyMenu() const
{
    const LobbyView* lobby = m_pScreens->lobby();
    return lobby ? lobby->currentMenu() : kNoLobbyMenu;
}
