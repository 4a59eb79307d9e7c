#include "GameRules.hpp"

#include "rules/Formulas.hpp"
#include "rules/Saturate.hpp"

#include <algorithm>

namespace srv::rules {

// The formulas themselves are the client's too (rules/Formulas); these adapt the server's card
// and ship to them.
int totalBasicAbility(const Card& c) { return ::rules::totalBasicAbility(c.stat); }
int totalAbility(const Card& c) { return ::rules::totalAbility(c.stat); }
int totalStat(const Card& c, int group) { return ::rules::totalStat(c.stat, group); }
int grade(int basic) { return ::rules::gradeOfAbility(basic); }
int colourBand(int g) { return ::rules::colorBandOfGrade(g); }
int cardGrade(const Card& c) { return grade(totalBasicAbility(c)); }
int cardColour(const Card& c) { return colourBand(cardGrade(c)); }
int crewCost(const Card& c) { return ::rules::crewCost(totalBasicAbility(c)); }
int cardLevelNeed(int level) { return ::rules::cardLevelNeed(level); }
int enchantNeed(int enchantLevel) { return ::rules::enchantNeed(enchantLevel); }
int accountLevelNeed(int level) { return ::rules::accountExpNeed(level); }
int shipTotal(const Ship& s) { return ::rules::shipTotal(s.hull, s.evasion); }
int shipGrade(const Ship& s) { return grade(shipTotal(s)); }
int shipColour(const Ship& s) { return colourBand(shipGrade(s)); }
int shipMaxHp(const Ship& s, float k) { return ::rules::shipMaxHp(s.hull, k); }

int deployedCost(const std::vector<Card>& cards)
{
    int64_t sum = 0;
    for (const auto& c : cards)
        if (c.deployed())
            sum += crewCost(c);
    return ::rules::clampTo(sum);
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
