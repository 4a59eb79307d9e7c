// The resource bar: its labels on the main screen, values from the session with their display
// caps, the experience bar, the crew cost, the repair countdown label and the fleet's damage
// label.

#include "lobby/ResourceBar.hpp"

#include "app/GameApp.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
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

std::string image(const char* name)
{
    return std::string("image/ranking_battle_main/") + name;
}

using lobbyparts::numberLabel;

} // namespace

void resourcebar::build(MainMenu& lobby, nv::Node& screen, float topY)
{
    const float w = lobby.winSize.width, h = lobby.winSize.height;
    // The fuel bar (opens the fuel-can popup) and the fuel countdown beside it.
    MainMenu* self = &lobby;   // the bar is the lobby's descendant: it goes first
    auto fuelBar = nv::MenuItemImage::create(image("bar_oil.png"), image("bar_oil.png"),
                                             [self](nv::MenuItem* sender) { self->oilBoxPopup(sender); });
    const float fuelX = w / 2 - 110;
    fuelBar->setPosition({fuelX - w / 2, topY - h / 2});
    auto fuelMenu = nv::Menu::createWithItem(fuelBar);
    fuelMenu->setPosition({w / 2, h / 2});
    screen.addChild(fuelMenu);
    const float fuelRight = fuelX + fuelBar->getContentSize().width / 2;

    auto timer = nv::Label::create("00:00", "Helvetica", 16);
    timer->setAnchorPoint({0, 0.5f});
    timer->setPosition({fuelRight + 4, topY});
    screen.addChild(timer);
    lobby.fuelTimerLabel = timer;

    // The resource labels.
    auto place = [&](nv::WeakRef<nv::LabelAtlas>& field, nv::Vec2 at, float scale) {
        auto label = numberLabel("0");
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(at);
        label->setScale(scale);
        screen.addChild(label, 2);
        field = label;
    };
    place(lobby.vipLevelLabel, {28, topY}, 1.0f);
    place(lobby.levelLabel, {70, topY}, 1.0f);
    place(lobby.fuelCanLabel, {fuelX - 50, topY + 12}, 0.7f);
    place(lobby.fuelLabel, {fuelX + 10, topY}, 0.8f);
    place(lobby.crewCountLabel, {w / 2 + 90, topY}, 0.7f);
    place(lobby.costLabel, {w / 2 + 190, topY}, 0.7f);
    place(lobby.mineralLabel, {w - 150, topY + 12}, 0.7f);
    place(lobby.goldLabel, {w - 150, topY - 12}, 0.7f);

    // The experience bar and its decoration.
    auto xp = nv::Sprite::create(image("bar_xp.png"));
    xp->setAnchorPoint({0, 0.5f});
    xp->setPosition({95, topY - 14});
    xp->setScaleX(0);
    screen.addChild(xp, 1);
    lobby.xpBar = xp;
    auto plus = nv::Sprite::create(image("btn_plus_off.png"));
    plus->setPosition({fuelX - 80, topY});
    screen.addChild(plus, 1);
}

void resourcebar::redraw(MainMenu& lobby)
{
    if (!lobby.app)
        return;
    GameApp& app = *lobby.app;
    // 1. The crew cost follows the formation.
    app.m_nCrewCost = crewCost(lobby.app);

    // 2. The values as they are.
    const int cards = app.m_pCardList ? static_cast<int>(app.m_pCardList->count()) : 0;
    set(lobby.levelLabel, std::to_string(app.m_nLevel));
    set(lobby.fuelCanLabel, std::to_string(app.m_nFuelCan));
    set(lobby.vipLevelLabel, std::to_string(app.m_nVipLevel));
    set(lobby.fuelLabel, pair(app.m_nFuel, app.m_nFuelMax));
    set(lobby.crewCountLabel, pair(cards, app.m_nCrewMax));
    set(lobby.costLabel, pair(app.m_nCrewCost, app.m_nCrewCostMax));
    set(lobby.goldLabel, std::to_string(app.m_nGold));
    set(lobby.mineralLabel, std::to_string(app.m_nMineral));

    // 3. The caps of the display (the values themselves are left alone).
    if (app.m_nLevel >= rules::kMaxAccountLevel)
        set(lobby.levelLabel, std::to_string(rules::kMaxAccountLevel));
    if (app.m_nVipLevel > 5)
        set(lobby.vipLevelLabel, "6");
    if (app.m_nFuel >= app.m_nFuelMax)
        set(lobby.fuelLabel, pair(app.m_nFuelMax, app.m_nFuelMax));
    if (app.m_nGold > 99999998)
        set(lobby.goldLabel, "99999999");
    if (app.m_nMineral > 99999998)
        set(lobby.mineralLabel, "99999999");
    if (app.m_nFuelCan > 99)
        set(lobby.fuelCanLabel, "99");

    // 4.
    animateExp(lobby);
}

void resourcebar::animateExp(MainMenu& lobby)
{
    nv::Sprite* bar = lobby.xpBar.get();
    if (!bar || !lobby.app)
        return;
    const int need = lobby.app->getAccountEXP();
    // A table without a next level (or a broken one) shows an empty bar rather than dividing by 0.
    float fill = 0.0f;
    if (need > 0)
        fill = static_cast<float>(std::clamp(lobby.app->m_nExp, 0, need)) / static_cast<float>(need);
    bar->stopAllActions();
    bar->runAction(nv::ScaleTo::create(0.5f, fill, bar->getScaleY()));
}

int resourcebar::crewCost(const GameApp* app)
{
    if (!app || !app->m_pCardList)
        return 0;
    int sum = 0;
    for (const auto& card : *app->m_pCardList)
        if (card && card->nFormation > 0)
            sum += app->getCost(card.get());
    return sum;
}

void resourcebar::showRepairTimer(MainMenu& lobby)
{
    const std::string text = std::to_string(lobby.repairTimer);
    if (lobby.currentMenu == MainMenu::kMenuLeague) {
        set(lobby.leagueTimerLabel, text);
    } else if (lobby.currentMenu == MainMenu::kMenuRepair) {
        if (auto* l = lobby.repairTimerLabel.get()) {
            l->setVisible(true);
            l->setString(text);
        }
    }
}

void resourcebar::showWeaponDamage(MainMenu& lobby)
{
    if (!lobby.app)
        return;
    // Summed wide: a worn-out weapon's condition can be far below 0.
    int64_t sum = 0;
    for (int hp : lobby.app->m_nWeaponHp)
        sum += hp;
    set(lobby.damageLabel, std::to_string(100 - sum / 6));
    if (lobby.currentMenu == MainMenu::kMenuRepair)
        if (RepairLayer* screen = lobby.repairLayer.get())
            screen->changeDamageLabel();
}

// ---- The lobby's entry points -------------------------------------------------------------------

void MainMenu::reDrawLabelAtlas() { resourcebar::redraw(*this); }
void MainMenu::drawExpBar() { resourcebar::animateExp(*this); }
int MainMenu::getMyCrewCost() const { return resourcebar::crewCost(app); }
void MainMenu::chageRepairLabel() { resourcebar::showRepairTimer(*this); }
void MainMenu::setWeaponDamage() { resourcebar::showWeaponDamage(*this); }
