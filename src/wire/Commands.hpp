#pragma once
// The protocol catalogue: one row per command, the one list of commands client and server have.
// Every command is a request the client sends and a response with the same code, except
// CMD_PUSH_KEY, which the server never answers.
//
// The client's sender and handler tables and the server's routes are checked against this list
// when they compile (static_assert with listsExactly below); the protocol map in the docs and the
// handler table built at run time are checked by tests. A command added here and forgotten in
// one of them does not build.
//
// The codes are global names on purpose: handlers, senders and the reference server all spell
// them the same way (CMD_LOGIN, CMD_CARD_LIST, ...).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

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

// The message families: one request file, one handler file and one server handler file each.
enum class Family : uint8_t { Account, Inventory, Battle, Fleet, Shop, Auction };
inline constexpr Family kFamilies[] = {Family::Account, Family::Inventory, Family::Battle,
                                       Family::Fleet,   Family::Shop,      Family::Auction};

// Who starts the exchange. The server never speaks first: every command is the client's request.
enum class Direction : uint8_t { ClientToServer };

struct Command {
    int16_t code;
    std::string_view name;   // spelled as the constant above
    Family family;
    Direction direction;
    bool answered;           // false: the server takes the request and never answers it
    // The bytes of the fixed part of each body: the request the server reads and the answer the
    // client reads (for a list, its head; the records follow). A shorter body reads its missing
    // bytes as zeros on either side.
    uint16_t minRequest;
    uint16_t minAnswer;
};

// Sorted by code so look-ups can binary-search.
inline constexpr Command kCatalogue[] = {
    // code, name, family, direction, answered, request bytes, answer bytes
    {CMD_LOGIN, "CMD_LOGIN", Family::Account, Direction::ClientToServer, true, 180, 328},
    {CMD_CAPTAIN_CREATE, "CMD_CAPTAIN_CREATE", Family::Account, Direction::ClientToServer, true, 28, 0},
    {CMD_NOTICE, "CMD_NOTICE", Family::Account, Direction::ClientToServer, true, 0, 1204},
    {CMD_PUSH_KEY, "CMD_PUSH_KEY", Family::Account, Direction::ClientToServer, false, 404, 0},
    {CMD_STARTER_CARDS, "CMD_STARTER_CARDS", Family::Account, Direction::ClientToServer, true, 0, 2100},
    {CMD_CARD_LIST, "CMD_CARD_LIST", Family::Inventory, Direction::ClientToServer, true, 0, 0},
    {CMD_BATTLE_START, "CMD_BATTLE_START", Family::Battle, Direction::ClientToServer, true, 0, 2216},
    {CMD_BATTLE_RESULT, "CMD_BATTLE_RESULT", Family::Battle, Direction::ClientToServer, true, 8, 44},
    {CMD_CARD_EXP, "CMD_CARD_EXP", Family::Battle, Direction::ClientToServer, true, 0, 0},
    {CMD_CARD_LEVELUP, "CMD_CARD_LEVELUP", Family::Battle, Direction::ClientToServer, true, 0, 0},
    {CMD_ACCOUNT_GET_EXP, "CMD_ACCOUNT_GET_EXP", Family::Battle, Direction::ClientToServer, true, 0, 0},
    {CMD_ACCOUNT_LEVELUP, "CMD_ACCOUNT_LEVELUP", Family::Battle, Direction::ClientToServer, true, 0, 16},
    {CMD_CARD_FLIP, "CMD_CARD_FLIP", Family::Battle, Direction::ClientToServer, true, 0, 140},
    {CMD_SHIP_CHANGE, "CMD_SHIP_CHANGE", Family::Fleet, Direction::ClientToServer, true, 0, 0},
    {CMD_SHIP_SELL_PRICE, "CMD_SHIP_SELL_PRICE", Family::Fleet, Direction::ClientToServer, true, 0, 0},
    {CMD_SHIP_SELL, "CMD_SHIP_SELL", Family::Fleet, Direction::ClientToServer, true, 0, 4},
    {CMD_SHIP_UPGRADE, "CMD_SHIP_UPGRADE", Family::Fleet, Direction::ClientToServer, true, 8, 16},
    {CMD_CREW_CHANGE, "CMD_CREW_CHANGE", Family::Fleet, Direction::ClientToServer, true, 4, 0},
    {CMD_CREW_SELL_PRICE, "CMD_CREW_SELL_PRICE", Family::Fleet, Direction::ClientToServer, true, 0, 0},
    {CMD_NAME_CHECK, "CMD_NAME_CHECK", Family::Account, Direction::ClientToServer, true, 20, 0},
    {CMD_JOIN, "CMD_JOIN", Family::Account, Direction::ClientToServer, true, 40, 0},
    {CMD_STARTER_SHIP, "CMD_STARTER_SHIP", Family::Account, Direction::ClientToServer, true, 0, 72},
    {CMD_SHIP_LIST, "CMD_SHIP_LIST", Family::Inventory, Direction::ClientToServer, true, 0, 0},
    {CMD_CREW_SELL, "CMD_CREW_SELL", Family::Fleet, Direction::ClientToServer, true, 0, 4},
    {CMD_REPAIR_NOW, "CMD_REPAIR_NOW", Family::Fleet, Direction::ClientToServer, true, 0, 24},
    {CMD_ENCHANT_PRICE, "CMD_ENCHANT_PRICE", Family::Fleet, Direction::ClientToServer, true, 4, 4},
    {CMD_MOVEUP, "CMD_MOVEUP", Family::Fleet, Direction::ClientToServer, true, 8, 24},
    {CMD_POSITION_CHANGE, "CMD_POSITION_CHANGE", Family::Fleet, Direction::ClientToServer, true, 4, 8},
    {CMD_LEAGUE_RANK, "CMD_LEAGUE_RANK", Family::Battle, Direction::ClientToServer, true, 0, 16},
    {CMD_ENCHANT_LEVELUP, "CMD_ENCHANT_LEVELUP", Family::Fleet, Direction::ClientToServer, true, 8, 24},
    {CMD_ENCHANT, "CMD_ENCHANT", Family::Fleet, Direction::ClientToServer, true, 4, 8},
    {CMD_DRAW, "CMD_DRAW", Family::Shop, Direction::ClientToServer, true, 8, 16},
    {CMD_BUY_GOLD, "CMD_BUY_GOLD", Family::Shop, Direction::ClientToServer, true, 8, 8},
    {CMD_BUY_COST_MAX, "CMD_BUY_COST_MAX", Family::Shop, Direction::ClientToServer, true, 8, 8},
    {CMD_BUY_FUEL_CAN, "CMD_BUY_FUEL_CAN", Family::Shop, Direction::ClientToServer, true, 8, 8},
    {CMD_USE_FUEL_CAN, "CMD_USE_FUEL_CAN", Family::Inventory, Direction::ClientToServer, true, 0, 8},
    {CMD_GAME_CONSTANTS, "CMD_GAME_CONSTANTS", Family::Inventory, Direction::ClientToServer, true, 0, 16},
    {CMD_FUEL_TIMER, "CMD_FUEL_TIMER", Family::Inventory, Direction::ClientToServer, true, 0, 4},
    {CMD_SHOP_LIST, "CMD_SHOP_LIST", Family::Shop, Direction::ClientToServer, true, 0, 0},
    {CMD_FUEL_TICK, "CMD_FUEL_TICK", Family::Inventory, Direction::ClientToServer, true, 0, 12},
    {CMD_GIFT_CHECK, "CMD_GIFT_CHECK", Family::Inventory, Direction::ClientToServer, true, 0, 176},
    {CMD_GIFT_ACCEPT, "CMD_GIFT_ACCEPT", Family::Inventory, Direction::ClientToServer, true, 8, 0},
    {CMD_GIFT_CARD, "CMD_GIFT_CARD", Family::Inventory, Direction::ClientToServer, true, 8, 140},
    {CMD_GIFT_SHIP, "CMD_GIFT_SHIP", Family::Inventory, Direction::ClientToServer, true, 8, 72},
    {CMD_AUCTION_LIST, "CMD_AUCTION_LIST", Family::Auction, Direction::ClientToServer, true, 28, 0},
    {CMD_AUCTION_BUY, "CMD_AUCTION_BUY", Family::Auction, Direction::ClientToServer, true, 4, 0},
    {CMD_AUCTION_REGISTER, "CMD_AUCTION_REGISTER", Family::Auction, Direction::ClientToServer, true, 4, 4},
    {CMD_AUCTION_MY_LIST, "CMD_AUCTION_MY_LIST", Family::Auction, Direction::ClientToServer, true, 0, 0},
    {CMD_AUCTION_RECEIVE, "CMD_AUCTION_RECEIVE", Family::Auction, Direction::ClientToServer, true, 0, 140},
    {CMD_AUCTION_PROCEEDS, "CMD_AUCTION_PROCEEDS", Family::Auction, Direction::ClientToServer, true, 0, 8},
    {CMD_AUCTION_DETAIL, "CMD_AUCTION_DETAIL", Family::Auction, Direction::ClientToServer, true, 0, 140},
    {CMD_AUCTION_CANCEL, "CMD_AUCTION_CANCEL", Family::Auction, Direction::ClientToServer, true, 0, 140},
    {CMD_STATUS, "CMD_STATUS", Family::Inventory, Direction::ClientToServer, true, 0, 28},
    {CMD_REPAIR_TICK, "CMD_REPAIR_TICK", Family::Inventory, Direction::ClientToServer, true, 0, 32},
};

namespace detail {
constexpr bool sortedUnique()
{
    for (std::size_t i = 1; i < std::size(kCatalogue); ++i)
        if (kCatalogue[i - 1].code >= kCatalogue[i].code)
            return false;
    return true;
}
static_assert(sortedUnique(), "the catalogue must be sorted by code without duplicates");

constexpr bool namesUnique()
{
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i)
        for (std::size_t j = i + 1; j < std::size(kCatalogue); ++j)
            if (kCatalogue[i].name == kCatalogue[j].name)
                return false;
    return true;
}
static_assert(namesUnique(), "two commands of the catalogue have the same name");

template <std::size_t... I>
constexpr auto codesOf(std::index_sequence<I...>)
{
    return std::array<int16_t, sizeof...(I)>{kCatalogue[I].code...};
}
inline constexpr auto kCodes = codesOf(std::make_index_sequence<std::size(kCatalogue)>{});
} // namespace detail

// The catalogue's row of a code, or null.
constexpr const Command* findCommand(int code) noexcept
{
    const Command* end = std::end(kCatalogue);
    const Command* it = std::lower_bound(std::begin(kCatalogue), end, code,
                                         [](const Command& c, int value) { return c.code < value; });
    return it != end && it->code == code ? it : nullptr;
}

// True for a code of the catalogue.
constexpr bool isKnownCommand(int code) noexcept
{
    return findCommand(code) != nullptr;
}

// The code's name as spelled above ("CMD_LOGIN"), for logs and event lines;
// "CMD_UNKNOWN" for a code outside the catalogue.
constexpr const char* commandName(int code) noexcept
{
    const Command* c = findCommand(code);
    // Every name is a literal, so its view ends at a terminating zero.
    return c ? c->name.data() : "CMD_UNKNOWN";
}

// Every code of the catalogue in ascending order, for tables and tests.
constexpr std::span<const int16_t> allCommands() noexcept
{
    return detail::kCodes;
}

constexpr std::string_view familyName(Family family) noexcept
{
    switch (family) {
    case Family::Account: return "account";
    case Family::Inventory: return "inventory";
    case Family::Battle: return "battle";
    case Family::Fleet: return "fleet";
    case Family::Shop: return "shop";
    case Family::Auction: return "auction";
    }
    return "";
}

// True when `lines` (anything whose elements have a `command` member) lists each command of
// the catalogue that `wanted` selects exactly once, and nothing else. The tables that must agree
// with the catalogue assert this where they are defined.
template <class Lines, class Wanted>
constexpr bool listsExactly(const Lines& lines, Wanted wanted)
{
    for (const auto& line : lines) {
        const Command* c = findCommand(line.command);
        if (!c || !wanted(*c))
            return false;
        std::size_t seen = 0;
        for (const auto& other : lines)
            seen += other.command == line.command ? 1 : 0;
        if (seen != 1)
            return false;
    }
    for (const Command& c : kCatalogue) {
        if (!wanted(c))
            continue;
        bool listed = false;
        for (const auto& line : lines)
            listed = listed || line.command == c.code;
        if (!listed)
            return false;
    }
    return true;
}

// The selections the tables use: what a family's request file sends, and what its handler file
// answers.
constexpr auto sentBy(Family family)
{
    return [family](const Command& c) { return c.family == family && c.direction == Direction::ClientToServer; };
}
constexpr auto answeredIn(Family family)
{
    return [family](const Command& c) { return c.family == family && c.answered; };
}
constexpr bool anyCommand(const Command&) { return true; }

} // namespace wire
