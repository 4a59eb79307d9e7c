#pragma once
// Small pieces the response handler families share.

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "ui/GenericP.hpp"

#include <string>

namespace handlers {

// A short message on the lobby's popup layer; nothing while no lobby is up.
inline void toast(GameApp& app, const std::string& text)
{
    if (app.m_pMainMenu && app.m_pMainMenu->popup)
        app.m_pMainMenu->popup->showToast(text);
}

// The lobby's counters show the account values again, if a lobby is up.
inline void redrawLobby(GameApp& app)
{
    if (MainMenu* lobby = app.m_pMainMenu)
        lobby->reDrawLabelAtlas();
}

} // namespace handlers
