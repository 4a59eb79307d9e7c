// The network-error popup while a battle scene exists. The battle scene shows it on its own popup
// helper once it has one; before that the lobby below it shows it.

#include "app/GameApp.hpp"

#include "lobby/MainMenu.hpp"
#include "ui/GenericP.hpp"

void showBattleNetworkError(GameMain& /*battle*/)
{
    GameApp* app = GameApp::shared();
    MainMenu* lobby = app ? app->m_pMainMenu : nullptr;
    if (!lobby || !lobby->popup)
        return;
    lobby->popup->genericPopup("네트워크 에러", "네트워크 상태를 확인해 주세요.",
                               [lobby](nv::MenuItem* sender) { lobby->networkErrorCallBack(sender); }, {}, 1);
}
