#pragma once
// Making new cards and ships from the tiers of the rules: starter crews, draws, gifts, the
// reward box and the crews of generated opponents.

#include "Config.hpp"
#include "Random.hpp"
#include "ServerRecords.hpp"

#include <vector>

namespace srv::factory {

int pick(const std::vector<IntRange>& ranges, Random& rng);
// The chosen tier's name, or null when the list is empty or all weights are 0.
const std::string* pickTier(const std::vector<TierWeight>& weights, Random& rng);

// A bench card on a random position.
Card card(const CardTier& tier, Random& rng, int64_t owner);
// Fifteen serving cards, one on each position 1..15.
std::vector<Card> crew(const CardTier& tier, Random& rng, int64_t owner);
// Raises a card to `level` as level-ups would have (3 on a random group's growth each).
void raiseToLevel(Card& card, int level, Random& rng);

Ship ship(const ShipTier& tier, Random& rng, int64_t owner);
// A ship of a fixed type with the tier's values.
Ship ship(const ShipTier& tier, int type, Random& rng, int64_t owner);

} // namespace srv::factory
