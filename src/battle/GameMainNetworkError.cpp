// The network-error popup while a battle exists: shown on the battle scene's own popup helper,
// above the battle and its result screens; its button closes it and reconnects.

#include "app/GameApp.hpp"

#include "battle/GameMain.hpp"
#include "net/HVNetworkBrg.hpp"
#include "ui/GenericP.hpp"

void showBattleNetworkError(GameMain& battle)
{
    if (!battle.m_pPopup)
        return;
    nv::WeakRef<GameMain> scene(&battle);
    battle.m_pPopup->genericPopup("네트워크 에러", "네트워크 상태를 확인해 주세요.",
                                  [scene](nv::MenuItem* sender) {
                                      if (GameMain* b = scene.get())
                                          b->networkErrorCallBack(sender);
                                  },
                                  {}, 1);
}

void GameMain::networkErrorCallBack(nv::MenuItem* /*sender*/)
{
    // Closed first: a reconnection that fails at once shows a fresh popup, which must stay.
    if (m_pPopup)
        m_pPopup->hideGeneric();
    if (m_pApp && m_pApp->m_pNetwork)
        m_pApp->m_pNetwork->connect();
}
