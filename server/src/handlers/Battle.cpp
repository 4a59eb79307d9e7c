// League battles: the opponent, the reported result and its rewards, crew and account
// experience, level-ups, the reward box and the league ranking.

#include "Factory.hpp"
#include "GameRules.hpp"
#include "Inventory.hpp"
#include "League.hpp"
#include "Log.hpp"
#include "Server.hpp"
#include "rules/Economy.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "rules/Saturate.hpp"

#include <algorithm>
#include <set>

namespace srv {
namespace {

// onBattleStart stores the started state and onBattleResult moves it to reported. Only a started
// battle takes a result, so each start pays its rewards once.
constexpr int kBattleStarted = 1;
constexpr int kBattleReported = 2;
constexpr int kMaxAccountLevel = ::rules::kMaxAccountLevel;   // the client stops asking for level-ups here
constexpr int kPenaltyMinerals = ::rules::kPenaltyMinerals;   // what the client takes when the flag is set

// The stored row of an account's latest battle. It carries what later requests need: enemyMaxHp
// and startedAt to judge the reported result, won and boxPending to open the reward box.
struct Battle {
    int64_t account = 0;
    int state = 0;
    int64_t opponent = 0;                // 0: a generated crew
    std::string opponentName;
    int enemyMaxHp = 0;
    int64_t startedAt = 0;
    bool won = false;
    // Set when a result is accepted, for a loss as well as a win, and cleared by openPendingBox
    // before it rolls for a card.
    bool boxPending = false;
};

// Empty for an account that has no battle row. The columns are read by their place in the SELECT
// list, so the list and the indices below must change together.
std::optional<Battle> loadBattle(Database& db, int64_t account)
{
    auto q = db.query("SELECT account, state, opponent, opponent_name, enemy_max_hp, started_at, won, box_pending "
                      "FROM battles WHERE account = ?1");
    q.bind(1, account);
    if (!q.step())
        return std::nullopt;
    Battle b;
    b.account = q.i64(0);
    b.state = q.i32(1);
    b.opponent = q.i64(2);
    b.opponentName = q.text(3);
    b.enemyMaxHp = q.i32(4);
    b.startedAt = q.i64(5);
    b.won = q.i32(6) != 0;
    b.boxPending = q.i32(7) != 0;
    return b;
}

// Writes the whole row, over the account's earlier one if there is one. To change a single field,
// load the row first, as onBattleResult and openPendingBox do, or the other columns fall back to
// the defaults of Battle.
void storeBattle(Database& db, const Battle& b)
{
    auto q = db.query("INSERT INTO battles (account, state, opponent, opponent_name, enemy_max_hp, "
                      "started_at, won, box_pending) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
                      "ON CONFLICT(account) DO UPDATE SET state = excluded.state, opponent = excluded.opponent, "
                      "opponent_name = excluded.opponent_name, enemy_max_hp = excluded.enemy_max_hp, "
                      "started_at = excluded.started_at, won = excluded.won, box_pending = excluded.box_pending");
    q.bind(1, b.account).bind(2, b.state).bind(3, b.opponent).bind(4, b.opponentName).bind(5, b.enemyMaxHp);
    q.bind(6, b.startedAt).bind(7, b.won ? 1 : 0).bind(8, b.boxPending ? 1 : 0);
    q.run();
}

// The enemy as it will be sent, filled from a real captain or generated. The account stays 0 for a
// generated one, and the crew may have gaps that onBattleStart closes before it answers.
struct Opponent {
    int64_t account = 0;
    std::string name;
    int rank = 1;
    int wins = 0;
    int losses = 0;
    int level = 1;
    std::vector<Card> crew;              // fifteen, by position
    Ship ship;
};

} // namespace

// Every refusal comes before the first write, so a refused start costs no fuel and leaves the
// previous battle as it was.
Outcome Server::onBattleStart(Request& req)
{
    Account& a = *req.account;
    if (a.fuel < m_config.battle.fuelCost)
        return refuse(req, "not enough fuel");
    if (!inventory::shipInUse(m_db, a.id))
        return refuse(req, "no ship in use");

    // Leagues count from 1 and the tier lists from 0: league 3 reads index 2, and a value below 1
    // reads index 0. Both lists need an entry for each league.
    int leagueIndex = std::clamp(a.league, 1, m_config.league.count) - 1;
    // The lookups are dereferenced at once, so every tier named in the league lists must exist in
    // the configuration.
    const CardTier& npcTier = *m_config.cardTier(m_config.league.npcCrewTiers[static_cast<std::size_t>(leagueIndex)]);
    const ShipTier& npcShip = *m_config.shipTier(m_config.league.npcShipTiers[static_cast<std::size_t>(leagueIndex)]);
    int myPlace = league::place(m_db, a);

    Opponent op;
    // The rival stays empty when the pool is empty or when the drawn account cannot be loaded.
    // Both cases fall through to the generated crew.
    std::vector<int64_t> pool = league::opponents(m_db, a, m_config.league.opponentPool);
    std::optional<Account> rival;
    if (!pool.empty())
        rival = accounts::byId(m_db, pool[static_cast<std::size_t>(m_rng.between(0, static_cast<int64_t>(pool.size()) - 1))]);
    if (rival) {
        op.account = rival->id;
        op.name = rival->captainName;
        op.rank = league::place(m_db, *rival);
        op.wins = rival->winCount;
        op.losses = rival->loseCount;
        op.level = rival->level;
        op.crew = inventory::deployed(m_db, rival->id);
        std::optional<Ship> s = inventory::shipInUse(m_db, rival->id);
        // A rival without a ship in use fights with one generated at the league's tier, because
        // the enemy's hit points are worked out from a ship.
        op.ship = s ? *s : factory::ship(npcShip, m_rng, 0);
        op.ship.inUse = 1;
    } else {
        // No other captain in this league yet: a generated crew of about the player's level.
        const auto& names = m_config.league.npcNames;
        op.name = names[static_cast<std::size_t>(m_rng.between(0, static_cast<int64_t>(names.size()) - 1))];
        // The clamp holds the edges of the scale: for a level 1 player a draw of -2 gives -1,
        // which becomes 1.
        op.level = static_cast<int>(std::clamp<int64_t>(a.level + m_rng.between(-2, 2), 1, kMaxAccountLevel));
        op.rank = static_cast<int>(std::max<int64_t>(1, myPlace + m_rng.between(-3, 3)));
        // Wins and losses are drawn apart from each other, each from 0 to eight times the level.
        // At level 10 that is 0 to 80 for both.
        op.wins = static_cast<int>(m_rng.between(0, 8 * op.level));
        op.losses = static_cast<int>(m_rng.between(0, 8 * op.level));
        op.ship = factory::ship(npcShip, m_rng, 0);
        op.ship.shipNo = 1;
        op.ship.inUse = 1;
    }
    // Every gun type must be manned for the battle to run: any position without a serving card
    // gets a generated one.
    std::vector<Card> crew(15);
    // The first card found for a position keeps it, and a card whose cannon is outside 1 to 15 is
    // passed over. A generated opponent has no cards yet, so the second loop then makes all
    // fifteen.
    std::vector<bool> filled(15, false);
    for (const Card& c : op.crew)
        if (c.cannon >= 1 && c.cannon <= 15 && !filled[static_cast<std::size_t>(c.cannon - 1)]) {
            crew[static_cast<std::size_t>(c.cannon - 1)] = c;
            filled[static_cast<std::size_t>(c.cannon - 1)] = true;
        }
    for (int p = 1; p <= 15; ++p) {
        if (filled[static_cast<std::size_t>(p - 1)])
            continue;
        // The filler takes the league's tier and is raised to the opponent's level, so it fits the
        // crew around it. It gets its position as its card number and exists only in this answer;
        // it is not inserted into the database.
        Card c = factory::card(npcTier, m_rng, 0);
        factory::raiseToLevel(c, op.level, m_rng);
        c.cardNo = p;
        c.cannon = p;
        c.formation = p;
        crew[static_cast<std::size_t>(p - 1)] = c;
    }

    // The new battle replaces the last one; a box that one left unopened is not lost with it.
    settlePendingBox(a);
    a.fuel -= m_config.battle.fuelCost;
    save(req);
    // This must follow settlePendingBox. The new row has boxPending false and overwrites the old
    // one, so a box still waiting there would vanish.
    Battle battle;
    battle.account = a.id;
    battle.state = kBattleStarted;
    battle.opponent = op.account;
    battle.opponentName = op.name;
    // Kept in the row because a generated ship is not stored. onBattleResult has only this number
    // to hold the reported damage against.
    battle.enemyMaxHp = rules::shipMaxHp(op.ship, m_config.battle.constants[2]);
    battle.startedAt = req.now;
    storeBattle(m_db, battle);

    using Start = wire::BattleStartAnswer;
    Start start;
    start.fuelCost = m_config.battle.fuelCost;
    start.enemyName = wire::utf16Field(op.name, Start::kEnemyNameSize);
    start.myRank = myPlace;
    start.enemyRank = op.rank;
    start.enemyWins = op.wins;
    start.enemyLosses = op.losses;
    start.enemyLevel = op.level;
    wire::BodyWriter b(Start::kSize);
    wire::encodeBodyInto(b, start);
    // The records lie end to end from kEnemyCards, and crew[i] serves position i + 1, so their
    // order in the body is the gun order.
    for (std::size_t i = 0; i < Start::kEnemyCardCount; ++i)
        writeCard(b, Start::kEnemyCards + i * kCardRecordSize, crew[i]);
    writeShip(b, Start::kEnemyShip, op.ship);
    return reply(CMD_BATTLE_START, 0, b.take());
}

// Judges the report, checks that the rewards fit, and only then changes the account, the crew and
// the battle row. A refusal on the way leaves all three as they were.
Outcome Server::onBattleResult(Request& req)
{
    Account& a = *req.account;
    std::optional<Battle> battle = loadBattle(m_db, a.id);
    // A repeated report finds the battle already in the reported state and is refused here, so the
    // rewards cannot be paid twice.
    if (!battle || battle->state != kBattleStarted)
        return refuse(req, "no battle waits for its result");

    bool claimedWin = req.header.nParam == 1;
    const auto report = wire::decodeBody<wire::BattleResultRequest>(req.body);
    int32_t skip = report.skip;
    int32_t damage = report.damage;
    // The battle runs on the client; the server rules out what cannot have happened: a report
    // sooner than the start popup and countdown allow, or more damage than the ship had.
    bool plausible = skip == 0 && damage >= 0 && damage <= battle->enemyMaxHp &&
                     req.now - battle->startedAt >= m_config.battle.minSeconds;
    // An implausible win is not refused but settled as a loss, which closes the battle. A reported
    // loss is taken as it stands, since plausible matters only to a claimed win.
    bool won = claimedWin && plausible;
    // The flag is raised only when the account can pay the full penalty. The client deducts the
    // minerals on seeing the flag, so it must match what is deducted below.
    bool penalty = claimedWin && !plausible && a.mineral >= kPenaltyMinerals;
    if (claimedWin && !plausible)
        logf(LogLevel::Warn, "account %lld: implausible win report (damage %d of %d after %lld s) counted as a loss",
             static_cast<long long>(a.id), damage, battle->enemyMaxHp, static_cast<long long>(req.now - battle->startedAt));

    const BattleOutcomeRule& rule = won ? m_config.battle.win : m_config.battle.loss;
    // League 1 earns the plain rule.gold and each league above it adds goldPerLeague once: league
    // 4 earns rule.gold plus three times goldPerLeague.
    int gold = rule.gold + rule.goldPerLeague * (std::max(a.league, 1) - 1);
    // Rewards that cannot be paid whole leave the battle waiting for its result, the account
    // untouched.
    const int mineralBefore = penalty ? ::rules::saturatingSub(a.mineral, kPenaltyMinerals) : a.mineral;
    // The minerals are tested against the balance after the penalty, the same order in which they
    // are booked below. All three sums are tested before anything is changed.
    if (!::rules::fitsAdd(a.gold, gold) || !::rules::fitsAdd(mineralBefore, rule.mineral) ||
        !::rules::fitsAdd(a.exp, rule.accountExp))
        return refuse(req, "the battle's rewards would pass the top of the player's values");
    std::array<int, 6> wear{};
    for (std::size_t i = 0; i < 6; ++i) {
        // Never more than the weapon has left, so the client's unclamped copy stays equal.
        int w = static_cast<int>(m_rng.between(rule.wear.lo, rule.wear.hi));
        // A weapon at 3 with a draw of 5 wears by 3 and ends at 0. The clamped figure is also the
        // one sent to the client.
        wear[i] = std::clamp(w, 0, std::max(a.weapon[i], 0));
        a.weapon[i] = ::rules::saturatingSub(a.weapon[i], wear[i]);
    }
    ::rules::addTo(a.battleCount, 1);
    ::rules::addTo(won ? a.winCount : a.loseCount, 1);
    if (penalty)
        a.mineral = ::rules::saturatingSub(a.mineral, kPenaltyMinerals);
    ::rules::addTo(a.mineral, rule.mineral);
    ::rules::addTo(a.gold, gold);
    ::rules::addTo(a.exp, rule.accountExp);
    // The score does not drop below zero: with 5 points, a rule of -10 leaves 0 and not -5.
    a.score = std::max(0, a.score + rule.score);
    // At most one promotion per battle, and points beyond the threshold are not carried over. In
    // the top league there is no promotion, so the score is not reset and can keep growing.
    if (a.score >= m_config.league.promoteScore && a.league < m_config.league.count) {
        a.league += 1;
        a.score = 0;
        logf(LogLevel::Info, "account %lld: promoted to league %d", static_cast<long long>(a.id), a.league);
    }
    // Cards already at their maximum level gain nothing and are not written. The answer still
    // carries the rule's single crewExp figure, not one per card.
    for (Card& c : inventory::deployed(m_db, a.id)) {
        if (c.level >= c.levelMax)
            continue;
        ::rules::addTo(c.exp, rule.crewExp);
        inventory::updateCard(m_db, c);
    }
    save(req);
    battle->state = kBattleReported;
    // The server's verdict is stored, not the claim, because openPendingBox chooses the win or the
    // loss rule by it.
    battle->won = won;
    battle->boxPending = true;
    storeBattle(m_db, *battle);

    wire::BattleResultAnswer b;
    b.penalty = penalty ? 1 : 0;
    b.gold = gold;
    b.minerals = rule.mineral;
    b.crewExp = rule.crewExp;
    b.accountExp = rule.accountExp;
    for (std::size_t i = 0; i < b.wear.size(); ++i)
        b.wear[i] = wear[i];
    // The header number gives the server's verdict, which is 0 when a claimed win was counted as a
    // loss.
    return reply(CMD_BATTLE_RESULT, won ? 1 : 0, wire::encodeBody(b));
}

namespace {

// The distinct positive card numbers among the first `claimed` numbers of the body that
// arrived, in body order.
std::vector<int64_t> distinctCardNumbers(const wire::PacketReader& body, int64_t claimed)
{
    // The set spots repeats while the vector keeps the order: 7, 0, 7, 3 gives 7, 3.
    std::set<int64_t> seen;
    std::vector<int64_t> out;
    for (int64_t no : wire::decodeNumbers(body, 0, claimed))
        if (no > 0 && seen.insert(no).second)
            out.push_back(no);
    return out;
}

// (card number, value) pairs, eight bytes each.
std::vector<unsigned char> cardPairs(const std::vector<std::pair<int64_t, int>>& pairs)
{
    std::vector<wire::CardPair> out;
    out.reserve(pairs.size());
    for (const auto& [cardNo, value] : pairs)
        out.push_back({static_cast<int32_t>(cardNo), value});
    return wire::encodeCardPairs(out);
}

} // namespace

Outcome Server::onCardExp(Request& req)
{
    // Up to fifteen card numbers; every one that names a card of the account gets its value.
    std::vector<std::pair<int64_t, int>> pairs;
    // Numbers that are not the account's cards are left out instead of refusing the request. The
    // header number of the answer counts the pairs really sent.
    for (int64_t no : distinctCardNumbers(req.body, wire::kBattleCardNumbersMax))
        if (std::optional<Card> c = inventory::ownedCard(m_db, req.account->id, no))
            pairs.emplace_back(no, c->exp);
    return reply(CMD_CARD_EXP, static_cast<int32_t>(pairs.size()), cardPairs(pairs));
}

Outcome Server::onCardLevelUp(Request& req)
{
    constexpr int kMax = static_cast<int>(wire::kBattleCardNumbersMax);
    std::vector<std::pair<int64_t, int>> pairs;
    // The count from the header is brought into 0 to kMax, so -4 reads nothing. As the numbers are
    // distinct, a card rises at most one level per request.
    for (int64_t no : distinctCardNumbers(req.body, std::clamp(req.header.nParam, 0, kMax))) {
        std::optional<Card> c = inventory::ownedCard(m_db, req.account->id, no);
        // A card levels only with enough experience and below its maximum, as the client checks.
        if (!c || c->level >= c->levelMax || c->exp < rules::cardLevelNeed(c->level))
            continue;
        // One of the six stat groups, drawn at random, grows by 3. The answer pairs the card with
        // that group, which tells the client where the points went.
        int group = static_cast<int>(m_rng.between(1, 6));
        c->growth(group) += 3;
        c->level += 1;
        // Experience beyond the need is dropped: a card that needs 100 and has 130 starts the next
        // level at 0.
        c->exp = 0;
        inventory::updateCard(m_db, *c);
        pairs.emplace_back(no, group);
    }
    return reply(CMD_CARD_LEVELUP, static_cast<int32_t>(pairs.size()), cardPairs(pairs));
}

Outcome Server::onAccountExp(Request& req)
{
    return reply(CMD_ACCOUNT_GET_EXP, req.account->exp);
}

// Grants one level per request. The need is looked up by the current level, but the rewards are
// worked out from the level being reached.
Outcome Server::onAccountLevelUp(Request& req)
{
    Account& a = *req.account;
    if (a.level >= kMaxAccountLevel || a.exp < rules::accountLevelNeed(a.level))
        return refuse(req, "no account level-up is due");
    const auto& r = m_config.accountLevelUp;
    // Going from 9 to 10, gold adds goldPerLevel ten times and minerals add mineralPerTenLevels
    // once. Going from 8 to 9 the division gives 0, so minerals are only the base amount.
    const int level = ::rules::saturatingAdd(a.level, 1);
    const int gold = ::rules::clampTo(r.gold + int64_t{r.goldPerLevel} * level);
    const int minerals = ::rules::clampTo(r.mineral + int64_t{r.mineralPerTenLevels} * (level / 10));
    // The level waits, its experience kept, until its rewards can be paid whole.
    if (!::rules::fitsAdd(a.gold, gold) || !::rules::fitsAdd(a.mineral, minerals) ||
        !::rules::fitsAdd(a.crewCostMax, r.crewCost))
        return refuse(req, "the level's rewards would pass the top of the player's values");
    a.level = level;
    a.exp = 0;
    ::rules::addTo(a.gold, gold);
    ::rules::addTo(a.mineral, minerals);
    ::rules::addTo(a.crewCostMax, r.crewCost);
    // Fuel is filled up to its maximum but never lowered: 120 with a maximum of 100 stays 120.
    a.fuel = std::max(a.fuel, a.fuelMax);
    save(req);
    wire::AccountLevelUpAnswer b;
    b.gold = gold;
    b.minerals = minerals;
    b.costIncrease = r.crewCost;
    b.fuel = a.fuel;
    return reply(CMD_ACCOUNT_LEVELUP, 0, wire::encodeBody(b));
}

// Opens the box of the last reported battle, for onCardFlip and settlePendingBox alike. The result
// is empty when no box waits, the collection is full, the roll fails or no tier is picked.
std::optional<Card> Server::openPendingBox(const Account& account)
{
    std::optional<Battle> battle = loadBattle(m_db, account.id);
    if (!battle || !battle->boxPending)
        return std::nullopt;   // no box to open: nothing inside
    // Cleared and stored before the roll, so a box gets one try whatever comes out. A full
    // collection uses the box up as well.
    battle->boxPending = false;
    storeBattle(m_db, *battle);
    const BattleOutcomeRule& rule = battle->won ? m_config.battle.win : m_config.battle.loss;
    if (collectionRoom(account) < 1 || !m_rng.chance(rule.boxPermille))
        return std::nullopt;
    const std::string* tier = factory::pickTier(m_config.battle.rewardBox, m_rng);
    if (!tier)
        return std::nullopt;
    Card card = factory::card(*m_config.cardTier(*tier), m_rng, account.id);
    inventory::insertCard(m_db, card);
    return card;
}

void Server::settlePendingBox(const Account& account)
{
    // The player reported a battle but never opened its box (the connection went during the
    // settlement): the box is opened for them, and a card it holds joins the collection, where
    // the card list that follows every login shows it.
    if (std::optional<Card> card = openPendingBox(account))
        logf(LogLevel::Info, "account %lld: unopened reward box settled: card %lld", static_cast<long long>(account.id),
             static_cast<long long>(card->cardNo));
}

// The header number says whether a card record follows. An empty box and no box at all both answer
// 0, so the client cannot tell them apart.
Outcome Server::onCardFlip(Request& req)
{
    std::optional<Card> card = openPendingBox(*req.account);
    if (!card)
        return reply(CMD_CARD_FLIP, 0);
    wire::BodyWriter b(kCardRecordSize);
    writeCard(b, 0, *card);
    return reply(CMD_CARD_FLIP, 1, b.take());
}

Outcome Server::onLeagueRank(Request& req)
{
    const Account& a = *req.account;
    std::vector<league::Row> rows = league::top(m_db, a.league, m_config.league.rankingRows);
    constexpr std::size_t kHead = wire::LeagueHeadRecord::kSize, kRow = wire::LeagueRowRecord::kSize;
    // The body is one head followed by one fixed-size record per row, so row i starts at kHead +
    // kRow * i.
    wire::BodyWriter b(kHead + kRow * rows.size());
    // The win rate in percent: 3 wins in 4 battles give 75. An account without battles gets 0
    // instead of a division by zero.
    float rate = a.battleCount > 0 ? static_cast<float>(a.winCount) * 100.0f / static_cast<float>(a.battleCount) : 0.0f;
    wire::encodeLeagueHead(b, {a.league, league::place(m_db, a), a.score}, rate);
    // The rank shown is the row's place in the list plus one, so it relies on league::top
    // returning the best row first.
    for (std::size_t i = 0; i < rows.size(); ++i)
        wire::encodeLeagueRow(b, kHead + kRow * i, {static_cast<int32_t>(i + 1), rows[i].score}, rows[i].name);
    return reply(CMD_LEAGUE_RANK, static_cast<int32_t>(rows.size()), b.take());
}

} // namespace srv
