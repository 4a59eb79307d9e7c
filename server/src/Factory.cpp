/*
 * Rolls new cards and ships from the ranges of a tier, taking all randomness from the caller's
 * generator. The records are returned and stored nowhere; crew builds on card, and the ship
 * overload without a type picks one and hands over to the other. Draws happen in a fixed order, so
 * moving one changes what a repeatable generator yields for the rest.
 */
#include "Factory.hpp"

#include <algorithm>

namespace srv::factory {

// Each range weighs as many as the numbers it holds: 1..3 and 10..10 weigh 3 and 1, so 10 comes up
// once in four. A number in two ranges counts twice.
int pick(const std::vector<IntRange>& ranges, Random& rng)
{
    std::vector<int> sizes;
    for (const auto& r : ranges)
        sizes.push_back(r.hi - r.lo + 1);
    int i = rng.weighted(sizes);
    if (i < 0)
        return 1;
    const IntRange& r = ranges[static_cast<std::size_t>(i)];
    return static_cast<int>(rng.between(r.lo, r.hi));
}

// The result points into `weights`, so it lasts only while that vector lives unchanged.
const std::string* pickTier(const std::vector<TierWeight>& weights, Random& rng)
{
    std::vector<int> w;
    for (const auto& t : weights)
        w.push_back(t.weight);
    int i = rng.weighted(w);
    return i < 0 ? nullptr : &weights[static_cast<std::size_t>(i)].tier;
}

Card card(const CardTier& tier, Random& rng, int64_t owner)
{
    Card c;
    c.owner = owner;
    c.place = CardPlace::Collection;
    c.character = pick(tier.characters, rng);
    c.cls = pick(tier.classes, rng);
    c.cannon = static_cast<int>(rng.between(1, 15));
    c.formation = 0;
    // Odd characters are men, even ones women; a character keeps its voice whoever owns it.
    c.gender = c.character % 2 == 1 ? 1 : 2;
    c.enchantMax = tier.enchantMax;
    c.levelMax = tier.levelMax;
    c.level = 1;
    for (int g = 1; g <= 6; ++g)
        c.base(g) = static_cast<int>(rng.between(tier.base.lo, tier.base.hi));
    return c;
}

std::vector<Card> crew(const CardTier& tier, Random& rng, int64_t owner)
{
    std::vector<Card> out;
    for (int position = 1; position <= 15; ++position) {
        Card c = card(tier, rng, owner);
        // Replaces the random position card() drew; that draw is still spent.
        c.cannon = position;
        c.formation = position;
        out.push_back(c);
    }
    return out;
}

void raiseToLevel(Card& c, int level, Random& rng)
{
    level = std::clamp(level, 1, c.levelMax);
    // Level 1 to 4 takes three rounds and adds 9 growth in all; a card already at the level stays
    // as it is.
    while (c.level < level) {
        c.growth(static_cast<int>(rng.between(1, 6))) += 3;
        ++c.level;
    }
}

Ship ship(const ShipTier& tier, int type, Random& rng, int64_t owner)
{
    Ship s;
    s.owner = owner;
    s.type = type;
    s.inUse = 0;
    for (int& h : s.hull)
        h = static_cast<int>(rng.between(tier.hull.lo, tier.hull.hi));
    for (int& e : s.evasion)
        e = static_cast<int>(rng.between(tier.evasion.lo, tier.evasion.hi));
    s.bonusGun1 = static_cast<int>(rng.between(tier.bonusGun.lo, tier.bonusGun.hi));
    s.bonusGun2 = static_cast<int>(rng.between(tier.bonusGun.lo, tier.bonusGun.hi));
    // A value is rolled only for a gun above 0, so the number of draws varies.
    s.bonusValue1 = s.bonusGun1 > 0 ? static_cast<int>(rng.between(tier.bonusValue.lo, tier.bonusValue.hi)) : 0;
    s.bonusValue2 = s.bonusGun2 > 0 ? static_cast<int>(rng.between(tier.bonusValue.lo, tier.bonusValue.hi)) : 0;
    return s;
}

Ship ship(const ShipTier& tier, Random& rng, int64_t owner)
{
    int type = tier.types.empty() ? 1 : tier.types[static_cast<std::size_t>(rng.between(0, static_cast<int64_t>(tier.types.size()) - 1))];
    return ship(tier, type, rng, owner);
}

} // namespace srv::factory
