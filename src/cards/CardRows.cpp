// Rows of the lobby list for cards and ships: a bar that shows the row's state, a number (total
// ability of a card, stat sum of a ship) and the name. The reload twins refresh a reused row.

#include "lobby/MainMenu.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"

#include <string>

namespace {

constexpr const char* kMarked = "image/common/bar_msc.png";
constexpr const char* kUnselected = "image/common/bar_unsc.png";
constexpr const char* kSelected = "image/common/bar_sc.png";

// Row size 220 x 50.
constexpr nv::Vec2 kBarAt{110, 25};
constexpr nv::Vec2 kValueRight{205, 25};
constexpr nv::Vec2 kNameAt{90, 25};

void buildRow(nv::TableViewCell& cell, const std::string& bar, int value, const std::string& name)
{
    cell.removeChildByTag(MainMenu::kRowBarTag);
    cell.removeChildByTag(MainMenu::kRowValueTag);
    cell.removeChildByTag(MainMenu::kRowNameTag);

    auto background = nv::Sprite::create(bar);
    background->setPosition(kBarAt);
    cell.addChild(background, 0, MainMenu::kRowBarTag);

    auto number = nv::Label::create(std::to_string(value), "Helvetica", 18);
    number->setHorizontalAlignment(nv::TextHAlignment::Right);
    number->setAnchorPoint({1.0f, 0.5f});
    number->setPosition(kValueRight);
    cell.addChild(number, 1, MainMenu::kRowValueTag);

    auto label = nv::Label::create(name, "Helvetica", 18);
    label->setHorizontalAlignment(nv::TextHAlignment::Center);
    label->setPosition(kNameAt);
    cell.addChild(label, 1, MainMenu::kRowNameTag);
}

void refreshRow(nv::TableViewCell& cell, const std::string& bar, int value, const std::string& name)
{
    auto* background = cell.getChildByTag<nv::Sprite>(MainMenu::kRowBarTag);
    auto* number = cell.getChildByTag<nv::Label>(MainMenu::kRowValueTag);
    auto* label = cell.getChildByTag<nv::Label>(MainMenu::kRowNameTag);
    // A row another builder made (or a bare one) is built afresh.
    if (!background || !number || !label) {
        buildRow(cell, bar, value, name);
        return;
    }
    background->setTexture(bar);
    number->setString(std::to_string(value));
    label->setString(name);
}

std::string cardBar(const CardInfo& card)
{
    if (card.rowMark)
        return kMarked;
    return card.nFormation <= 0 ? kUnselected : kSelected;
}

// The change and upgrade lists tell the ship in use apart.
std::string shipBar(const BattleShipInfo& ship)
{
    if (ship.rowMark)
        return kMarked;
    return ship.nInUse <= 0 ? kUnselected : kSelected;
}

std::string shipSellBar(const BattleShipInfo& ship)
{
    return ship.rowMark ? kMarked : kUnselected;
}

} // namespace

void MainMenu::initCardListTableView(nv::TableViewCell* cell, CardInfo* card)
{
    if (cell && card)
        buildRow(*cell, cardBar(*card), card->getTotalAbility(), card->strName);
}

void MainMenu::reLoadCardListTableView(nv::TableViewCell* cell, CardInfo* card)
{
    if (cell && card)
        refreshRow(*cell, cardBar(*card), card->getTotalAbility(), card->strName);
}

void MainMenu::initShipChangeTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    if (cell && ship)
        buildRow(*cell, shipBar(*ship), ship->getTotalStat(), ship->strName);
}

void MainMenu::reLoadShipChangeTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    if (cell && ship)
        refreshRow(*cell, shipBar(*ship), ship->getTotalStat(), ship->strName);
}

void MainMenu::initShipSellTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    if (cell && ship)
        buildRow(*cell, shipSellBar(*ship), ship->getTotalStat(), ship->strName);
}

void MainMenu::reLoadShipSellTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    if (cell && ship)
        refreshRow(*cell, shipSellBar(*ship), ship->getTotalStat(), ship->strName);
}

void MainMenu::initShipUpgradeTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    if (cell && ship)
        buildRow(*cell, shipBar(*ship), ship->getTotalStat(), ship->strName);
}

void MainMenu::reLoadShipUpgradeTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    if (cell && ship)
        refreshRow(*cell, shipBar(*ship), ship->getTotalStat(), ship->strName);
}
