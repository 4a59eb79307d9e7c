// Crew and ship management: change, sale, evolution, enchant, repair and position.

#include "ServerHarness.hpp"

#include "Factory.hpp"
#include "GameRules.hpp"

using namespace srvtest;

namespace {

// Each test starts with two fresh players. After sign-up a player owns one ship, which is in use,
// and fifteen serving cards; the totals checked at the end of the tests count from there. A
// refused request comes back as a closed answer, and the tests go on using the same session after
// it.
class Fleet : public ::testing::Test {
protected:
    // Gives all three entries of hull and evasion the same value. The ship is not in use, so it
    // can be sold or used as material, and the returned copy carries the number that requests
    // refer to.
    srv::Ship addShip(int type = 1, int hull = 100, int evasion = 10)
    {
        srv::Ship sh;
        sh.owner = id;
        sh.type = type;
        sh.hull = {hull, hull, hull};
        sh.evasion = {evasion, evasion, evasion};
        srv::inventory::insertShip(*h.db, sh);
        return sh;
    }
    // Replaces both balances rather than adding to them, so a test that needs only one currency
    // still sets the other.
    void setMoney(int gold, int minerals) { h.setMoney(id, gold, minerals); }

    // The order of these members matters: they are initialised from top to bottom, and each
    // sign-up needs the harness and its session to exist already.
    Harness h;
    srv::Session& s = h.session();
    int64_t id = h.signUp(s, "sailor1", "Blackbeard");
    srv::Session& other = h.session();
    int64_t otherId = h.signUp(other, "sailor2", "Redbeard");
};

TEST_F(Fleet, ShipChangeEquipsOnlyTheNamedShipOfThePlayer)
{
    srv::Ship second = addShip(2);
    EXPECT_EQ(h.send(s, Req(CMD_SHIP_CHANGE).param(static_cast<int32_t>(second.shipNo))).param(), second.shipNo);
    int inUse = 0;
    // Goes through all ships of the player, because equipping the new one must also release the
    // one used before; a check of the new ship alone would miss two in use.
    for (const auto& sh : h.ships(id))
        if (sh.inUse > 0) {
            ++inUse;
            EXPECT_EQ(sh.shipNo, second.shipNo);
        }
    EXPECT_EQ(inUse, 1);
    // This ship exists, so ownership is what the refusal tests.
    int64_t theirs = h.ships(otherId)[0].shipNo;
    EXPECT_TRUE(h.send(s, Req(CMD_SHIP_CHANGE).param(static_cast<int32_t>(theirs))).closed());
}

TEST_F(Fleet, ShipSaleQuotesThenSellsShipsNotInUse)
{
    srv::Ship a = addShip(2);
    srv::Ship b = addShip(3);
    // The count travels in the header parameter and the body holds one four-byte number per ship,
    // hence 8 bytes for two.
    Req quote(CMD_SHIP_SELL_PRICE, 8);
    quote.param(2).i32(0, static_cast<int32_t>(a.shipNo)).i32(4, static_cast<int32_t>(b.shipNo));
    int offered = h.send(s, quote).param();
    // Each ship brings a fixed sum plus an amount per grade. Taking both from the configuration
    // keeps the test valid when prices are changed.
    int expected = 2 * h.config.sale.ship + h.config.sale.shipPerGrade * (srv::rules::shipGrade(a) + srv::rules::shipGrade(b));
    EXPECT_EQ(offered, expected);

    // Read after the quote, so the difference checked below is due to the sale alone.
    int gold = h.account(id).gold;
    Req sell(CMD_SHIP_SELL, 8);
    sell.param(2).i32(0, static_cast<int32_t>(a.shipNo)).i32(4, static_cast<int32_t>(b.shipNo));
    Answer sold = h.send(s, sell);
    EXPECT_EQ(sold.param(), expected);
    // Four bytes for the count and four for each of the two sold ships: 4 + 2 x 4 = 12.
    ASSERT_EQ(sold.size(), 12u);
    EXPECT_EQ(sold.i32(0), 2);
    EXPECT_EQ(sold.i32(4), a.shipNo);
    EXPECT_EQ(h.account(id).gold, gold + expected);
    // What remains is the ship in use.
    EXPECT_EQ(h.ships(id).size(), 1u);
}

TEST_F(Fleet, ShipSaleRefusals)
{
    int64_t inUse = h.ships(id)[0].shipNo;
    int64_t theirs = h.ships(otherId)[0].shipNo;
    srv::Ship spare = addShip(2);
    // The count is kept apart from the list of numbers so that the two can disagree, as they do
    // when three ships are claimed and one is sent.
    struct Case {
        const char* what;
        int count;
        std::vector<int64_t> numbers;
    } cases[] = {
        {"the ship in use", 1, {inUse}},
        {"another player's ship", 1, {theirs}},
        {"the same ship twice", 2, {spare.shipNo, spare.shipNo}},
        {"more numbers claimed than sent", 3, {spare.shipNo}},
        {"eleven ships", 11, {spare.shipNo}},
        {"none", 0, {}},
    };
    for (const auto& c : cases) {
        // The body is sized by the numbers really sent, not by the claimed count.
        Req r(CMD_SHIP_SELL, 4 * c.numbers.size());
        r.param(c.count);
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            r.i32(4 * i, static_cast<int32_t>(c.numbers[i]));
        EXPECT_TRUE(h.send(s, r).closed()) << c.what;
    }
    // The starting ship and the spare are both still there, so the request naming the spare twice
    // did not sell it even once before being refused.
    EXPECT_EQ(h.ships(id).size(), 2u);
    EXPECT_EQ(h.ships(otherId).size(), 1u);
}

TEST_F(Fleet, ShipEvolutionNeedsAMatchingMaterialAndTheMinerals)
{
    srv::Ship target = addShip(2);
    srv::Ship material = addShip(2);
    srv::Ship otherType = addShip(3);
    setMoney(0, 500);
    // The header parameter is the price the client agreed to; the body names the target first and
    // the material second.
    auto evolve = [&](int64_t t, int64_t m, int price) {
        return h.send(s, Req(CMD_SHIP_UPGRADE, 8).param(price).i32(0, static_cast<int32_t>(t)).i32(4, static_cast<int32_t>(m)));
    };
    EXPECT_TRUE(evolve(target.shipNo, otherType.shipNo, 200).closed()) << "another ship type";
    EXPECT_TRUE(evolve(target.shipNo, target.shipNo, 200).closed()) << "itself";
    // The player has 500 minerals here, so it is the differing price that is refused, not a lack
    // of funds. The refusals are tried before the success because the success uses up the
    // material.
    EXPECT_TRUE(evolve(target.shipNo, material.shipNo, 199).closed()) << "a lower agreed price";

    Answer e = evolve(target.shipNo, material.shipNo, 200);
    ASSERT_EQ(e.size(), 16u);
    EXPECT_EQ(e.param(), 200);
    // Offset 8 tells which of the ship's values improved, numbered from 1, and offset 12 by how
    // much.
    int p = e.i32(8);
    int amount = e.i32(12);
    // A number outside 1 to 6 must stop the test, as it is passed to value() below.
    ASSERT_GE(p, 1);
    ASSERT_LE(p, 6);
    EXPECT_TRUE(h.config.shipEvolution.amount.contains(amount));
    // Read again from the database, because target is a copy from before the evolution and serves
    // as the baseline.
    srv::Ship after = *srv::inventory::ownedShip(*h.db, id, target.shipNo);
    EXPECT_EQ(after.value(p), target.value(p) + amount);
    EXPECT_FALSE(srv::inventory::ownedShip(*h.db, id, material.shipNo));
    // 500 - 200 = 300: the three refused attempts cost nothing.
    EXPECT_EQ(h.account(id).mineral, 300);

    setMoney(0, 199);
    // The first material is gone, so a new one is needed to make the missing mineral the only
    // obstacle.
    srv::Ship m2 = addShip(2);
    EXPECT_TRUE(evolve(target.shipNo, m2.shipNo, 200).closed()) << "too few minerals";
}

TEST_F(Fleet, CrewChangeSwapsTheServingCardWithinTheCostLimit)
{
    srv::Card serving = srv::inventory::deployed(*h.db, id)[4];   // position 5
    // The second argument is the value given to each of the card's six abilities and the third is
    // its position, so this is a weak card that fits position 5.
    srv::Card newcomer = h.addBenchCard(id, 5, 5);
    EXPECT_EQ(h.send(s, Req(CMD_CREW_CHANGE, 4).param(5).i32(0, static_cast<int32_t>(newcomer.cardNo))).param(), 5);
    // A formation above 0 means the card serves and 0 means it is on the bench. Checking both
    // cards and the total of 15 shows a true swap, with no position left empty or filled twice.
    EXPECT_GT(srv::inventory::ownedCard(*h.db, id, newcomer.cardNo)->formation, 0);
    EXPECT_EQ(srv::inventory::ownedCard(*h.db, id, serving.cardNo)->formation, 0);
    EXPECT_EQ(srv::inventory::deployed(*h.db, id).size(), 15u);

    srv::Card wrongPosition = h.addBenchCard(id, 5, 6);
    EXPECT_TRUE(h.send(s, Req(CMD_CREW_CHANGE, 4).param(5).i32(0, static_cast<int32_t>(wrongPosition.cardNo))).closed());

    srv::Card expensive = h.addBenchCard(id, 400, 5);   // cost far above the remaining limit
    EXPECT_TRUE(h.send(s, Req(CMD_CREW_CHANGE, 4).param(5).i32(0, static_cast<int32_t>(expensive.cardNo))).closed());
    EXPECT_EQ(srv::inventory::ownedCard(*h.db, id, expensive.cardNo)->formation, 0);

    // Ability and position are the same as for the card accepted above, which leaves ownership as
    // the reason for refusal.
    srv::Card theirs = h.addBenchCard(otherId, 5, 5);
    EXPECT_TRUE(h.send(s, Req(CMD_CREW_CHANGE, 4).param(5).i32(0, static_cast<int32_t>(theirs.cardNo))).closed());
}

TEST_F(Fleet, CrewSaleSellsBenchCardsOnly)
{
    srv::Card a = h.addBenchCard(id);
    srv::Card b = h.addBenchCard(id, 60);
    int64_t serving = srv::inventory::deployed(*h.db, id)[0].cardNo;
    int64_t theirs = h.addBenchCard(otherId).cardNo;

    Req quote(CMD_CREW_SELL_PRICE, 8);
    quote.param(2).i32(0, static_cast<int32_t>(a.cardNo)).i32(4, static_cast<int32_t>(b.cardNo));
    const auto& sale = h.config.sale;
    // The same scheme as for ships: a fixed sum per card plus an amount per grade, added up over
    // both.
    int expected = 2 * sale.card + sale.cardPerGrade * (srv::rules::cardGrade(a) + srv::rules::cardGrade(b));
    EXPECT_EQ(h.send(s, quote).param(), expected);

    // One card breaks the bench rule and the other the ownership rule, and each is sent in a
    // request of its own so that neither hides the other.
    for (int64_t forbidden : {serving, theirs})
        EXPECT_TRUE(h.send(s, Req(CMD_CREW_SELL, 4).param(1).i32(0, static_cast<int32_t>(forbidden))).closed());

    int gold = h.account(id).gold;
    Req sell(CMD_CREW_SELL, 8);
    sell.param(2).i32(0, static_cast<int32_t>(a.cardNo)).i32(4, static_cast<int32_t>(b.cardNo));
    Answer sold = h.send(s, sell);
    EXPECT_EQ(sold.param(), expected);
    EXPECT_EQ(sold.i32(0), 2);
    EXPECT_EQ(h.account(id).gold, gold + expected);
    // Both bench cards are gone and the serving crew is whole; the other player keeps fifteen plus
    // the bench card added above.
    EXPECT_EQ(h.cards(id).size(), 15u);
    EXPECT_EQ(h.cards(otherId).size(), 16u);
}

TEST_F(Fleet, InstantRepair)
{
    // One gold short of the price. The balance is set before the account is read, since the update
    // below writes that copy back and would otherwise restore the old gold.
    setMoney(h.config.repair.instantPrice - 1, 0);
    srv::Account a = h.account(id);
    // Only the last of the six weapons is damaged, so the answer must show a repair in one slot
    // and none in the others.
    a.weapon = {100, 100, 100, 100, 100, 95};
    h.update(a);
    EXPECT_TRUE(h.send(s, Req(CMD_REPAIR_NOW).param(2500)).closed()) << "too little gold";

    setMoney(h.config.repair.instantPrice, 0);
    Answer r = h.send(s, Req(CMD_REPAIR_NOW).param(2500));
    EXPECT_EQ(r.param(), 2500);
    // The answer holds four bytes per weapon with the amount restored: weapon 5 is at 5 x 4 = 20
    // and went from 95 to 100.
    EXPECT_EQ(r.i32(20), 5);
    EXPECT_EQ(r.i32(0), 0);
    EXPECT_EQ(h.account(id).gold, 0);
    EXPECT_EQ(h.account(id).weapon[5], 100);

    // The weapons are whole after the first repair, so this request is answered rather than
    // refused, with a charge of 0.
    setMoney(5000, 0);
    Answer nothing = h.send(s, Req(CMD_REPAIR_NOW).param(2500));
    EXPECT_EQ(nothing.param(), 0) << "nothing damaged, nothing charged";
    EXPECT_EQ(h.account(id).gold, 5000);
}

TEST_F(Fleet, EnchantQuotesAppliesAndHandsOutTheStatGains)
{
    srv::Card target = srv::inventory::deployed(*h.db, id)[0];   // a serving card may be enchanted
    std::vector<srv::Card> materials;
    for (int i = 0; i < 3; ++i)
        materials.push_back(h.addBenchCard(id, 10));
    setMoney(100000, 0);

    // The quote needs only the target and the number of materials, since the price is a flat
    // amount for each; the materials are not named until the enchant itself.
    Answer quote = h.send(s, Req(CMD_ENCHANT_PRICE, 4).param(static_cast<int32_t>(target.cardNo)).i32(0, 3));
    int price = quote.i32(0);
    EXPECT_EQ(price, 3 * h.config.training.enchantPrice);

    // 16 bytes: the count at offset 0, then three card numbers at 4, 8 and 12.
    Req apply(CMD_ENCHANT, 16);
    apply.param(static_cast<int32_t>(target.cardNo)).i32(0, 3);
    for (std::size_t i = 0; i < 3; ++i)
        apply.i32(4 + 4 * i, static_cast<int32_t>(materials[i].cardNo));
    Answer e = h.send(s, apply);
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e.i32(0), price);
    int gained = e.i32(4);
    // Three grade-2 materials: 3 x (5 + 5 x 2) = 45 experience.
    EXPECT_EQ(gained, 45);
    EXPECT_EQ(h.account(id).gold, 100000 - price);
    for (const auto& m : materials)
        EXPECT_FALSE(srv::inventory::ownedCard(*h.db, id, m.cardNo));

    // The client's loop: 45 covers level 0 (10) and level 1 (20), leaving 15.
    srv::Card after = *srv::inventory::ownedCard(*h.db, id, target.cardNo);
    EXPECT_EQ(after.enchant, 2);
    EXPECT_EQ(after.enchantExp, 15);
    // Sends the level and the leftover experience the client worked out for itself; they match the
    // stored 2 and 15.
    Answer gains = h.send(s, Req(CMD_ENCHANT_LEVELUP, 8).param(static_cast<int32_t>(target.cardNo)).i32(0, 2).i32(4, 15));
    ASSERT_EQ(gains.size(), 24u);
    int total = 0;
    for (std::size_t g = 0; g < 6; ++g) {
        total += gains.i32(4 * g);
        // The copy in after was read before this request and already includes the gains. The
        // enchant itself stores them, and this request only tells the client what they were.
        // Abilities are numbered from 1 but laid out from offset 0, hence the g + 1.
        EXPECT_EQ(after.bonus(static_cast<int>(g) + 1), target.bonus(static_cast<int>(g) + 1) + gains.i32(4 * g));
    }
    EXPECT_EQ(total, 6);
    EXPECT_TRUE(h.send(s, Req(CMD_ENCHANT_LEVELUP, 8).param(static_cast<int32_t>(target.cardNo))).closed()) << "gains are handed out once";
}

TEST_F(Fleet, EnchantRefusals)
{
    srv::Card target = h.addBenchCard(id);
    srv::Card material = h.addBenchCard(id);
    int64_t serving = srv::inventory::deployed(*h.db, id)[0].cardNo;
    int64_t theirs = h.addBenchCard(otherId).cardNo;
    // Always claims one material, so the refusals below differ only in the cards named and, for
    // the last one, the gold.
    auto enchant = [&](int64_t t, int64_t m) {
        return h.send(s, Req(CMD_ENCHANT, 8).param(static_cast<int32_t>(t)).i32(0, 1).i32(4, static_cast<int32_t>(m)));
    };
    // Ample gold for the ownership and card checks, so the price cannot be what refuses them.
    setMoney(100000, 0);
    EXPECT_TRUE(enchant(target.cardNo, serving).closed()) << "a serving card as material";
    EXPECT_TRUE(enchant(target.cardNo, theirs).closed()) << "another player's material";
    EXPECT_TRUE(enchant(theirs, material.cardNo).closed()) << "another player's target";
    EXPECT_TRUE(enchant(target.cardNo, target.cardNo).closed()) << "the target as its own material";
    setMoney(0, 0);
    EXPECT_TRUE(enchant(target.cardNo, material.cardNo).closed()) << "too little gold";
    // Fifteen serving cards and two on the bench: no refusal used up a material.
    EXPECT_EQ(h.cards(id).size(), 17u);
}

TEST_F(Fleet, EnchantNeverPassesTheMaximumLevel)
{
    srv::Card target = h.addBenchCard(id);
    // The limit has to be written back to the database, because the server reads the card from
    // there and not from this copy.
    target.enchantMax = 1;
    srv::inventory::updateCard(*h.db, target);
    std::vector<srv::Card> materials;
    for (int i = 0; i < 10; ++i)
        materials.push_back(h.addBenchCard(id, 300));   // far more experience than needed
    setMoney(1'000'000, 0);
    // 4 bytes for the count and 10 x 4 for the card numbers.
    Req apply(CMD_ENCHANT, 44);
    apply.param(static_cast<int32_t>(target.cardNo)).i32(0, 10);
    for (std::size_t i = 0; i < 10; ++i)
        apply.i32(4 + 4 * i, static_cast<int32_t>(materials[i].cardNo));
    Answer e = h.send(s, apply);
    // Capped so that the client's loop (while need < exp) stops at level 1: 10 + 20.
    EXPECT_EQ(e.i32(4), 30);
    // With 30 experience, level 0 takes 10 and leaves 20; level 1 needs 20, and 20 < 20 is false,
    // so the level stays at 1. One point more would carry the client's loop past the maximum.
    EXPECT_EQ(srv::inventory::ownedCard(*h.db, id, target.cardNo)->enchant, 1);
}

TEST_F(Fleet, CardEvolution)
{
    // Six abilities of 30 add up to 180, well above the 99 that the weak card fails to pass.
    srv::Card target = h.addBenchCard(id, 30);
    srv::Card material = h.addBenchCard(id, 30);
    srv::Card weak = h.addBenchCard(id, 5);   // total ability 30: not above 99
    // Exactly enough for one evolution, so the second call can succeed only if the refused first
    // one was free.
    setMoney(0, 200);
    auto evolve = [&](int64_t t, int64_t m) {
        return h.send(s, Req(CMD_MOVEUP, 8).param(200).i32(0, static_cast<int32_t>(t)).i32(4, static_cast<int32_t>(m)));
    };
    EXPECT_TRUE(evolve(target.cardNo, weak.cardNo).closed());
    Answer e = evolve(target.cardNo, material.cardNo);
    ASSERT_EQ(e.size(), 24u);
    EXPECT_EQ(e.param(), 200);
    // Offset 8 names the ability that grew and 12 its gain; 16 and 20 hold what was added to the
    // level and enchant limits.
    int g = e.i32(8);
    srv::Card after = *srv::inventory::ownedCard(*h.db, id, target.cardNo);
    EXPECT_EQ(after.base(g), 30 + e.i32(12));
    EXPECT_EQ(after.levelMax, target.levelMax + e.i32(16));
    EXPECT_EQ(after.enchantMax, target.enchantMax + e.i32(20));
    EXPECT_FALSE(srv::inventory::ownedCard(*h.db, id, material.cardNo));
    EXPECT_EQ(h.account(id).mineral, 0);
}

TEST_F(Fleet, PositionChangeMovesABenchCardElsewhere)
{
    srv::Card card = h.addBenchCard(id, 10, 7);
    setMoney(0, 400);
    Answer p = h.send(s, Req(CMD_POSITION_CHANGE, 4).param(200).i32(0, static_cast<int32_t>(card.cardNo)));
    EXPECT_EQ(p.i32(0), card.cardNo);
    int position = p.i32(4);
    // The new position may be any of the fifteen except the old one, so the test checks the range
    // and that it differs from 7 rather than a fixed value.
    EXPECT_GE(position, 1);
    EXPECT_LE(position, 15);
    EXPECT_NE(position, 7);
    EXPECT_EQ(srv::inventory::ownedCard(*h.db, id, card.cardNo)->cannon, position);
    EXPECT_EQ(h.account(id).mineral, 200);

    // 200 minerals are left, enough for another change, so this is refused because the card
    // serves.
    int64_t serving = srv::inventory::deployed(*h.db, id)[0].cardNo;
    EXPECT_TRUE(h.send(s, Req(CMD_POSITION_CHANGE, 4).param(200).i32(0, static_cast<int32_t>(serving))).closed());
    setMoney(0, 199);
    EXPECT_TRUE(h.send(s, Req(CMD_POSITION_CHANGE, 4).param(200).i32(0, static_cast<int32_t>(card.cardNo))).closed());
}

} // namespace
