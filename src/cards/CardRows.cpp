// Rows of the lobby list for cards and ships: a bar that shows the row's state, a number (total
// ability of a card, stat sum of a ship) and the name. The reload twins refresh a reused row.

#include "cards/CardViews.hpp"

#include "lobby/MainMenu.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"

#include <string>

namespace {

// Cards and ships share these three bars, and a row mark takes precedence over the selected state
// in the functions below.
constexpr const char* kMarked = "image/common/bar_msc.png";
constexpr const char* kUnselected = "image/common/bar_unsc.png";
constexpr const char* kSelected = "image/common/bar_sc.png";

// Row size 220 x 50.
constexpr nv::Vec2 kBarAt{110, 25};
// The right edge of the number, not its centre; it matches the anchor set in buildRow.
constexpr nv::Vec2 kValueRight{205, 25};
constexpr nv::Vec2 kNameAt{90, 25};

// Clears the three tags first, because refreshRow also comes here for cells that may hold some of
// the parts already; a leftover child under the same tag could otherwise be found in place of the
// new one.
void buildRow(nv::TableViewCell& cell, const std::string& bar, int value, const std::string& name)
{
    cell.removeChildByTag(cardviews::kRowBarTag);
    cell.removeChildByTag(cardviews::kRowValueTag);
    cell.removeChildByTag(cardviews::kRowNameTag);

    auto background = nv::Sprite::create(bar);
    background->setPosition(kBarAt);
    cell.addChild(background, 0, cardviews::kRowBarTag);

    auto number = nv::Label::create(std::to_string(value), "Helvetica", 18);
    number->setHorizontalAlignment(nv::TextHAlignment::Right);
    // Pins the right edge at x = 205, so a longer number grows to the left, towards the name, and
    // not out of the row.
    number->setAnchorPoint({1.0f, 0.5f});
    number->setPosition(kValueRight);
    cell.addChild(number, 1, cardviews::kRowValueTag);

    auto label = nv::Label::create(name, "Helvetica", 18);
    label->setHorizontalAlignment(nv::TextHAlignment::Center);
    label->setPosition(kNameAt);
    cell.addChild(label, 1, cardviews::kRowNameTag);
}

// Changes the picture and texts on the existing nodes, so a reused row keeps its children and
// their layout. All three parts must be present for that.
void refreshRow(nv::TableViewCell& cell, const std::string& bar, int value, const std::string& name)
{
    auto* background = cell.getChildByTag<nv::Sprite>(cardviews::kRowBarTag);
    auto* number = cell.getChildByTag<nv::Label>(cardviews::kRowValueTag);
    auto* label = cell.getChildByTag<nv::Label>(cardviews::kRowNameTag);
    // A row another builder made (or a bare one) is built afresh.
    if (!background || !number || !label) {
        buildRow(cell, bar, value, name);
        return;
    }
    background->setTexture(bar);
    number->setString(std::to_string(value));
    label->setString(name);
}

// The mark is tested first, so a marked card shows the marked bar even when deployed. Otherwise a
// formation number of 1 or more counts as selected, and 0 or below as unselected.
std::string cardBar(const CardInfo& card)
{
    if (card.rowMark)
        return kMarked;
    return card.nFormation <= 0 ? kUnselected : kSelected;
}

// The change and upgrade lists tell the ship in use apart.
std::string shipBar(const BattleShipInfo& ship)
{
    // Same precedence as for cards: a marked ship in use shows the mark, not the selected bar.
    if (ship.rowMark)
        return kMarked;
    return ship.nInUse <= 0 ? kUnselected : kSelected;
}

// Leaves nInUse out, so in the sell list the ship in use looks like any other unmarked one.
std::string shipSellBar(const BattleShipInfo& ship)
{
    return ship.rowMark ? kMarked : kUnselected;
}

} // namespace

void cardviews::cardRow(nv::TableViewCell* cell, const CardInfo* card, bool reused)
{
    // Both functions take the same parameters, so the flag simply picks which one is called. With
    // a null cell or card nothing happens, and a reused cell keeps its previous content.
    if (cell && card)
        (reused ? refreshRow : buildRow)(*cell, cardBar(*card), card->getTotalAbility(), card->strName);
}

void cardviews::shipRow(nv::TableViewCell* cell, const BattleShipInfo* ship, ShipList list, bool reused)
{
    // The list decides only the bar: Change and Upgrade share shipBar, while the number and name
    // come out the same for all three.
    if (cell && ship)
        (reused ? refreshRow : buildRow)(*cell, list == ShipList::Sell ? shipSellBar(*ship) : shipBar(*ship),
                                         ship->getTotalStat(), ship->strName);
}

// ---- The lobby's entry points -------------------------------------------------------------------

using cardviews::ShipList;

// In these entry points the last argument tells the pairs apart: false builds the row's nodes,
// true updates those already in the cell.
void MainMenu::initCardListTableView(nv::TableViewCell* cell, CardInfo* card) { cardviews::cardRow(cell, card, false); }
void MainMenu::reLoadCardListTableView(nv::TableViewCell* cell, CardInfo* card) { cardviews::cardRow(cell, card, true); }
void MainMenu::initShipChangeTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    cardviews::shipRow(cell, ship, ShipList::Change, false);
}
void MainMenu::reLoadShipChangeTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    cardviews::shipRow(cell, ship, ShipList::Change, true);
}
void MainMenu::initShipSellTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    cardviews::shipRow(cell, ship, ShipList::Sell, false);
}
void MainMenu::reLoadShipSellTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    cardviews::shipRow(cell, ship, ShipList::Sell, true);
}
void MainMenu::initShipUpgradeTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    cardviews::shipRow(cell, ship, ShipList::Upgrade, false);
}
// Also works on a cell without the three parts, since refreshRow then falls back to building them.
void MainMenu::reLoadShipUpgradeTableView(nv::TableViewCell* cell, BattleShipInfo* ship)
{
    cardviews::shipRow(cell, ship, ShipList::Upgrade, true);
}
