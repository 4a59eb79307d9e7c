#include "model/GameRules.hpp"

#include "model/CardInfo.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace rules {

int gradeOfAbility(int basicAbility)
{
    // Widened so that the extreme totals a damaged record may carry cannot overflow; a total of
    // 0 or below is still grade 1, never a grade without a picture.
    int64_t grade = (static_cast<int64_t>(basicAbility) - 1) / 50 + 1;
    return static_cast<int>(std::clamp<int64_t>(grade, 1, kMaxGrade));
}

int colorBandOfGrade(int grade)
{
    grade = std::clamp(grade, 1, kMaxGrade);
    return (grade - 1) / 5 + 1;
}

int starCountOfGrade(int grade)
{
    int stars = grade % 5;
    return stars <= 0 ? 5 : stars;
}

std::string gradeStarPath(int colorBand)
{
    return "image/card/star_" + std::to_string(colorBand) + ".png";
}

std::string gradeStarPathOfAbility(int basicAbility)
{
    return gradeStarPath(colorBandOfGrade(gradeOfAbility(basicAbility)));
}

int gunType(int cannon)
{
    // A negative position leaves a negative remainder, which reads as the front gun like 0, so
    // every caller gets 1 to 5 and may index a table of five with it.
    const int type = cannon % 5;
    return type <= 0 ? 5 : type;
}

int cannonSide(int cannon)
{
    return (cannon - 1) / 5;
}

std::string gunTypeName(int type)
{
    switch (type) {
    case 1: return "상단포";
    case 2: return "하단포";
    case 3: return "좌측포";
    case 4: return "우측포";
    case 5: return "전방포";
    default: return "없음";
    }
}

int crewCost(int basicAbility)
{
    if (basicAbility <= 0)
        return 1;
    if (basicAbility > 2200)
        return 125;
    // Bands of 50: 1 to 50 is band 1, 51 to 100 band 2, ..., 2151 to 2200 band 44.
    int band = (basicAbility + 49) / 50;
    if (band <= 10)
        return band;
    if (band <= 20)
        return 10 + 2 * (band - 10);
    if (band <= 30)
        return 30 + 3 * (band - 20);
    if (band <= 40)
        return 60 + 4 * (band - 30);
    return 100 + 5 * (band - 40);
}

int crewCost(const CardInfo& card)
{
    return crewCost(card.getTotalBasicAbility());
}

int buffKind(const CardInfo& card, const nv::RefArray<CardInfo>& side)
{
    int sameClass1 = 0, sameClass2 = 0, otherClass = 0;
    const int type = gunType(card.nCannon);
    for (const auto& other : side) {
        if (!other || other->nFormation <= 0 || gunType(other->nCannon) != type)
            continue;
        if (other->nClass == 1)
            ++sameClass1;
        else if (other->nClass == 2)
            ++sameClass2;
        else
            ++otherClass;
    }
    int kind = kBuffNone;
    if (sameClass1 >= 3)
        kind = kBuffGunnery2;
    else if (sameClass1 == 2)
        kind = kBuffGunnery1;
    if (sameClass2 >= 3)
        kind = kBuffAim2;
    else if (sameClass2 == 2)
        kind = kBuffAim1;
    if (otherClass >= 3)
        kind = kBuffEvade2;
    else if (otherClass == 2)
        kind = kBuffEvade1;
    return kind;
}

std::string buffLabel(int kind)
{
    switch (kind) {
    case kBuffGunnery2: return "포술 + 2%";
    case kBuffGunnery1: return "포술 + 1%";
    case kBuffAim2: return "조준 + 2%";
    case kBuffAim1: return "조준 + 1%";
    case kBuffEvade2: return "회피 + 2%";
    case kBuffEvade1: return "회피 + 1%";
    default: return "버프없음";
    }
}

int accountExpNeed(int level)
{
    const int64_t l = level;
    const int64_t tens = (l / 10) * 10;
    int64_t offset;
    switch (tens) {
    case 0: offset = 20; break;
    case 10: offset = 120; break;
    case 20: offset = 320; break;
    case 30: offset = 620; break;
    case 40: offset = 1020; break;
    case 50: offset = 1520; break;
    case 60: offset = 2120; break;
    case 70: offset = 2820; break;
    case 80: offset = 3620; break;
    default: offset = 4520; break;
    }
    const int64_t need = (tens + 20) * l - offset;
    return static_cast<int>(std::clamp<int64_t>(need, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

std::string battleShipName(int type)
{
    switch (type) {
    case 2: return "크루저";
    case 3: return "로보틱";
    case 4: return "샤크";
    case 10: return "크로우";
    case 11: return "스파크";
    default: return "나이트";
    }
}

bool strCheck(std::string_view text, int mode)
{
    if (mode != kCheckDigits)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {
bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\n';
}
} // namespace

std::string trimLeft(std::string_view text)
{
    auto first = std::find_if_not(text.begin(), text.end(), isTrimmed);
    if (first == text.end())
        return std::string(text);   // only blanks: unchanged
    return std::string(first, text.end());
}

std::string trimRight(std::string_view text)
{
    auto last = std::find_if_not(text.rbegin(), text.rend(), isTrimmed);
    if (last == text.rend())
        return std::string(text);   // only blanks: unchanged
    return std::string(text.begin(), last.base());
}

bool firstVisitGuideDue(int menu, const FirstVisitFlags& flags)
{
    int flag;
    switch (menu) {
    case 1: flag = flags.league; break;
    case 2: flag = flags.ship; break;
    case 3: flag = flags.crew; break;
    case 4: flag = flags.repair; break;
    case 5: flag = flags.training; break;
    case 6: flag = flags.rank; break;
    case 7: flag = flags.shop; break;
    default: return false;
    }
    return flag == 0;
}

} // namespace rules
