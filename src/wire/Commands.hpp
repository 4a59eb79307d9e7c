#pragma once
// Command codes of the game protocol. Every command is a request and a response with the same
// code, except CMD_PUSH_KEY, which the server never answers.
// The codes are global names on purpose: handlers, senders and the reference server all spell
// them the same way (CMD_LOGIN, CMD_CARD_LIST, ...).

#include <cstddef>
#include <cstdint>
#include <span>

// Account and session.
inline constexpr int16_t CMD_LOGIN = 1;
inline constexpr int16_t CMD_CAPTAIN_CREATE = 2;
inline constexpr int16_t CMD_NOTICE = 3;
inline constexpr int16_t CMD_PUSH_KEY = 4;
inline constexpr int16_t CMD_STARTER_CARDS = 10;
inline constexpr int16_t CMD_NAME_CHECK = 27;
inline constexpr int16_t CMD_JOIN = 28;
inline constexpr int16_t CMD_STARTER_SHIP = 30;

// Account state and inventory.
inline constexpr int16_t CMD_CARD_LIST = 11;
inline constexpr int16_t CMD_SHIP_LIST = 31;
inline constexpr int16_t CMD_USE_FUEL_CAN = 47;
inline constexpr int16_t CMD_GAME_CONSTANTS = 48;
inline constexpr int16_t CMD_FUEL_TIMER = 49;
inline constexpr int16_t CMD_FUEL_TICK = 51;
inline constexpr int16_t CMD_GIFT_CHECK = 53;
inline constexpr int16_t CMD_GIFT_ACCEPT = 54;
inline constexpr int16_t CMD_GIFT_CARD = 55;
inline constexpr int16_t CMD_GIFT_SHIP = 56;
inline constexpr int16_t CMD_STATUS = 80;
inline constexpr int16_t CMD_REPAIR_TICK = 81;

// Battle, league and ranking.
inline constexpr int16_t CMD_BATTLE_START = 13;
inline constexpr int16_t CMD_BATTLE_RESULT = 14;
inline constexpr int16_t CMD_CARD_EXP = 15;
inline constexpr int16_t CMD_CARD_LEVELUP = 16;
inline constexpr int16_t CMD_ACCOUNT_GET_EXP = 17;
inline constexpr int16_t CMD_ACCOUNT_LEVELUP = 18;
inline constexpr int16_t CMD_CARD_FLIP = 19;
inline constexpr int16_t CMD_LEAGUE_RANK = 37;

// Crew and ship management.
inline constexpr int16_t CMD_SHIP_CHANGE = 21;
inline constexpr int16_t CMD_SHIP_SELL_PRICE = 22;
inline constexpr int16_t CMD_SHIP_SELL = 23;
inline constexpr int16_t CMD_SHIP_UPGRADE = 24;
inline constexpr int16_t CMD_CREW_CHANGE = 25;
inline constexpr int16_t CMD_CREW_SELL_PRICE = 26;
inline constexpr int16_t CMD_CREW_SELL = 32;
inline constexpr int16_t CMD_REPAIR_NOW = 33;
inline constexpr int16_t CMD_ENCHANT_PRICE = 34;
inline constexpr int16_t CMD_MOVEUP = 35;
inline constexpr int16_t CMD_POSITION_CHANGE = 36;
inline constexpr int16_t CMD_ENCHANT_LEVELUP = 38;
inline constexpr int16_t CMD_ENCHANT = 39;

// Shop.
inline constexpr int16_t CMD_DRAW = 40;
inline constexpr int16_t CMD_BUY_GOLD = 41;
inline constexpr int16_t CMD_BUY_COST_MAX = 44;
inline constexpr int16_t CMD_BUY_FUEL_CAN = 45;
inline constexpr int16_t CMD_SHOP_LIST = 50;

// Auction.
inline constexpr int16_t CMD_AUCTION_LIST = 57;
inline constexpr int16_t CMD_AUCTION_BUY = 58;
inline constexpr int16_t CMD_AUCTION_REGISTER = 59;
inline constexpr int16_t CMD_AUCTION_MY_LIST = 60;
inline constexpr int16_t CMD_AUCTION_RECEIVE = 61;
inline constexpr int16_t CMD_AUCTION_PROCEEDS = 62;
inline constexpr int16_t CMD_AUCTION_DETAIL = 64;
inline constexpr int16_t CMD_AUCTION_CANCEL = 65;

namespace wire {

// The code's name as spelled above ("CMD_LOGIN"), for logs and event lines;
// "CMD_UNKNOWN" for a code outside the catalogue.
const char* commandName(int code) noexcept;

// True for a code of the catalogue.
bool isKnownCommand(int code) noexcept;

// Every code of the catalogue in ascending order, for tables and tests.
std::span<const int16_t> allCommands() noexcept;

} // namespace wire
