#pragma once
// The one way cards and ships are drawn for the lobby's screens, as free functions: the card
// information panel, the stat sheet of the result popups, the ship sheet, the rows of the lobby
// list, the order of the card and ship lists, the names of a gun port and the swap of a menu
// item's looks. None of them talks to the server; MainMenu's card-view methods call them.

#include "platform/Geometry.hpp"

#include <string>

class BattleShipInfo;
class CardInfo;
class GameApp;
namespace nv {
class MenuItemImage;
class Node;
class Sprite;
class TableViewCell;
template <class T>
class RefArray;
}

namespace cardviews {

// Panel and sheet tags: portrait, class badge, name, five stars, 18 numbers (six rows of base,
// growth, bonus), then the texts weapon, cost, level, enchant, side, blank, experience and
// enchant experience.
inline constexpr int kInfoPortraitTag = 1000;
inline constexpr int kInfoClassTag = 1001;
inline constexpr int kInfoNameTag = 1002;
inline constexpr int kInfoStarTag = 1003;      // + 0 ... 4
inline constexpr int kInfoStatTag = 1008;      // + 0 ... 17
inline constexpr int kInfoWeaponTag = 1026;
inline constexpr int kInfoCostTag = 1027;
inline constexpr int kInfoLevelTag = 1028;
inline constexpr int kInfoEnchantTag = 1029;
inline constexpr int kInfoSideTag = 1030;
inline constexpr int kInfoBlankTag = 1031;
inline constexpr int kInfoExpTag = 1032;
inline constexpr int kInfoEnchantExpTag = 1033;
// Ship sheet tags: six numbers, two weapon names, two weapon values.
inline constexpr int kShipStatTag = 1100;        // + 0 ... 5
inline constexpr int kShipWeaponNameTag = 1106;  // + 0, 1
inline constexpr int kShipWeaponValueTag = 1108; // + 0, 1
// List row tags.
inline constexpr int kRowBarTag = 1;
inline constexpr int kRowValueTag = 2;
inline constexpr int kRowNameTag = 3;
// Colour of a raised stat.
inline constexpr nv::Color3B kStatHighlight{41, 255, 204};

// The empty card information panel as tagged children of `layer`; filling it with a card (the
// cost and the experience texts read `app`, which may be null).
void buildInfoPanel(nv::Node* layer);
void fillInfoPanel(nv::Node* layer, const CardInfo* card, const GameApp* app);
// The stat sheet on a result popup's "image/crew/crew_status.png" sprite, one value highlighted
// by the last strengthening as the lobby list of kind `listKind` asks.
void buildStatSheet(nv::Sprite* sheet, const CardInfo* card, const GameApp* app, int listKind);
// The ship sheet on a "image/battleship/bg_bsstatus.png" sprite.
void buildShipSheet(nv::Sprite* sheet, const BattleShipInfo* ship);

// Rows of the lobby list (tags 1 bar, 2 ability or stat sum, 3 name): build a new row or
// refresh a reused one. The bar of a ship row depends on its list.
enum class ShipList { Change, Sell, Upgrade };
void cardRow(nv::TableViewCell* cell, const CardInfo* card, bool reused);
void shipRow(nv::TableViewCell* cell, const BattleShipInfo* ship, ShipList list, bool reused);

// Mode 1: deployed cards in formation order, then the bench in falling total ability; the ship
// in use first, then the others in falling total stat. Other modes leave the list as it is.
void sortCards(nv::RefArray<CardInfo>& cards, int mode);
void sortShips(nv::RefArray<BattleShipInfo>& ships, int mode);

// Weapon and side names of a gun-port position ("전방포" ..., "좌측" / "중간" / "우측").
std::string weaponName(int position);
std::string weaponWay(int position);

// Replaces both looks of a menu item (the screens' tab buttons).
void swapLooks(nv::MenuItemImage* item, const std::string& normalImage, const std::string& selectedImage);

} // namespace cardviews
