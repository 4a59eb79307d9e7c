// The league screen entry points of the lobby. The screen itself comes with the league screen
// files; until then the league menu shows the lobby frame without a screen layer.

#include "lobby/MainMenu.hpp"

#include "platform/Log.hpp"

void MainMenu::createLeagueLayer()
{
    nv::log("MainMenu: the league screen is not part of this build");
}

void MainMenu::oilBoxPopup(nv::Node* /*sender*/)
{
    nv::log("MainMenu: the fuel-can popup is not part of this build");
}
