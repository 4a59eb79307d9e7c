/*
 * Translates numeric command codes to names and tells whether a code is known. One compile-time
 * table pairs each code with its name, and both look-ups go through the same binary search over
 * it. The plain list of codes is derived from that table, so a new row reaches the look-ups and
 * the list together. All data is constant, so no call depends on an earlier one.
 */
#include "wire/Commands.hpp"

#include <algorithm>
#include <array>

namespace wire {
namespace {

struct Entry {
    int16_t code;
    const char* name;
};

// Sorted by code so look-ups can binary-search.
constexpr Entry kCommands[] = {
    {CMD_LOGIN, "CMD_LOGIN"},
    {CMD_CAPTAIN_CREATE, "CMD_CAPTAIN_CREATE"},
    {CMD_NOTICE, "CMD_NOTICE"},
    {CMD_PUSH_KEY, "CMD_PUSH_KEY"},
    {CMD_STARTER_CARDS, "CMD_STARTER_CARDS"},
    {CMD_CARD_LIST, "CMD_CARD_LIST"},
    {CMD_BATTLE_START, "CMD_BATTLE_START"},
    {CMD_BATTLE_RESULT, "CMD_BATTLE_RESULT"},
    {CMD_CARD_EXP, "CMD_CARD_EXP"},
    {CMD_CARD_LEVELUP, "CMD_CARD_LEVELUP"},
    {CMD_ACCOUNT_GET_EXP, "CMD_ACCOUNT_GET_EXP"},
    {CMD_ACCOUNT_LEVELUP, "CMD_ACCOUNT_LEVELUP"},
    {CMD_CARD_FLIP, "CMD_CARD_FLIP"},
    {CMD_SHIP_CHANGE, "CMD_SHIP_CHANGE"},
    {CMD_SHIP_SELL_PRICE, "CMD_SHIP_SELL_PRICE"},
    {CMD_SHIP_SELL, "CMD_SHIP_SELL"},
    {CMD_SHIP_UPGRADE, "CMD_SHIP_UPGRADE"},
    {CMD_CREW_CHANGE, "CMD_CREW_CHANGE"},
    {CMD_CREW_SELL_PRICE, "CMD_CREW_SELL_PRICE"},
    {CMD_NAME_CHECK, "CMD_NAME_CHECK"},
    {CMD_JOIN, "CMD_JOIN"},
    {CMD_STARTER_SHIP, "CMD_STARTER_SHIP"},
    {CMD_SHIP_LIST, "CMD_SHIP_LIST"},
    {CMD_CREW_SELL, "CMD_CREW_SELL"},
    {CMD_REPAIR_NOW, "CMD_REPAIR_NOW"},
    {CMD_ENCHANT_PRICE, "CMD_ENCHANT_PRICE"},
    {CMD_MOVEUP, "CMD_MOVEUP"},
    {CMD_POSITION_CHANGE, "CMD_POSITION_CHANGE"},
    {CMD_LEAGUE_RANK, "CMD_LEAGUE_RANK"},
    {CMD_ENCHANT_LEVELUP, "CMD_ENCHANT_LEVELUP"},
    {CMD_ENCHANT, "CMD_ENCHANT"},
    {CMD_DRAW, "CMD_DRAW"},
    {CMD_BUY_GOLD, "CMD_BUY_GOLD"},
    {CMD_BUY_COST_MAX, "CMD_BUY_COST_MAX"},
    {CMD_BUY_FUEL_CAN, "CMD_BUY_FUEL_CAN"},
    {CMD_USE_FUEL_CAN, "CMD_USE_FUEL_CAN"},
    {CMD_GAME_CONSTANTS, "CMD_GAME_CONSTANTS"},
    {CMD_FUEL_TIMER, "CMD_FUEL_TIMER"},
    {CMD_SHOP_LIST, "CMD_SHOP_LIST"},
    {CMD_FUEL_TICK, "CMD_FUEL_TICK"},
    {CMD_GIFT_CHECK, "CMD_GIFT_CHECK"},
    {CMD_GIFT_ACCEPT, "CMD_GIFT_ACCEPT"},
    {CMD_GIFT_CARD, "CMD_GIFT_CARD"},
    {CMD_GIFT_SHIP, "CMD_GIFT_SHIP"},
    {CMD_AUCTION_LIST, "CMD_AUCTION_LIST"},
    {CMD_AUCTION_BUY, "CMD_AUCTION_BUY"},
    {CMD_AUCTION_REGISTER, "CMD_AUCTION_REGISTER"},
    {CMD_AUCTION_MY_LIST, "CMD_AUCTION_MY_LIST"},
    {CMD_AUCTION_RECEIVE, "CMD_AUCTION_RECEIVE"},
    {CMD_AUCTION_PROCEEDS, "CMD_AUCTION_PROCEEDS"},
    {CMD_AUCTION_DETAIL, "CMD_AUCTION_DETAIL"},
    {CMD_AUCTION_CANCEL, "CMD_AUCTION_CANCEL"},
    {CMD_STATUS, "CMD_STATUS"},
    {CMD_REPAIR_TICK, "CMD_REPAIR_TICK"},
};

// Copies the codes out because a span needs them side by side, while in the table a name pointer
// sits between them.
constexpr auto makeCodes()
{
    std::array<int16_t, std::size(kCommands)> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = kCommands[i].code;
    return codes;
}
constexpr auto kCodes = makeCodes();

constexpr bool sortedUnique()
{
    // Starts at 1 so that each row has a predecessor; the >= turns down equal codes as well as
    // descending ones.
    for (std::size_t i = 1; i < std::size(kCommands); ++i)
        if (kCommands[i - 1].code >= kCommands[i].code)
            return false;
    return true;
}
// A misplaced row stops the build here; otherwise the binary search could miss rows that exist.
static_assert(sortedUnique(), "command table must be sorted by code without duplicates");

// Takes an int so that a wide value is not narrowed first: 65537 stays 65537 and cannot match a
// code of 1.
const Entry* find(int code) noexcept
{
    auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), code,
                               [](const Entry& e, int c) { return e.code < c; });
    // lower_bound stops at the first code not below the wanted one, which may be a larger code or
    // the end; the end must be ruled out before it is dereferenced.
    if (it == std::end(kCommands) || it->code != code)
        return nullptr;
    return it;
}

} // namespace

const char* commandName(int code) noexcept
{
    const Entry* e = find(code);
    return e ? e->name : "CMD_UNKNOWN";
}

bool isKnownCommand(int code) noexcept
{
    return find(code) != nullptr;
}

std::span<const int16_t> allCommands() noexcept
{
    // The view points at static storage, so it stays valid, in ascending code order.
    return kCodes;
}

} // namespace wire
