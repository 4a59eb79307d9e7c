/*
 * Holds one ship's numbers and works out its battle and display values from them. Hit points come
 * from the hull triple and block chance from the evasion triple, each scaled by a rate the caller
 * passes in. The total of both triples gives the grade, and the grade gives colour band and star
 * count. Nothing is cached, so a changed stat shows in the next call.
 */
#include "model/BattleShipInfo.hpp"

#include "model/GameRules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

BattleShipInfo::BattleShipInfo() = default;

BattleShipInfo::BattleShipInfo(int shipNo, int shipType, std::string name, int inUse, const Triple& hpStat,
                               const Triple& evadeStat, int bonusGun1, int bonusGun2, int bonusValue1,
                               int bonusValue2)
    : strName(std::move(name))
    , nShipNo(shipNo)
    , nShipType(shipType)
    , nHpStat(hpStat)
    , nEvadeStat(evadeStat)
    , nBonusGun1(bonusGun1)
    , nBonusGun2(bonusGun2)
    , nBonusValue1(bonusValue1)
    , nBonusValue2(bonusValue2)
    , nInUse(inUse)
{
}

nv::RefPtr<BattleShipInfo> BattleShipInfo::clone() const
{
    return nv::makeRef<BattleShipInfo>(nShipNo, nShipType, strName, nInUse, nHpStat, nEvadeStat, nBonusGun1,
                                       nBonusGun2, nBonusValue1, nBonusValue2);
}

BattleShipInfo::~BattleShipInfo() = default;

nv::RefPtr<BattleShipInfo> BattleShipInfo::firstInUse(const nv::RefArray<BattleShipInfo>& ships)
{
    // Null entries are skipped, and list order decides when several ships are marked in use.
    for (const auto& s : ships)
        if (s && s->nInUse > 0)
            return s;
    return nullptr;
}

int BattleShipInfo::getMaxHp(float hpRate) const
{
    return rules::shipMaxHp(nHpStat, hpRate);
}

// With evasion stats 10, 20, 30 and a rate of 0.5 the sum is 5 + 10 + 15 = 30 percent; all-zero
// stats still give 1.
float BattleShipInfo::getBlockChance(float evadeRate) const
{
    float chance = static_cast<float>(nEvadeStat[0]) * evadeRate;
    chance += static_cast<float>(nEvadeStat[1]) * evadeRate;
    chance += static_cast<float>(nEvadeStat[2]) * evadeRate;
    // A zero stat times an infinite rate is NaN, and std::clamp would hand NaN back because its
    // comparisons are all false.
    if (std::isnan(chance))
        return 1.0f;
    return std::clamp(chance, 1.0f, 100.0f);
}

int BattleShipInfo::getTotalStat() const
{
    return rules::shipTotal(nHpStat, nEvadeStat);
}

int BattleShipInfo::getGrade() const
{
    return rules::gradeOfAbility(getTotalStat());
}

int BattleShipInfo::getCardColor() const
{
    return rules::colorBandOfGrade(getGrade());
}

int BattleShipInfo::getStarCount() const
{
    return rules::starCountOfGrade(getGrade());
}

std::string BattleShipInfo::getPath_GradeStar() const
{
    return rules::gradeStarPath(getCardColor());
}

std::string BattleShipInfo::getPath_Picture() const
{
    return "image/card/" + std::to_string(nShipType) + ".png";
}

// Any argument other than 2 reads the first bonus slot.
std::string BattleShipInfo::getBonusGunName(int which) const
{
    return rules::gunTypeName(which == 2 ? nBonusGun2 : nBonusGun1);
}

int BattleShipInfo::getBonusShownValue(int which) const
{
    // A value stored beside gun type 0 is hidden: type 0 with value 7 shows 0.
    if (which == 2)
        return nBonusGun2 >= 1 ? nBonusValue2 : 0;
    return nBonusGun1 >= 1 ? nBonusValue1 : 0;
}
