// The part of the ship record that reads the application's battle constants. Kept apart so the
// record itself does not need the application object.
#include "model/BattleShipInfo.hpp"

#include "app/GameApp.hpp"

int BattleShipInfo::getMaxHp() const
{
    const GameApp* app = GameApp::shared();
    return getMaxHp(app ? app->m_fBattleConst[2] : kDefaultHpRate);
}
