// Changes to the account's cards and ships: ship change, sale and evolution; crew change and
// sale; instant repair; enchant; card evolution; gun-port position.
//
// A card that serves a gun position may be enchanted but never sold, used up as material,
// evolved or moved: every position keeps exactly one serving crew.

#include "GameRules.hpp"
#include "Inventory.hpp"
#include "Log.hpp"
#include "Server.hpp"
#include "rules/Economy.hpp"
#include "rules/Formulas.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"

#include <algorithm>
#include <climits>

namespace srv {
namespace {

// Brings a 64-bit sum into the 32-bit field of an answer: a negative sum becomes 0 and one above
// INT_MAX becomes INT_MAX.
int32_t clampMoney(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT_MAX)); }

// Adds a share for grade, level and enchant to a base price. Levels count from the second on, so a
// level 1 card adds nothing for its level and a level 5 card adds four times cardPerLevel. The
// products are taken in 64 bits so that large settings do not overflow.
int64_t cardSalePrice(const Config::Sale& s, const Card& c)
{
    return s.card + static_cast<int64_t>(s.cardPerGrade) * rules::cardGrade(c) +
           static_cast<int64_t>(s.cardPerLevel) * std::max(c.level - 1, 0) + static_cast<int64_t>(s.cardPerEnchant) * c.enchant;
}

int64_t shipSalePrice(const Config::Sale& s, const Ship& ship)
{
    return s.ship + static_cast<int64_t>(s.shipPerGrade) * rules::shipGrade(ship);
}

// Each material costs more the higher the target's present enchant is. Three materials on a target
// at enchant 2 cost 3 × (enchantPrice + 2 × enchantPricePerLevel). The quote and the enchant
// itself both use this function, so they agree while the target's enchant stays the same.
int64_t enchantPrice(const Config::Training& t, const Card& target, int materials)
{
    return static_cast<int64_t>(materials) * (t.enchantPrice + static_cast<int64_t>(t.enchantPricePerLevel) * target.enchant);
}

std::vector<unsigned char> countAndNumbers(const std::vector<int64_t>& numbers)
{
    const std::vector<int32_t> named(numbers.begin(), numbers.end());
    return wire::encodeCountedNumbers(named);
}

} // namespace

Outcome Server::onShipChange(Request& req)
{
    std::optional<Ship> ship = inventory::ownedShip(m_db, req.account->id, req.header.nParam);
    if (!ship)
        return refuse(req, "not the player's ship");
    // Choosing the ship already in use is answered as a success without touching the database.
    if (ship->inUse <= 0) {
        // Every ship marked in use is cleared before the chosen one is set. Skipping this would
        // leave two ships in use, and the sale and evolution checks would then hold back both of
        // them.
        for (Ship& s : inventory::ships(m_db, req.account->id))
            if (s.inUse > 0) {
                s.inUse = 0;
                inventory::updateShip(m_db, s);
            }
        ship->inUse = 1;
        inventory::updateShip(m_db, *ship);
    }
    return reply(CMD_SHIP_CHANGE, static_cast<int32_t>(ship->shipNo));
}

// Raises one value of the target ship and uses up the material. All checks come before the random
// draw, so a refusal changes neither ship nor the minerals.
Outcome Server::onShipUpgrade(Request& req)
{
    Account& a = *req.account;
    int price = m_config.shipEvolution.price;
    // The header carries the price the player agreed to. An agreed price above the configured one
    // is accepted, but only the configured price is charged: agreeing to 50 when it is 40 costs
    // 40.
    if (req.header.nParam < price)
        return refuse(req, "the price the player agreed to is below the evolution price");
    const auto named = wire::decodeBody<wire::PairRequest>(req.body);
    std::optional<Ship> target = inventory::ownedShip(m_db, a.id, named.first);
    std::optional<Ship> material = inventory::ownedShip(m_db, a.id, named.second);
    // The two must differ, because the target is updated and the material then deleted; a ship
    // named as both would be lost.
    if (!target || !material || target->shipNo == material->shipNo)
        return refuse(req, "target and material must be two ships of the player");
    // Both ships must reach the minimum total, and the material must share the target's type and
    // colour.
    if (rules::shipTotal(*target) < ::rules::kEvolveMinTotal || rules::shipTotal(*material) < ::rules::kEvolveMinTotal ||
        material->type != target->type ||
        rules::shipColour(*material) != rules::shipColour(*target))
        return refuse(req, "the material does not match the target");
    // Only the material is tested for use. The target may be the ship in use, since it is improved
    // and kept.
    if (!::rules::shipConsumable(material->inUse))
        return refuse(req, "the ship in use cannot be material");
    if (a.mineral < price)
        return refuse(req, "not enough minerals");

    // Picks which of the six values grows, then by how much within the configured range. Both
    // draws go back in the answer along with the two ship numbers.
    int p = static_cast<int>(m_rng.between(1, 6));
    int amount = static_cast<int>(m_rng.between(m_config.shipEvolution.amount.lo, m_config.shipEvolution.amount.hi));
    target->value(p) += amount;
    inventory::updateShip(m_db, *target);
    inventory::deleteShip(m_db, material->shipNo);
    a.mineral -= price;
    save(req);

    wire::ShipUpgradeAnswer b;
    b.target = static_cast<int32_t>(target->shipNo);
    b.material = static_cast<int32_t>(material->shipNo);
    b.value = p;
    b.amount = amount;
    return reply(CMD_SHIP_UPGRADE, price, wire::encodeBody(b));
}

// Puts a bench card into service at its own gun position and benches the card that served there. A
// card that already serves the position is answered as a success without any write.
Outcome Server::onCrewChange(Request& req)
{
    Account& a = *req.account;
    int position = req.header.nParam;
    std::optional<Card> card = inventory::ownedCard(m_db, a.id, wire::decodeBody<wire::OneRequest>(req.body).value);
    if (!card)
        return refuse(req, "not the player's card");
    // A card can serve only the position given by its cannon. To serve elsewhere it must first go
    // through onPositionChange.
    if (position < 1 || position > 15 || card->cannon != position)
        return refuse(req, "the card does not belong to that position");
    std::vector<Card> all = inventory::collection(m_db, a.id);
    // Finds the end of the list when nobody serves the position, which is why the later steps test
    // for it before using the iterator.
    auto serving = std::find_if(all.begin(), all.end(), [&](const Card& c) { return c.deployed() && c.cannon == position; });
    if (serving != all.end() && serving->cardNo == card->cardNo)
        return reply(CMD_CREW_CHANGE, position);

    // The limit is tested on the crew as it will be after the swap. With 40 deployed, a newcomer
    // of 7 replacing a card of 5 gives 42, which a limit of 41 refuses.
    int cost = rules::deployedCost(all) + rules::crewCost(*card) - (serving != all.end() ? rules::crewCost(*serving) : 0);
    if (cost > a.crewCostMax)
        return refuse(req, "the crew cost would exceed the limit");
    // The newcomer takes over the formation slot of the card it replaces, or the position number
    // when there was none. It must be copied before the old card's formation is set to 0 below.
    card->formation = serving != all.end() ? serving->formation : position;
    inventory::updateCard(m_db, *card);
    if (serving != all.end()) {
        serving->formation = 0;
        inventory::updateCard(m_db, *serving);
    }
    return reply(CMD_CREW_CHANGE, position);
}

namespace {

// The ships a sale names: the player's, none of them in use.
bool saleShips(Database& db, const Server::Request& req, const std::vector<int64_t>& numbers, std::vector<Ship>& out)
{
    out.clear();
    // One unsuitable ship fails the whole list. The output may then hold the ships before it, so
    // it is to be used only when the result is true.
    for (int64_t no : numbers) {
        std::optional<Ship> s = inventory::ownedShip(db, req.account->id, no);
        if (!s || s->inUse > 0)
            return false;
        out.push_back(*s);
    }
    return true;
}

// Bench cards of the player, for sale or as material.
bool benchCards(Database& db, const Server::Request& req, const std::vector<int64_t>& numbers, std::vector<Card>& out)
{
    out.clear();
    // Stops at the first card that is not the player's or that serves a position, leaving a
    // partial list behind. Both the crew sale and the enchant rely on this check before they
    // delete cards.
    for (int64_t no : numbers) {
        std::optional<Card> c = inventory::ownedCard(db, req.account->id, no);
        if (!c || c->deployed())
            return false;
        out.push_back(*c);
    }
    return true;
}

// What differs between selling ships and selling crew cards; the rest is Server::sale.
template <class Item>
struct Sold;

// What Server::sale needs to know about ships, settled at compile time. Another kind of item would
// need a specialization with the same members.
template <>
struct Sold<Ship> {
    static constexpr int16_t kPriceCommand = CMD_SHIP_SELL_PRICE;
    static constexpr int16_t kSellCommand = CMD_SHIP_SELL;
    static constexpr const char* kMalformed = "malformed ship list";
    static constexpr const char* kNotForSale = "a ship is not the player's or is in use";
    static bool pick(Database& db, const Server::Request& req, const std::vector<int64_t>& numbers, std::vector<Ship>& out)
    {
        return saleShips(db, req, numbers, out);
    }
    static int64_t price(const Config::Sale& s, const Ship& ship) { return shipSalePrice(s, ship); }
    static void remove(Database& db, const Ship& ship) { inventory::deleteShip(db, ship.shipNo); }
};

// The same members for crew cards. Cards pass through benchCards, so a serving card can be neither
// priced nor sold.
template <>
struct Sold<Card> {
    static constexpr int16_t kPriceCommand = CMD_CREW_SELL_PRICE;
    static constexpr int16_t kSellCommand = CMD_CREW_SELL;
    static constexpr const char* kMalformed = "malformed card list";
    static constexpr const char* kNotForSale = "a card is not the player's or serves a position";
    static bool pick(Database& db, const Server::Request& req, const std::vector<int64_t>& numbers, std::vector<Card>& out)
    {
        return benchCards(db, req, numbers, out);
    }
    static int64_t price(const Config::Sale& s, const Card& card) { return cardSalePrice(s, card); }
    static void remove(Database& db, const Card& card) { inventory::deleteCard(db, card.cardNo); }
};

} // namespace

// The price question and the sale itself check the list the same way; only the sale removes
// the items and pays.
template <class Item>
Outcome Server::sale(Request& req, bool commit)
{
    using Kind = Sold<Item>;
    std::vector<int64_t> numbers;
    std::vector<Item> items;
    // The header number is the count of items and the item numbers start at the beginning of the
    // body. In onEnchant the count sits in the body instead.
    if (!readNumbers(req.body, 0, req.header.nParam, m_config.sale.maxPerSale, numbers))
        return refuse(req, Kind::kMalformed);
    if (!Kind::pick(m_db, req, numbers, items))
        return refuse(req, Kind::kNotForSale);
    // Summed in 64 bits, so the full total reaches the test against the player's gold without
    // wrapping around.
    int64_t gold = 0;
    for (const Item& item : items)
        gold += Kind::price(m_config.sale, item);
    // Neither quoted nor sold when the gold cannot be paid whole.
    if (!::rules::fitsAdd(req.account->gold, gold))
        return refuse(req, "the sale's gold would pass the top of the player's gold");
    // The price question ends here with nothing changed. It has passed every check the sale makes,
    // so a list that would be refused for sale is not quoted either.
    if (!commit)
        return reply(Kind::kPriceCommand, clampMoney(gold));
    for (const Item& item : items)
        Kind::remove(m_db, item);
    req.account->gold = clampMoney(req.account->gold + gold);
    save(req);
    return reply(Kind::kSellCommand, clampMoney(gold), countAndNumbers(numbers));
}

// These four commands differ only in the item type and in whether the sale is carried out.
Outcome Server::onShipSellPrice(Request& req) { return sale<Ship>(req, false); }
Outcome Server::onShipSell(Request& req) { return sale<Ship>(req, true); }
Outcome Server::onCrewSellPrice(Request& req) { return sale<Card>(req, false); }
Outcome Server::onCrewSell(Request& req) { return sale<Card>(req, true); }

// Restores every weapon to 100 for one flat price, whatever the damage.
Outcome Server::onRepairNow(Request& req)
{
    Account& a = *req.account;
    int price = m_config.repair.instantPrice;
    if (req.header.nParam < price)
        return refuse(req, "the price the player agreed to is below the repair price");
    bool damaged = std::any_of(a.weapon.begin(), a.weapon.end(), [](int w) { return w < 100; });
    // Tested before the gold, so a player with nothing to repair gets an answer full of zeros and
    // no refusal, even without enough gold.
    if (!damaged)
        return reply(CMD_REPAIR_NOW, 0, wire::encodeBody(wire::RepairNowAnswer{}));   // nothing to do, nothing charged
    if (a.gold < price)
        return refuse(req, "not enough gold");
    wire::RepairNowAnswer b;
    for (std::size_t i = 0; i < b.gained.size(); ++i) {
        // The answer lists what each weapon gained: one at 63 reports 37 and an undamaged one 0.
        // The gain must be taken before the weapon is set to 100.
        b.gained[i] = 100 - a.weapon[i];
        a.weapon[i] = 100;
    }
    a.gold -= price;
    save(req);
    return reply(CMD_REPAIR_NOW, price, wire::encodeBody(b));
}

// Quotes an enchant from the number of materials alone; which cards they are is not asked until
// onEnchant. Nothing is changed or reserved.
Outcome Server::onEnchantPrice(Request& req)
{
    std::optional<Card> target = inventory::ownedCard(m_db, req.account->id, req.header.nParam);
    int materials = wire::decodeBody<wire::OneRequest>(req.body).value;
    if (!target)
        return refuse(req, "not the player's card");
    if (materials < 1 || materials > m_config.training.maxMaterials)
        return refuse(req, "material count outside the rules");
    if (target->enchant >= target->enchantMax)
        return refuse(req, "the card is at its maximum enchant level");
    wire::EnchantPriceAnswer b;
    b.price = clampMoney(enchantPrice(m_config.training, *target, materials));
    return reply(CMD_ENCHANT_PRICE, static_cast<int32_t>(target->cardNo), wire::encodeBody(b));
}

// Uses up bench cards to give the target enchant experience. The target itself may be serving,
// since only the materials must come from the bench. All checks, including the gold, come before
// the first random draw and the first write.
Outcome Server::onEnchant(Request& req)
{
    Account& a = *req.account;
    std::optional<Card> target = inventory::ownedCard(m_db, a.id, req.header.nParam);
    if (!target)
        return refuse(req, "not the player's card");
    std::vector<int64_t> numbers;
    std::vector<Card> materials;
    // The header number already names the target, so the count is read from the body and the
    // numbers begin after that head.
    if (!readNumbers(req.body, wire::kCountedNumbersHead, wire::countedNumbersCount(req.body), m_config.training.maxMaterials,
                     numbers))
        return refuse(req, "malformed material list");
    // benchCards would let a benched target through as its own material, and it would then be
    // deleted after being improved.
    if (std::find(numbers.begin(), numbers.end(), target->cardNo) != numbers.end())
        return refuse(req, "the target cannot be its own material");
    if (!benchCards(m_db, req, numbers, materials))
        return refuse(req, "a material is not the player's or serves a position");
    if (target->enchant >= target->enchantMax)
        return refuse(req, "the card is at its maximum enchant level");
    // Worked out before applyEnchant raises the target, as the price depends on its enchant. Taken
    // afterwards, it could be higher than the quote the player saw.
    int64_t price = enchantPrice(m_config.training, *target, static_cast<int>(materials.size()));
    if (a.gold < price)
        return refuse(req, "not enough gold");

    const auto& t = m_config.training;
    // Each material gives a base amount plus shares for its grade and enchant. With settings of
    // 10, 5 and 2, a grade 3 card at enchant 1 gives 10 + 15 + 2 = 27. The sum is capped at
    // INT_MAX before it is passed on as an int.
    int64_t gained = 0;
    for (const Card& m : materials)
        gained += t.materialExp + static_cast<int64_t>(t.materialExpPerGrade) * rules::cardGrade(m) +
                  static_cast<int64_t>(t.materialExpPerEnchant) * m.enchant;
    rules::EnchantStep step = rules::applyEnchant(target->enchant, target->enchantExp, target->enchantMax,
                                                  static_cast<int>(std::min<int64_t>(gained, INT_MAX)));
    target->enchant = step.enchant;
    target->enchantExp = step.exp;
    if (step.levels > 0) {
        // Each level adds 3 to one stat group's bonus; the client asks for the gains next (38).
        std::array<int, 6> gains{};
        // Each level draws its own group, so two levels may fall on the same one and give it 6.
        // The gains array records for the client what is added to the card here.
        for (int i = 0; i < step.levels; ++i) {
            int g = static_cast<int>(m_rng.between(1, 6));
            gains[static_cast<std::size_t>(g - 1)] += 3;
            target->bonus(g) += 3;
        }
        // One row per card. If the card gains levels again before the client has asked, the new
        // gains replace the old ones in the table; the card keeps both, as its bonuses are stored
        // with the card itself.
        auto q = m_db.query("INSERT INTO enchant_results (card_no, account, levels, g0, g1, g2, g3, g4, g5) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT(card_no) DO UPDATE SET "
                            "account = excluded.account, levels = excluded.levels, g0 = excluded.g0, g1 = excluded.g1, "
                            "g2 = excluded.g2, g3 = excluded.g3, g4 = excluded.g4, g5 = excluded.g5");
        q.bind(1, target->cardNo).bind(2, a.id).bind(3, step.levels);
        // Parameters 4 to 9 fill the columns g0 to g5, so the group drawn as 1 lands in g0.
        for (int i = 0; i < 6; ++i)
            q.bind(4 + i, gains[static_cast<std::size_t>(i)]);
        q.run();
    }
    // Written even when no level was gained, because the enchant experience has changed.
    inventory::updateCard(m_db, *target);
    for (const Card& m : materials)
        inventory::deleteCard(m_db, m.cardNo);
    // The gold check above has shown that the price is no more than the player's gold, so the
    // balance stays at zero or above.
    a.gold -= static_cast<int>(price);
    save(req);

    wire::EnchantAnswer b;
    b.price = static_cast<int32_t>(price);
    b.gained = step.gained;
    return reply(CMD_ENCHANT, static_cast<int32_t>(target->cardNo), wire::encodeBody(b));
}

// Hands over the gains that onEnchant recorded. It changes no card, because the bonuses were added
// and stored during the enchant.
Outcome Server::onEnchantLevelUp(Request& req)
{
    int64_t cardNo = req.header.nParam;
    // The account is part of the condition, so a number with gains recorded for another player is
    // answered as if nothing waited.
    auto q = m_db.query("SELECT levels, g0, g1, g2, g3, g4, g5 FROM enchant_results WHERE card_no = ?1 AND account = ?2");
    q.bind(1, cardNo).bind(2, req.account->id);
    if (!q.step())
        return refuse(req, "no enchant levels wait for that card");
    int levels = q.i32(0);
    wire::EnchantLevelUpAnswer b;
    // Column 0 holds the levels, so the six gains start at column 1.
    for (std::size_t i = 0; i < b.gained.size(); ++i)
        b.gained[i] = q.i32(1 + static_cast<int>(i));
    const int reported = wire::decodeBody<wire::PairRequest>(req.body).first;
    // A differing count is only logged. The client receives the recorded gains either way.
    if (reported != levels)
        logf(LogLevel::Warn, "account %lld: enchant of card %lld reported %d levels, the server gave %d",
             static_cast<long long>(req.account->id), static_cast<long long>(cardNo), reported, levels);
    // The gains can be fetched once; asking again for the same card is refused until another
    // enchant raises it.
    auto del = m_db.query("DELETE FROM enchant_results WHERE card_no = ?1");
    del.bind(1, cardNo);
    del.run();
    return reply(CMD_ENCHANT_LEVELUP, static_cast<int32_t>(cardNo), wire::encodeBody(b));
}

// Evolves a bench card by using up another of the same colour. As with ships, the price agreed to
// may be above the configured one, and only the configured one is charged.
Outcome Server::onMoveUp(Request& req)
{
    Account& a = *req.account;
    const auto& t = m_config.training;
    if (req.header.nParam < t.evolvePrice)
        return refuse(req, "the price the player agreed to is below the evolution price");
    const auto named = wire::decodeBody<wire::PairRequest>(req.body);
    std::optional<Card> target = inventory::ownedCard(m_db, a.id, named.first);
    std::optional<Card> material = inventory::ownedCard(m_db, a.id, named.second);
    // A card named as both target and material would be improved and then deleted, so the two must
    // differ.
    if (!target || !material || target->cardNo == material->cardNo)
        return refuse(req, "target and material must be two cards of the player");
    if (target->deployed() || material->deployed())
        return refuse(req, "a serving card cannot evolve or be material");
    if (rules::totalAbility(*target) < ::rules::kEvolveMinTotal || rules::totalAbility(*material) < ::rules::kEvolveMinTotal ||
        rules::cardColour(*target) != rules::cardColour(*material))
        return refuse(req, "the material does not match the target");
    if (!::rules::canEvolveFurther(target->level, target->enchant))
        return refuse(req, "the card cannot evolve any further");
    if (a.mineral < t.evolvePrice)
        return refuse(req, "not enough minerals");

    int group = static_cast<int>(m_rng.between(1, 6));
    int amount = static_cast<int>(m_rng.between(t.evolveAmount.lo, t.evolveAmount.hi));
    // The maximum level rises by evolveLevelCap but not past 100: with a cap of 10, a card at 95
    // gains 5 and one at 100 gains 0. The enchant maximum below follows the same rule.
    int levelCap = std::clamp(100 - target->levelMax, 0, t.evolveLevelCap);
    int enchantCap = std::clamp(100 - target->enchantMax, 0, t.evolveEnchantCap);
    // Evolution adds to the base value of a group, whereas a level-up adds to its growth and an
    // enchant to its bonus. The three are kept apart on the card.
    target->base(group) += amount;
    target->levelMax += levelCap;
    target->enchantMax += enchantCap;
    inventory::updateCard(m_db, *target);
    inventory::deleteCard(m_db, material->cardNo);
    a.mineral -= t.evolvePrice;
    save(req);

    wire::MoveupAnswer b;
    b.target = static_cast<int32_t>(target->cardNo);
    b.material = static_cast<int32_t>(material->cardNo);
    b.group = group;
    b.amount = amount;
    // The gains after the limit of 100 are reported, not the configured steps, so they match what
    // was added to the card.
    b.levelMaxGain = levelCap;
    b.enchantMaxGain = enchantCap;
    return reply(CMD_MOVEUP, t.evolvePrice, wire::encodeBody(b));
}

// Moves a bench card to another random gun position for minerals. The card is not put into service
// there; that takes onCrewChange.
Outcome Server::onPositionChange(Request& req)
{
    Account& a = *req.account;
    int price = m_config.training.positionPrice;
    if (req.header.nParam < price)
        return refuse(req, "the price the player agreed to is below the position price");
    std::optional<Card> card = inventory::ownedCard(m_db, a.id, wire::decodeBody<wire::OneRequest>(req.body).value);
    if (!card)
        return refuse(req, "not the player's card");
    if (card->deployed())
        return refuse(req, "a serving card keeps its position");
    if (a.mineral < price)
        return refuse(req, "not enough minerals");
    // Any other position, each equally likely.
    int next = static_cast<int>(m_rng.between(1, 14));
    // Steps over the present position. For a card at 5, draws of 1 to 4 stand and draws of 5 to 14
    // become 6 to 15, so 5 cannot come up and the other fourteen are equally likely.
    if (next >= card->cannon)
        next += 1;
    card->cannon = std::clamp(next, 1, 15);
    inventory::updateCard(m_db, *card);
    a.mineral -= price;
    save(req);
    wire::PositionChangeAnswer b;
    b.card = static_cast<int32_t>(card->cardNo);
    b.cannon = card->cannon;
    return reply(CMD_POSITION_CHANGE, price, wire::encodeBody(b));
}

} // namespace srv
