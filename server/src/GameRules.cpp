#include "GameRules.hpp"

#include <algorithm>
#include <climits>

namespace srv::rules {

int totalBasicAbility(const Card& c)
{
    int sum = 0;
    for (int g = 0; g < 6; ++g)
        sum += c.stat[static_cast<std::size_t>(3 * g)];
    return sum;
}

int totalAbility(const Card& c)
{
    int sum = 0;
    for (int v : c.stat)
        sum += v;
    return sum;
}

int totalStat(const Card& c, int group)
{
    if (group < 1 || group > 5)
        group = 6;
    std::size_t i = static_cast<std::size_t>(3 * (group - 1));
    return c.stat[i] + c.stat[i + 1] + c.stat[i + 2];
}

int grade(int basic)
{
    int g = (basic - 1) / 50 + 1;
    return std::clamp(g, 1, 45);
}

int colourBand(int g) { return std::clamp((g - 1) / 5 + 1, 1, 9); }

int cardGrade(const Card& c) { return grade(totalBasicAbility(c)); }
int cardColour(const Card& c) { return colourBand(cardGrade(c)); }

int crewCost(const Card& c)
{
    int a = totalBasicAbility(c);
    if (a <= 0)
        return 1;
    if (a > 2200)
        return 125;
    int b = a <= 50 ? 1 : (a + 49) / 50;
    if (b <= 10)
        return b;
    if (b <= 20)
        return 10 + 2 * (b - 10);
    if (b <= 30)
        return 30 + 3 * (b - 20);
    if (b <= 40)
        return 60 + 4 * (b - 30);
    return 100 + 5 * (b - 40);
}

int cardLevelNeed(int level)
{
    int n = std::max(level - 1, 0);
    int need = 3;
    for (int i = 0; i < n; ++i) {
        if (i <= 3)
            need += 1;
        else if (i <= 118)
            need += (i + 1) / 5 + 1;
        else if (i <= 198)
            need += (i + 1) / 5 + 5;
        else
            need += 45;
    }
    return need;
}

int enchantNeed(int enchantLevel)
{
    int a = 1;
    for (int i = 0; i < enchantLevel; ++i)
        a += i / 5 + 1;
    return 10 * a;
}

int accountLevelNeed(int level)
{
    int t = (level / 10) * 10;
    int d;
    switch (t) {
    case 0: d = 20; break;
    case 10: d = 120; break;
    case 20: d = 320; break;
    case 30: d = 620; break;
    case 40: d = 1020; break;
    case 50: d = 1520; break;
    case 60: d = 2120; break;
    case 70: d = 2820; break;
    case 80: d = 3620; break;
    default: d = 4520; break;
    }
    return (t + 20) * level - d;
}

int shipTotal(const Ship& s)
{
    return s.hull[0] + s.hull[1] + s.hull[2] + s.evasion[0] + s.evasion[1] + s.evasion[2];
}

int shipGrade(const Ship& s) { return grade(shipTotal(s)); }
int shipColour(const Ship& s) { return colourBand(shipGrade(s)); }

int shipMaxHp(const Ship& s, float k)
{
    float hp = k * static_cast<float>(s.hull[0]);
    hp += k * static_cast<float>(s.hull[1]);
    hp += k * static_cast<float>(s.hull[2]);
    if (hp >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(hp);
}

int deployedCost(const std::vector<Card>& cards)
{
    int sum = 0;
    for (const auto& c : cards)
        if (c.deployed())
            sum += crewCost(c);
    return sum;
}

EnchantStep applyEnchant(int enchant, int enchantExp, int enchantMax, int gained)
{
    EnchantStep r;
    // Largest total that still stops at the maximum: every need up to the maximum, plus the
    // maximum's own need (the loop runs only while need < exp).
    int64_t cap = 0;
    for (int e = enchant; e <= enchantMax; ++e)
        cap += enchantNeed(e);
    int64_t room = std::max<int64_t>(cap - enchantExp, 0);
    if (enchant >= enchantMax)
        room = 0;
    r.gained = static_cast<int>(std::min<int64_t>(std::max(gained, 0), room));
    int64_t exp = static_cast<int64_t>(enchantExp) + r.gained;
    int level = enchant;
    while (enchantNeed(level) < exp) {
        exp -= enchantNeed(level);
        ++level;
        ++r.levels;
    }
    r.enchant = level;
    r.exp = static_cast<int>(exp);
    return r;
}

} // namespace srv::rules
