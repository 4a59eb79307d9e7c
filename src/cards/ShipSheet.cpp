// The ship sheet of the draw, receive and upgrade results: the six stat values and the ship's
// two weapon bonus slots.

#include "cards/CardViews.hpp"

#include "lobby/MainMenu.hpp"

#include "lobby/LobbyParts.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/GameRules.hpp"

#include <string>

namespace {

// Layout on "image/battleship/bg_bsstatus.png" (280 x 200).
constexpr float kNumberRight = 250;
constexpr float kFirstNumberY = 180;
constexpr float kNumberGap = 20;
constexpr float kWeaponNameX = 60;
constexpr float kWeaponLineY[2] = {50, 25};

// The values stand right-aligned.
nv::RefPtr<nv::LabelAtlas> number(int value)
{
    return lobbyparts::numberLabel(std::to_string(value), {1.0f, 0.5f});
}

} // namespace

void cardviews::buildShipSheet(nv::Sprite* sheet, const BattleShipInfo* ship)
{
    if (!ship || !sheet)
        return;
    const int stats[6] = {ship->nHpStat[0],    ship->nHpStat[1],    ship->nHpStat[2],
                          ship->nEvadeStat[0], ship->nEvadeStat[1], ship->nEvadeStat[2]};
    for (int i = 0; i < 6; ++i) {
        sheet->removeChildByTag(kShipStatTag + i);
        auto label = number(stats[i]);
        label->setPosition({kNumberRight, kFirstNumberY - kNumberGap * static_cast<float>(i)});
        sheet->addChild(label, 1, kShipStatTag + i);
    }

    const int kinds[2] = {ship->nBonusGun1, ship->nBonusGun2};
    const int values[2] = {ship->nBonusValue1, ship->nBonusValue2};
    for (int i = 0; i < 2; ++i) {
        sheet->removeChildByTag(kShipWeaponNameTag + i);
        sheet->removeChildByTag(kShipWeaponValueTag + i);
        auto name = nv::Label::create(rules::gunTypeName(kinds[i]), "Helvetica", 16);
        name->setPosition({kWeaponNameX, kWeaponLineY[i]});
        sheet->addChild(name, 1, kShipWeaponNameTag + i);
        // An empty slot shows 0 whatever value the record carries.
        auto value = number(kinds[i] == 0 ? 0 : values[i]);
        value->setPosition({kNumberRight, kWeaponLineY[i]});
        sheet->addChild(value, 1, kShipWeaponValueTag + i);
    }
}

void MainMenu::setShipStat(BattleShipInfo* ship, nv::Sprite* sheet) { cardviews::buildShipSheet(sheet, ship); }
