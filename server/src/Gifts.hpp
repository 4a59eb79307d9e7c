#pragma once
// Gifts waiting for an account: handed out one at a time after login, oldest first.
// Kinds: 1 minerals, 2 gold, 3 a crew card, 4 a ship, 5 fuel cans (the client's item kinds).
// For cards `value` is the tier (1-based, of gifts.card_tiers), for ships the ship type.

#include "Config.hpp"
#include "Database.hpp"

#include <optional>
#include <string>
#include <vector>

#include "wire/RecordLayouts.hpp"

namespace srv::gifts {

inline constexpr int kMinerals = wire::kGiftMinerals;
inline constexpr int kGold = wire::kGiftGold;
inline constexpr int kCard = wire::kGiftCard;
inline constexpr int kShip = wire::kGiftShip;
inline constexpr int kFuelCans = wire::kGiftFuelCans;

struct Gift {
    int64_t id = 0;
    int64_t account = 0;
    int kind = 0;
    int amount = 0;
    int value = 0;
    std::string name;
    std::string description;
};

std::optional<Gift> oldestWaiting(Database& db, int64_t account);
// Every waiting gift of the account, oldest first.
std::vector<Gift> allWaiting(Database& db, int64_t account);
int waitingCount(Database& db, int64_t account);
std::optional<Gift> waiting(Database& db, int64_t account, int64_t giftId);
void markTaken(Database& db, int64_t giftId, int64_t now);

// Adds a gift with a name and description that say what it is. Returns its id, or an error
// text (as the second member) for a kind or value outside the rules.
struct AddResult {
    int64_t id = 0;
    std::string error;
};
AddResult add(Database& db, const Config& config, int64_t account, int kind, int value, int64_t now);

} // namespace srv::gifts
