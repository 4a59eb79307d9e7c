// League battles: the opponent, the result and the chain after it.

#include "ServerHarness.hpp"

#include "GameRules.hpp"

#include <set>

using namespace srvtest;

namespace {

// Plays league battles through three kinds of request: a start that picks an opponent and takes
// fuel, a result that pays rewards and wears the weapons, and the follow-ups for experience,
// level-ups, the reward box and the ranking. The server remembers the battle between start and
// result, so a report needs a start before it and enough time on the test clock. Tests edit stored
// accounts and cards to reach a limit, then compare the answer with what was saved. Those that
// need other settings build a second Harness.
class Battle : public ::testing::Test {
protected:
    Answer start() { return h.send(s, Req(CMD_BATTLE_START).param(1)); }
    Answer report(bool win, int damage)
    {
        return h.send(s, Req(CMD_BATTLE_RESULT, 8).param(win ? 1 : 0).i32(0, 0).i32(4, damage));
    }

    Harness h;
    srv::Session& s = h.session();
    int64_t id = h.signUp(s, "sailor1", "Blackbeard");
};

TEST_F(Battle, StartAgainstAGeneratedCrewWhenTheLeagueIsEmpty)
{
    int fuel = h.account(id).fuel;
    Answer b = start();
    // 44 bytes of opponent data, 15 cards of 140 and a ship of 72: 44 + 2100 puts the ship at 2144
    // and the end at 2216.
    ASSERT_EQ(b.size(), 2216u);
    EXPECT_EQ(b.flag(), 0);
    EXPECT_EQ(b.i32(0), h.config.battle.fuelCost);
    EXPECT_EQ(h.account(id).fuel, fuel - h.config.battle.fuelCost);
    std::string name = b.body().text(4, 20);
    // With no other captain in the league, the name has to come from the configured list.
    EXPECT_NE(std::find(h.config.league.npcNames.begin(), h.config.league.npcNames.end(), name), h.config.league.npcNames.end());
    EXPECT_EQ(b.i32(24), 1);   // the player's place
    // Every position is manned, so every gun type can fire.
    for (int i = 0; i < 15; ++i) {
        wire::PacketReader card = b.body().sub(44 + 140 * static_cast<std::size_t>(i), 140);
        EXPECT_EQ(card.i32(12), i + 1);
        EXPECT_GT(card.i32(16), 0);
    }
    wire::PacketReader ship = b.body().sub(2144, 72);
    EXPECT_GT(ship.i32(28), 0);
    EXPECT_GT(ship.i32(32), 0);
}

TEST_F(Battle, StartAgainstAnotherCaptainOfTheLeague)
{
    srv::Session& other = h.session();
    // The rival starts in the same league and is the only other captain there, so the choice of
    // opponent is certain.
    int64_t rival = h.signUp(other, "sailor2", "Redbeard");
    Answer b = start();
    EXPECT_EQ(b.body().text(4, 20), "Redbeard");
    // A set, because the test asks only whose cards were sent, not in which order.
    std::set<int64_t> rivalCards;
    for (const auto& c : h.cards(rival))
        rivalCards.insert(c.cardNo);
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(rivalCards.count(b.body().sub(44 + 140 * static_cast<std::size_t>(i), 140).i32(0)));
    EXPECT_EQ(b.body().sub(2144, 72).i32(0), h.ships(rival)[0].shipNo);
}

TEST_F(Battle, StartWithoutFuelIsRefused)
{
    srv::Account a = h.account(id);
    // One unit short of the cost. A refused start must leave the fuel as it was, with no partial
    // charge.
    a.fuel = h.config.battle.fuelCost - 1;
    h.update(a);
    EXPECT_TRUE(start().closed());
    EXPECT_EQ(h.account(id).fuel, a.fuel);
}

TEST_F(Battle, AWinPaysTheRewardsAndWearsTheWeapons)
{
    start();
    // The server measures the time since the start; without this step the win would be judged too
    // quick and booked as a loss.
    h.clock.advance(20);
    // Taken after the start, so the differences below come from the report alone.
    srv::Account before = h.account(id);
    Answer r = report(true, 100);
    ASSERT_EQ(r.size(), 44u);
    EXPECT_EQ(r.param(), 1);
    const auto& win = h.config.battle.win;
    EXPECT_EQ(r.i32(0), 0);
    EXPECT_EQ(r.i32(4), win.gold);
    EXPECT_EQ(r.i32(8), win.mineral);
    EXPECT_EQ(r.i32(12), win.crewExp);
    EXPECT_EQ(r.i32(16), win.accountExp);
    srv::Account after = h.account(id);
    EXPECT_EQ(after.winCount, before.winCount + 1);
    EXPECT_EQ(after.battleCount, before.battleCount + 1);
    EXPECT_EQ(after.gold, before.gold + win.gold);
    EXPECT_EQ(after.exp, before.exp + win.accountExp);
    // Wear is sent as six numbers from offset 20, which end at 44. The random amounts cannot be
    // predicted, so each is checked against the configured range and then against the drop in the
    // stored weapon.
    for (std::size_t i = 0; i < 6; ++i) {
        int wear = r.i32(20 + 4 * i);
        EXPECT_TRUE(win.wear.contains(wear)) << wear;
        EXPECT_EQ(after.weapon[i], before.weapon[i] - wear);
    }
    for (const auto& c : h.cards(id))
        EXPECT_EQ(c.exp, c.deployed() ? win.crewExp : 0);

    EXPECT_TRUE(report(true, 100).closed()) << "a battle is reported once";
}

TEST_F(Battle, AnImplausibleWinCountsAsALossWithThePenalty)
{
    struct Case {
        int seconds;
        int damage;
    } cases[] = {
        {0, 100},         // sooner than the start popup and countdown allow
        {20, 1'000'000},  // more damage than the ship had
        {20, -5},
    };
    // The player claims a win each time, but the answer says 0, a loss with the penalty flag set.
    for (const auto& c : cases) {
        start();
        h.clock.advance(c.seconds);
        int minerals = h.account(id).mineral;
        Answer r = report(true, c.damage);
        EXPECT_EQ(r.param(), 0) << c.damage;
        EXPECT_EQ(r.i32(0), 1) << "penalty flag";
        EXPECT_EQ(r.i32(4), h.config.battle.loss.gold);
        // The penalty takes 2 minerals on top of the normal result of a loss, so the loss reward
        // is still added.
        EXPECT_EQ(h.account(id).mineral, minerals - 2 + h.config.battle.loss.mineral);
        h.clock.advance(1000);
    }
}

TEST_F(Battle, WearNeverTakesAWeaponBelowZero)
{
    srv::Account a = h.account(id);
    // Weapons this close to 0 can have less left than the wear that is drawn. The answer must
    // report the amount really taken, not the amount drawn, or the client's figures would drift
    // from the stored ones.
    a.weapon = {1, 0, 2, 0, 1, 0};
    h.update(a);
    start();
    h.clock.advance(20);
    Answer r = report(false, 1);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_LE(r.i32(20 + 4 * i), a.weapon[i]);
    for (int w : h.account(id).weapon)
        EXPECT_GE(w, 0);
}

TEST_F(Battle, CrewExperienceAndLevelUps)
{
    // Give one serving card enough experience for a level and one more at its maximum level.
    std::vector<srv::Card> crew = srv::inventory::deployed(*h.db, id);
    srv::Card ready = crew[0];
    // Exactly the needed amount, which is enough for one level and leaves 0 afterwards.
    ready.exp = srv::rules::cardLevelNeed(ready.level);
    srv::inventory::updateCard(*h.db, ready);
    srv::Card maxed = crew[1];
    maxed.level = maxed.levelMax;
    // A card at its maximum level keeps its experience but cannot turn it into a level.
    maxed.exp = 1000;
    srv::inventory::updateCard(*h.db, maxed);

    // Room for sixteen numbers with a count of fifteen: the extra one at offset 60 is a card the
    // player does not own, and it must not disturb the answer.
    Req exp(CMD_CARD_EXP, 4 * 16);
    exp.param(15);
    for (int i = 0; i < 15; ++i)
        exp.i32(4 * static_cast<std::size_t>(i), static_cast<int32_t>(crew[static_cast<std::size_t>(i)].cardNo));
    exp.i32(60, 999999);   // a number past the fifteen is not read
    Answer e = h.send(s, exp);
    EXPECT_EQ(e.param(), 15);
    EXPECT_EQ(e.i32(0), ready.cardNo);
    EXPECT_EQ(e.i32(4), ready.exp);

    // Asks for three cards, but the second is at its maximum and the third has no experience.
    // Cards that cannot level are left out of the answer; they do not fail the request.
    Answer l = h.send(s, Req(CMD_CARD_LEVELUP, 12).param(3).i32(0, static_cast<int32_t>(ready.cardNo))
                             .i32(4, static_cast<int32_t>(maxed.cardNo)).i32(8, static_cast<int32_t>(crew[2].cardNo)));
    ASSERT_EQ(l.param(), 1) << "only the ready card levels";
    EXPECT_EQ(l.i32(0), ready.cardNo);
    int group = l.i32(4);
    // Fatal checks, because the group sent by the server is used below to look up the growth that
    // should have risen by 3.
    ASSERT_GE(group, 1);
    ASSERT_LE(group, 6);
    srv::Card after = *srv::inventory::ownedCard(*h.db, id, ready.cardNo);
    EXPECT_EQ(after.level, ready.level + 1);
    EXPECT_EQ(after.exp, 0);
    EXPECT_EQ(after.growth(group), ready.growth(group) + 3);
}

TEST_F(Battle, AccountLevelUpOnlyWhenTheExperienceIsThere)
{
    srv::Account a = h.account(id);
    a.level = 2;
    // One point short, so the level-up is refused; adding that point below meets the need exactly
    // and leaves 0.
    a.exp = srv::rules::accountLevelNeed(2) - 1;
    h.update(a);
    EXPECT_EQ(h.send(s, Req(CMD_ACCOUNT_GET_EXP)).param(), a.exp);
    EXPECT_TRUE(h.send(s, Req(CMD_ACCOUNT_LEVELUP)).closed());

    a.exp += 1;
    // Emptied so that the refill to fuelMax shows.
    a.fuel = 0;
    h.update(a);
    Answer up = h.send(s, Req(CMD_ACCOUNT_LEVELUP));
    ASSERT_EQ(up.size(), 16u);
    const auto& r = h.config.accountLevelUp;
    // The gold is scaled by the level reached, 3, not by the level left behind, 2.
    EXPECT_EQ(up.i32(0), r.gold + r.goldPerLevel * 3);
    EXPECT_EQ(up.i32(8), r.crewCost);
    EXPECT_EQ(up.i32(12), a.fuelMax);
    srv::Account b = h.account(id);
    EXPECT_EQ(b.level, 3);
    EXPECT_EQ(b.exp, 0);
    EXPECT_EQ(b.gold, a.gold + up.i32(0));
    EXPECT_EQ(b.crewCostMax, a.crewCostMax + r.crewCost);

    b.level = 100;
    b.exp = 1'000'000;
    h.update(b);
    EXPECT_TRUE(h.send(s, Req(CMD_ACCOUNT_LEVELUP)).closed()) << "level 100 is the last";
}

TEST_F(Battle, TheRewardBoxOpensOncePerBattle)
{
    srv::Config c = testConfig();
    // 1000 per mille makes every win carry a box, which removes chance from the test.
    c.battle.win.boxPermille = 1000;
    Harness certain(c);
    srv::Session& p = certain.session();
    int64_t pid = certain.signUp(p, "sailor1", "Blackbeard");
    EXPECT_EQ(certain.send(p, Req(CMD_CARD_FLIP)).param(), 0) << "no battle, no box";
    certain.send(p, Req(CMD_BATTLE_START).param(1));
    certain.clock.advance(20);
    certain.send(p, Req(CMD_BATTLE_RESULT, 8).param(1).i32(4, 10));
    Answer won = certain.send(p, Req(CMD_CARD_FLIP));
    ASSERT_EQ(won.param(), 1);
    ASSERT_EQ(won.size(), 140u);
    // The card in the box is already in the collection when the answer shows it, so the player
    // cannot lose it by disconnecting.
    EXPECT_TRUE(srv::inventory::ownedCard(*certain.db, pid, won.i32(0)).has_value());
    EXPECT_EQ(certain.send(p, Req(CMD_CARD_FLIP)).param(), 0);
}

TEST_F(Battle, AnUnopenedBoxIsSettledAtTheNextLoginOrBattle)
{
    // The connection went after the report, before the box: the next login (or, without one,
    // the next battle) opens it, and its card is in the collection the login's card list shows.
    srv::Config c = testConfig();
    c.battle.win.boxPermille = 1000;
    // Each case runs on its own Harness, so the card counts of one path cannot affect the other.
    const struct { const char* what; bool relogin; } cases[] = {{"next login", true}, {"next battle", false}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        Harness certain(c);
        srv::Session& p = certain.session();
        int64_t pid = certain.signUp(p, "sailor1", "Blackbeard");
        certain.send(p, Req(CMD_BATTLE_START).param(1));
        certain.clock.advance(20);
        certain.send(p, Req(CMD_BATTLE_RESULT, 8).param(1).i32(4, 10));
        // Counted after the win, so the one extra card expected below can only come from the box.
        const std::size_t cards = certain.cards(pid).size();
        if (t.relogin) {
            srv::Session& again = certain.session();
            EXPECT_EQ(certain.login(again, "sailor1", "secret").param(), 1);
            EXPECT_EQ(certain.cards(pid).size(), cards + 1);
            EXPECT_EQ(certain.send(again, Req(CMD_CARD_FLIP)).param(), 0) << "settled once, not offered again";
            // A further login must find nothing left to settle, which the card count after the
            // branch confirms.
            EXPECT_EQ(certain.login(again, "sailor1", "secret").param(), 1);
        } else {
            // The old box is opened before the new battle replaces the record of the last one, or
            // its card would be lost.
            certain.send(p, Req(CMD_BATTLE_START).param(1));
            EXPECT_EQ(certain.cards(pid).size(), cards + 1);
            EXPECT_EQ(certain.send(p, Req(CMD_CARD_FLIP)).param(), 0) << "the new battle has no box yet";
        }
        EXPECT_EQ(certain.cards(pid).size(), cards + 1) << "one box, one card";
    }
}

TEST_F(Battle, ScoreClimbsTheLeagues)
{
    srv::Config c = testConfig();
    c.league.promoteScore = 20;
    c.battle.win.score = 10;
    Harness fast(c);
    srv::Session& p = fast.session();
    int64_t pid = fast.signUp(p, "sailor1", "Blackbeard");
    // Two wins of 10 points reach the promotion score of 20 exactly. That is enough to move from
    // league 1 to 2, and the score starts again at 0.
    for (int i = 0; i < 2; ++i) {
        fast.send(p, Req(CMD_BATTLE_START).param(1));
        fast.clock.advance(20);
        fast.send(p, Req(CMD_BATTLE_RESULT, 8).param(1).i32(4, 10));
    }
    srv::Account a = fast.account(pid);
    EXPECT_EQ(a.league, 2);
    EXPECT_EQ(a.score, 0);
}

TEST_F(Battle, LeagueRankingListsTheLeague)
{
    srv::Session& s2 = h.session();
    int64_t second = h.signUp(s2, "sailor2", "Redbeard");
    // Scores are set by hand, 50 against 30, so that the captain who signed up later ranks first
    // and order of arrival cannot pass for ranking.
    srv::Account a = h.account(second);
    a.score = 50;
    h.update(a);
    srv::Account me = h.account(id);
    me.score = 30;
    me.battleCount = 4;
    me.winCount = 3;
    h.update(me);

    Answer r = h.send(s, Req(CMD_LEAGUE_RANK));
    EXPECT_EQ(r.param(), 2);
    // A header of 16 bytes about the player, then 28 for each captain. The second record begins at
    // 44, so its name, 4 bytes in, is at 48.
    ASSERT_EQ(r.size(), 16u + 2 * 28u);
    EXPECT_EQ(r.i32(0), 1);
    EXPECT_EQ(r.i32(4), 2);                      // second place
    // A percentage of battles won: 3 of 4 is 75.
    EXPECT_FLOAT_EQ(r.body().f32(8), 75.0f);
    EXPECT_EQ(r.i32(12), 30);
    EXPECT_EQ(r.i32(16), 1);
    EXPECT_EQ(r.body().text(20, 20), "Redbeard");
    EXPECT_EQ(r.i32(40), 50);
    EXPECT_EQ(r.body().text(48, 20), "Blackbeard");
}

} // namespace
