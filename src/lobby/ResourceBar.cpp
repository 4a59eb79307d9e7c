// The resource bar: values from the session with their display caps, the experience bar, the
// crew cost, the repair countdown label and the fleet's damage label.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "lobby/RepairLayer.hpp"
#include "model/CardInfo.hpp"
#include "platform/Actions.hpp"
#include "rules/Economy.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

std::string pair(int a, int b)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", a, b);
    return text;
}

void set(const nv::WeakRef<nv::LabelAtlas>& label, const std::string& text)
{
    if (auto* l = label.get())
        l->setString(text);
}

} // namespace

void MainMenu::reDrawLabelAtlas()
{
    if (!app)
        return;
    // 1. The crew cost follows the formation.
    app->m_nCrewCost = getMyCrewCost();

    // 2. The values as they are.
    const int cards = app->m_pCardList ? static_cast<int>(app->m_pCardList->count()) : 0;
    set(levelLabel, std::to_string(app->m_nLevel));
    set(fuelCanLabel, std::to_string(app->m_nFuelCan));
    set(vipLevelLabel, std::to_string(app->m_nVipLevel));
    set(fuelLabel, pair(app->m_nFuel, app->m_nFuelMax));
    set(crewCountLabel, pair(cards, app->m_nCrewMax));
    set(costLabel, pair(app->m_nCrewCost, app->m_nCrewCostMax));
    set(goldLabel, std::to_string(app->m_nGold));
    set(mineralLabel, std::to_string(app->m_nMineral));

    // 3. The caps of the display (the values themselves are left alone).
    if (app->m_nLevel >= rules::kMaxAccountLevel)
        set(levelLabel, std::to_string(rules::kMaxAccountLevel));
    if (app->m_nVipLevel > 5)
        set(vipLevelLabel, "6");
    if (app->m_nFuel >= app->m_nFuelMax)
        set(fuelLabel, pair(app->m_nFuelMax, app->m_nFuelMax));
    if (app->m_nGold > 99999998)
        set(goldLabel, "99999999");
    if (app->m_nMineral > 99999998)
        set(mineralLabel, "99999999");
    if (app->m_nFuelCan > 99)
        set(fuelCanLabel, "99");

    // 4.
    drawExpBar();
}

void MainMenu::drawExpBar()
{
    nv::Sprite* bar = xpBar.get();
    if (!bar || !app)
        return;
    const int need = app->getAccountEXP();
    // A table without a next level (or a broken one) shows an empty bar rather than dividing by 0.
    float fill = 0.0f;
    if (need > 0)
        fill = static_cast<float>(std::clamp(app->m_nExp, 0, need)) / static_cast<float>(need);
    bar->stopAllActions();
    bar->runAction(nv::ScaleTo::create(0.5f, fill, bar->getScaleY()));
}

int MainMenu::getMyCrewCost() const
{
    if (!app || !app->m_pCardList)
        return 0;
    int sum = 0;
    for (const auto& card : *app->m_pCardList)
        if (card && card->nFormation > 0)
            sum += app->getCost(card.get());
    return sum;
}

void MainMenu::chageRepairLabel()
{
    const std::string text = std::to_string(repairTimer);
    if (currentMenu == kMenuLeague) {
        set(leagueTimerLabel, text);
    } else if (currentMenu == kMenuRepair) {
        if (auto* l = repairTimerLabel.get()) {
            l->setVisible(true);
            l->setString(text);
        }
    }
}

void MainMenu::setWeaponDamage()
{
    if (!app)
        return;
    // Summed wide: a worn-out weapon's condition can be far below 0.
    int64_t sum = 0;
    for (int hp : app->m_nWeaponHp)
        sum += hp;
    set(damageLabel, std::to_string(100 - sum / 6));
    if (currentMenu == kMenuRepair)
        if (RepairLayer* screen = repairLayer.get())
            screen->changeDamageLabel();
}
