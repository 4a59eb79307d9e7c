#pragma once
// The formulas that client and server must compute alike: grades, crew cost, the experience a
// card or an account needs, enchant needs and a ship's battle HP. The client derives these
// from the records it receives, so the server checks requests against the very same numbers.

#include "ServerRecords.hpp"
#include "rules/Formulas.hpp"

#include <vector>

namespace srv::rules {

int totalBasicAbility(const Card& card);
int totalAbility(const Card& card);
int totalStat(const Card& card, int group);     // groups 1..5; any other value is group 6
int grade(int basicAbility);                     // 1..45
int colourBand(int grade);                       // 1..9
int cardGrade(const Card& card);
int cardColour(const Card& card);
int crewCost(const Card& card);

// Experience a card needs for its next level; strictly "exp >= need" levels up.
int cardLevelNeed(int level);
// Enchant experience needed for the next enchant level; the client levels while need < exp.
int enchantNeed(int enchantLevel);
// Account experience needed at account level L.
int accountLevelNeed(int level);

int shipTotal(const Ship& ship);
int shipGrade(const Ship& ship);
int shipColour(const Ship& ship);
// The battle HP of a ship: k x hull 1 + k x hull 2 + k x hull 3 in single precision,
// truncated (k = battle constant 2).
int shipMaxHp(const Ship& ship, float hpRate);

// Gun type 1..5 of a position.
inline int gunType(int cannon) { return ::rules::gunType(cannon); }

// The crew cost of the serving cards.
int deployedCost(const std::vector<Card>& cards);

// Levels, leftover experience and the capped experience of an enchant that adds `gained`:
// the client loops while need < exp without looking at the maximum, so the server caps the gain
// to what leaves the card at or below its maximum enchant level.
struct EnchantStep {
    int gained = 0;       // after the cap
    int levels = 0;
    int enchant = 0;      // new level
    int exp = 0;          // leftover enchant experience
};
EnchantStep applyEnchant(int enchant, int enchantExp, int enchantMax, int gained);

} // namespace srv::rules
