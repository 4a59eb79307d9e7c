// The network-error popup while a battle exists (shown by the battle view on the scene's own
// popup helper, above the battle and its result screens): its button, or the back key, closes
// it and reconnects.

#include "app/GameApp.hpp"

#include "battle/GameMain.hpp"
#include "battle/BattleParts.hpp"
#include "net/HVNetworkBrg.hpp"
#include "ui/GenericP.hpp"

void GameMain::keyBackClicked()
{
    if (m_pPopup)
        m_pPopup->answerBack();
}

void GameMain::networkErrorCallBack(nv::MenuItem* /*sender*/)
{
    nv::RefPtr<GameMain> keep(this);
    GameApp* app = m_pApp;
    // Closed first: a reconnection that fails at once shows a fresh popup, which must stay.
    if (m_pPopup)
        m_pPopup->hideGeneric();
    // A new connection cannot carry on this battle's settlement: the server knows the battle
    // only up to what it answered, and opens a box left waiting at the next login. So the
    // battle ends here; the reconnection's login reloads the account and the lobby chain ends
    // on the main screen (or, should the retry fail, the lobby shows the next error popup).
    if (app)
        battleparts::leaveForLobby(*this);
    if (app && app->m_pNetwork)
        app->m_pNetwork->connect();
}
