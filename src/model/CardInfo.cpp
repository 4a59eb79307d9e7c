/*
 * Keeps the values of one crew card and derives what the screens show from them. Grade rests on
 * the basic ability, and colour band and stars rest on the grade; the formulas themselves are in
 * rules, and results are recomputed on each call. The text getters turn numbers into the Korean
 * labels, and clone() makes a separate card from the stored values.
 */
#include "model/CardInfo.hpp"

#include "model/GameRules.hpp"

#include <utility>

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
    // The name goes in empty because the constructor takes a std::string; the next statement
    // assigns the shared text directly instead.
    auto copy = nv::makeRef<CardInfo>(nCardNo, nCharacter, nClass, nCannon, nFormation, nGender, std::string(),
                                      nEnchantMax, nEnchant, nEnchantExp, nLevelMax, nLevel, nExp, nStat);
    copy->strName = strName;
    // The constructor takes neither cost nor trade values, so without these lines a copy would
    // fall back to cost 1 and trade 0. Fields not copied, such as nSkill, nBattleLevel and nLimit,
    // are 0 in the copy.
    copy->nCost = nCost;
    copy->nTradeState = nTradeState;
    copy->nTradePrice = nTradePrice;
    return copy;
}

int CardInfo::getTotalBasicAbility() const
{
    return rules::totalBasicAbility(nStat);
}

int CardInfo::getTotalAbility() const
{
    return rules::totalAbility(nStat);
}

int CardInfo::getTotalStat(int group) const
{
    return rules::totalStat(nStat, group);
}

// Uses the basic ability, not getTotalAbility(), so the two totals must not be swapped here.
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

// Depends on the level alone; nExp is not subtracted.
int CardInfo::getRemainEXP() const
{
    return rules::cardLevelNeed(nLevel);
}

int CardInfo::getNeedEnchantExp() const
{
    return rules::enchantNeed(nEnchant);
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
    // Reaching the limit already counts as MAX: level 4 of 5 gives a single space, 5 of 5 gives
    // MAX, and so does an unset card with 0 of 0.
    return nBattleLevel < nLimit ? " " : "MAX";
}

std::string CardInfo::getChar_EnchantMax() const
{
    return nEnchant < nLimit ? " " : "MAX";
}

std::string CardInfo::skillName(int skill)
{
    // Numbers 21 to 28 and 41 to 48 hold the same eight skills with suffix 1 and 2, so 21 and 41
    // pair up. Gaps such as 9 or 62 reach the default.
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
