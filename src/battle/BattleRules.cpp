/*
 * Computes the numbers of a battle from the arguments alone and keeps no state. The results are
 * made to be chained: the sums from statSums feed accuracy and shotDamage, the damage goes on to
 * hpAfterShot, and the HP of both sides end in playerWins and reportedDamage.
 */
#include "battle/BattleRules.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameRules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace battle {

int truncToInt(float value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for a value
    // int cannot hold.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int conditionCut(int condition)
{
    // In 64 bits: a damaged value near the int range must not overflow the subtraction.
    return static_cast<int>((int64_t{100} - condition) / 2);
}

int reducedMaxHp(int maxHp, int firstCondition)
{
    const float max = static_cast<float>(maxHp);
    // Maximum 1001 at condition 0: the cut is 50 percent, 500.5 remains and 500 is returned.
    const float cut = static_cast<float>(conditionCut(firstCondition)) * 0.01f;
    return truncToInt(max - max * cut);
}

float evadeRate(float baseRate, int buffKind)
{
    double rate = static_cast<double>(baseRate);
    if (buffKind == rules::kBuffEvade2)
        rate += 0.02;
    else if (buffKind == rules::kBuffEvade1)
        rate += 0.01;
    return static_cast<float>(rate);
}

float blockChance(const BattleShipInfo* ship, float rate)
{
    // Draws start at 1, so a chance of 0 never blocks, while the lower clamp lets a ship block at
    // least on a draw of 1.
    if (!ship)
        return 0.0f;
    return std::clamp(ship->getBlockChance(rate), kMinBlockChance, kMaxBlockChance);
}

bool isBlocked(int d, float chance)
{
    return static_cast<float>(d) <= chance;
}

float buffFactor(int buffKind)
{
    switch (buffKind) {
    case rules::kBuffGunnery2:
    case rules::kBuffAim2:
        return 0.02f;
    case rules::kBuffGunnery1:
    case rules::kBuffAim1:
        return 0.01f;
    default:
        return 0.0f;
    }
}

StatSums statSums(const CardInfo& card, int buffKind, float gunneryRate, float aimRate)
{
    // The factor is non-zero for gunnery and aim buffs alike; the two flags decide which sum it
    // raises.
    const float f = buffFactor(buffKind);
    const bool gunneryBuff = buffKind == rules::kBuffGunnery2 || buffKind == rules::kBuffGunnery1;
    const bool aimBuff = buffKind == rules::kBuffAim2 || buffKind == rules::kBuffAim1;
    StatSums sums;
    for (int group = 1; group <= 3; ++group) {
        const float t = static_cast<float>(card.getTotalStat(group));
        sums.gunnery += (t + (gunneryBuff ? t * f : 0.0f)) * gunneryRate;
    }
    for (int group = 4; group <= 6; ++group) {
        const float t = static_cast<float>(card.getTotalStat(group));
        sums.aim += (t + (aimBuff ? t * f : 0.0f)) * aimRate;
    }
    return sums;
}

int accuracy(int d, float aim)
{
    int p = d;
    // With aim 72.9 a draw of 40 becomes 72, while a draw of 80 stays 80.
    if (static_cast<float>(p) <= aim)
        p = aim >= static_cast<float>(kMaxAccuracy) ? kMaxAccuracy : truncToInt(aim);
    return std::min(p, kMaxAccuracy);
}

float shotDamage(float gunnery, int accuracyPercent, int damageBonus, int gunCondition)
{
    float damage = gunnery * (static_cast<float>(accuracyPercent) * 0.01f);
    float bonus = static_cast<float>(damageBonus) * 0.01f;
    // Any bonus up to 100 therefore doubles the damage; 150 multiplies it by 2.5.
    if (bonus < 1.0f)
        bonus = 1.0f;
    damage = damage + bonus * damage;
    damage = damage - damage * (static_cast<float>(conditionCut(gunCondition)) * 0.01f);
    // Written so that a NaN (a damaged record) also becomes the floor.
    if (!(damage >= kMinDamage))
        damage = kMinDamage;
    return damage;
}

int hpAfterShot(int hp, float damage)
{
    // A fraction costs a whole point: 100 HP less 20.5 damage leaves 79.
    return std::max(0, truncToInt(static_cast<float>(hp) - damage));
}

int healAmount(int32_t r, int level)
{
    // Level 4 gives a span of 5, so r = 13 heals 13 % 5 + 1 = 4. In 64 bits the + 1 cannot
    // overflow at the highest level.
    const int64_t span = int64_t{std::max(level, 0)} + 1;
    const int64_t heal = static_cast<int64_t>(r) % span + 1;
    return static_cast<int>(std::min<int64_t>(heal, std::numeric_limits<int>::max()));
}

int healedHp(int hp, int heal, int maxHp)
{
    const int64_t healed = int64_t{hp} + heal;
    return static_cast<int>(std::min<int64_t>(healed, maxHp));
}

float hpRatio(int hp, int maxHp)
{
    if (maxHp <= 0)
        return 0.0f;
    return static_cast<float>(hp) / static_cast<float>(maxHp);
}

bool playerWins(int myHp, int myMaxHp, int enemyHp, int enemyMaxHp)
{
    // 30 of 100 against 45 of 150 is a tie at 0.3, which the player wins, as it does when neither
    // side has a ship.
    return hpRatio(myHp, myMaxHp) >= hpRatio(enemyHp, enemyMaxHp);
}

int reportedDamage(bool win, int enemyMaxHp, int enemyHp)
{
    const int64_t lost = int64_t{enemyMaxHp} - enemyHp;
    int damage = static_cast<int>(std::clamp<int64_t>(lost, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (!win && damage < 1)
        damage = 1;
    return damage;
}

} // namespace battle
