/*
 * Supplies screens with picture paths, labels, buff kinds and small text checks, without keeping
 * any state between calls. The card overloads read what they need from a CardInfo and pass plain
 * numbers to the shared formulas. Unknown gun types, buff kinds and menus fall to a default answer
 * rather than an error. A group's buff comes out of buffKind as a number, which buffLabel then
 * turns into the shown text.
 */
#include "model/GameRules.hpp"

#include "model/CardInfo.hpp"

#include <algorithm>

namespace rules {

std::string gradeStarPath(int colorBand)
{
    return "image/card/star_" + std::to_string(colorBand) + ".png";
}

std::string gradeStarPathOfAbility(int basicAbility)
{
    // Goes from ability to grade to colour band, as the picture is numbered by band and not by
    // grade.
    return gradeStarPath(colorBandOfGrade(gradeOfAbility(basicAbility)));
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

int crewCost(const CardInfo& card)
{
    return crewCost(card.getTotalBasicAbility());
}

// Counts the deployed cards whose gun type matches, split into class 1, class 2 and the rest. The
// card itself only supplies the gun type, so it adds to a count only through its own entry in the
// list.
int buffKind(const CardInfo& card, const nv::RefArray<CardInfo>& side)
{
    int sameClass1 = 0, sameClass2 = 0, otherClass = 0;
    const int type = gunType(card.nCannon);
    for (const auto& other : side) {
        // Null entries and cards with a formation of 0 or less don't count.
        if (!other || other->nFormation <= 0 || gunType(other->nCannon) != type)
            continue;
        if (other->nClass == 1)
            ++sameClass1;
        else if (other->nClass == 2)
            ++sameClass2;
        else
            ++otherClass;
    }
    // The three tests run in rising priority and overwrite each other, so their order matters.
    // Three class-1 crews and two class-2 crews end as kBuffAim1, although the class-1 group is
    // larger.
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

bool strCheck(std::string_view text, int mode)
{
    if (mode != kCheckDigits)
        return false;
    // Compares with the characters directly, so the result doesn't depend on the locale. Signs,
    // blanks and decimal points fail.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {
// Carriage returns are not in this set, so a text ending in "\r\n" loses only the line feed.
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
    // base() points just past the last kept character: for "ab" followed by two blanks it stands
    // at index 2, so "ab" is copied.
    return std::string(text.begin(), last.base());
}

bool firstVisitGuideDue(int menu, const FirstVisitFlags& flags)
{
    // Left without a value on purpose of the switch: each menu case sets it, and the default
    // returns before it is read.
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
