#include "model/CardInfo.hpp"

#include "model/GameRules.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace {

int clampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Step added to the experience need for level index i (see getRemainEXP).
int64_t levelStep(int64_t i)
{
    if (i <= 3)
        return 1;
    if (i <= 118)
        return (i + 1) / 5 + 1;
    if (i <= 198)
        return (i + 1) / 5 + 5;   // the curve jumps from 24 to 29 here, on purpose
    return 45;
}

} // namespace

CardInfo::CardInfo() = default;

CardInfo::CardInfo(int cardNo, int character, int cls, int cannon, int formation, int gender, std::string name,
                   int enchantMax, int enchant, int enchantExp, int levelMax, int level, int exp, const Stats& stats)
    : nCardNo(cardNo)
    , nFormation(formation)
    , nCannon(cannon)
    , strName(std::move(name))
    , nCharacter(character)
    , nClass(cls)
    , nGender(gender)
    , nStat(stats)
    , nExp(exp)
    , nEnchantExp(enchantExp)
    , nEnchantMax(enchantMax)
    , nEnchant(enchant)
    , nLevelMax(levelMax)
    , nLevel(level)
{
}

CardInfo::~CardInfo() = default;

nv::RefPtr<CardInfo> CardInfo::clone() const
{
    auto copy = nv::makeRef<CardInfo>(nCardNo, nCharacter, nClass, nCannon, nFormation, nGender, strName,
                                      nEnchantMax, nEnchant, nEnchantExp, nLevelMax, nLevel, nExp, nStat);
    copy->nCost = nCost;
    return copy;
}

int CardInfo::getTotalBasicAbility() const
{
    int64_t sum = 0;
    for (int g = 0; g < kGroupCount; ++g)
        sum += nStat[static_cast<std::size_t>(g * 3)];
    return clampToInt(sum);
}

int CardInfo::getTotalAbility() const
{
    return clampToInt(std::accumulate(nStat.begin(), nStat.end(), int64_t{0}));
}

int CardInfo::getTotalStat(int group) const
{
    if (group < 1 || group > 5)
        group = 6;
    const auto base = static_cast<std::size_t>((group - 1) * 3);
    return clampToInt(int64_t{nStat[base]} + nStat[base + 1] + nStat[base + 2]);
}

int CardInfo::getGrade() const
{
    return rules::gradeOfAbility(getTotalBasicAbility());
}

int CardInfo::getCardColor() const
{
    return rules::colorBandOfGrade(getGrade());
}

int CardInfo::getStarCount() const
{
    return rules::starCountOfGrade(getGrade());
}

int CardInfo::getGunType() const
{
    return rules::gunType(nCannon);
}

int CardInfo::getSide() const
{
    return rules::cannonSide(nCannon);
}

int CardInfo::getRemainEXP() const
{
    const int64_t n = std::max<int64_t>(int64_t{nLevel} - 1, 0);
    // Steps stay at 45 from i = 199 on, so only the first 199 need a loop.
    int64_t need = 3;
    const int64_t looped = std::min<int64_t>(n, 199);
    for (int64_t i = 0; i < looped; ++i)
        need += levelStep(i);
    need += 45 * (n - looped);
    return clampToInt(need);
}

int CardInfo::getNeedEnchantExp() const
{
    // 10 * (1 + sum over i < n of (i / 5 + 1)), in closed form so a damaged level cannot stall.
    const int64_t n = std::max<int64_t>(nEnchant, 0);
    const int64_t q = n / 5, r = n % 5;
    const int64_t floors = 5 * q * (q - 1) / 2 + r * q;
    return clampToInt(10 * (1 + floors + n));
}

std::string CardInfo::getChar_Starting() const
{
    return nFormation > 0 ? "선발" : "후보";
}

std::string CardInfo::getChar_FormationNum() const
{
    return "3열";
}

std::string CardInfo::getChar_SkillName() const
{
    return skillName(nSkill);
}

std::string CardInfo::getChar_BattleMax() const
{
    return nBattleLevel < nLimit ? " " : "MAX";
}

std::string CardInfo::getChar_EnchantMax() const
{
    return nEnchant < nLimit ? " " : "MAX";
}

std::string CardInfo::skillName(int skill)
{
    switch (skill) {
    case 1: return "흡혈";
    case 2: return "쇼크";
    case 3: return "버블";
    case 4: return "출혈";
    case 5: return "중독";
    case 6: return "치유";
    case 7: return "사슬";
    case 8: return "희생";
    case 21: return "검기1";
    case 22: return "돌파1";
    case 23: return "대회전1";
    case 24: return "가르기1";
    case 25: return "불단지1";
    case 26: return "저격1";
    case 27: return "속사1";
    case 28: return "음파1";
    case 41: return "검기2";
    case 42: return "돌파2";
    case 43: return "대회전2";
    case 44: return "가르기2";
    case 45: return "불단지2";
    case 46: return "저격2";
    case 47: return "속사2";
    case 48: return "음파2";
    case 61: return "뇌전";
    case 64: return "독약";
    case 66: return "환각";
    default: return "없음";
    }
}
