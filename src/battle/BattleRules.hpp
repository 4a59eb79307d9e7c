#pragma once
// The arithmetic of a league battle as pure functions, so that every rule can be checked on its
// own: ship HP at the start, block chance, stat sums, accuracy, damage, healing and the outcome.
// Battle arithmetic is single precision with truncation toward zero; the draws (r) are the
// battle generator's non-negative 31-bit numbers.

#include <cstdint>

class BattleShipInfo;
class CardInfo;

namespace battle {

inline constexpr float kMinDamage = 20.0f;
inline constexpr float kMinBlockChance = 1.0f;
inline constexpr float kMaxBlockChance = 100.0f;
inline constexpr int kMaxAccuracy = 100;

// Percent taken off by a weapon condition: trunc((100 - condition) / 2), integer division
// (condition 0 takes 50, 1 takes 49, 99 and 100 take 0).
int conditionCut(int condition);

// The player's ship HP at the start: the ship's maximum reduced by its first weapon condition,
// trunc(max - max * (cut * 0.01)).
int reducedMaxHp(int maxHp, int firstCondition);

// Block-chance rate of the defending side: the evasion rate plus 0.02 for buff kind 5 and 0.01
// for kind 6 (added in double precision, then back to single).
float evadeRate(float baseRate, int buffKind);
// Chance in percent that `ship` blocks a shot at that rate, clamped to 1 to 100; 0 without a ship.
float blockChance(const BattleShipInfo* ship, float rate);
// A shot is blocked when the draw d (1 to 100) is at most the chance.
bool isBlocked(int d, float chance);

// Buff factor of a buff kind: 1 and 3 give 0.02, 2 and 4 give 0.01, others 0.
float buffFactor(int buffKind);

struct StatSums {
    float gunnery = 0;   // G: groups 1 to 3, raised by buff kinds 1 and 2
    float aim = 0;       // A: groups 4 to 6, raised by buff kinds 3 and 4
};
StatSums statSums(const CardInfo& card, int buffKind, float gunneryRate, float aimRate);

// Accuracy p from the draw d = (r mod 100) + 1: raised to the aim sum A when d <= A (truncated
// toward zero), never above 100.
int accuracy(int d, float aim);

// Damage of a shot that is not blocked: D = G * (p * 0.01); D += m * D with m = bonus * 0.01, at
// least 1; D -= D * (cut of the firing gun's condition * 0.01); at least 20.
float shotDamage(float gunnery, int accuracyPercent, int damageBonus, int gunCondition);

// HP after a shot: trunc(hp - damage), never below 0.
int hpAfterShot(int hp, float damage);

// Heal before a turn: (r mod (level + 1)) + 1. A level below 0 heals like level 0 (a modulo by
// zero or a negative number would otherwise follow).
int healAmount(int32_t r, int level);
// HP after a heal, capped at the maximum.
int healedHp(int hp, int heal, int maxHp);

// HP over maximum in single precision; 0 for a side without a ship (maximum 0 or below).
float hpRatio(int hp, int maxHp);
// The player wins when its ratio is at least the opponent's (equal ratios win).
bool playerWins(int myHp, int myMaxHp, int enemyHp, int enemyMaxHp);
// Damage reported with the outcome: the opponent's lost HP; a loss reports at least 1.
int reportedDamage(bool win, int enemyMaxHp, int enemyHp);

// Truncation toward zero of a float into the int range (NaN gives 0).
int truncToInt(float value);

} // namespace battle
