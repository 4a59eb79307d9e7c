// The way back from the battle to the lobby, after the last result screen, when the account
// experience check finds the client out of step, or when the connection went.

#include "battle/GameMain.hpp"
#include "battle/BattleParts.hpp"

#include "app/GameApp.hpp"
#include "lobby/LeagueLayer.hpp"
#include "lobby/MainMenu.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "platform/Director.hpp"
#include "platform/Log.hpp"

namespace {

// What the lobby shows once the battle scene has closed: the resource bar redrawn and, on the
// league screen, the fleet's new damage on its flagship.
void lobbyAfterBattle(MainMenu& lobby)
{
    lobby.reDrawLabelAtlas();
    if (lobby.currentMenu == MainMenu::kMenuLeague)
        if (LeagueLayer* league = lobby.leagueLayer.get())
            league->setFire(league->flagshipSprite.get());
}

} // namespace

void GameMain::returnToLobby()
{
    // Leaving releases this object; it must live to the end of this function.
    nv::RefPtr<GameMain> keep(this);
    GameApp* app = m_pApp;
    battleparts::leaveForLobby(*this);
    // The lobby reloads the repair countdown and the weapons' state.
    request::status(app->outbox());
}

void battleparts::leaveForLobby(GameMain& game)
{
    // Removing the layer below releases this object; it must live to the end of this function.
    nv::RefPtr<GameMain> keep(&game);
    GameApp* app = game.m_pApp;

    app->Sound_Bgm_Start("sound/bgm_main.mp3");

    // Pop the battle scene when it is the top one (it always is while the battle runs); popping
    // anything else would take the lobby away or end the application.
    auto& director = nv::Director::instance();
    nv::Node* scene = game.getParent();
    const auto& stack = director.getSceneStack();
    if (scene && !stack.empty() && stack.back().get() == scene && stack.size() > 1)
        director.popScene();
    else
        nv::log("GameMain: the battle scene is not on top of the scene stack; nothing popped");

    game.hidePopup();
    if (game.getParent())
        game.removeFromParentAndCleanup(true);
    if (app->m_pGameMain == &game)
        app->m_pGameMain = nullptr;
    if (MainMenu* lobby = app->m_pMainMenu.get())
        lobbyAfterBattle(*lobby);
}

