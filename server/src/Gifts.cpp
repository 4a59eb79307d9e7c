/*
 * Keeps gifts as table rows in which a null taken_at means still waiting. add() checks a gift
 * against the rules and stores it, the lookups return only waiting rows, and markTaken() stamps
 * the time, after which no lookup here finds the row again. None of these functions opens a
 * transaction, so grouping a lookup with the markTaken() that follows is up to the caller.
 */
#include "Gifts.hpp"

#include "ServerRecords.hpp"

#include <algorithm>

namespace srv::gifts {
namespace {

// Advances the query by one row and is empty when none is left. Columns are read by position, so
// each SELECT passed in must keep the order id, account, kind, amount, value, name, description.
std::optional<Gift> read(Query& q)
{
    if (!q.step())
        return std::nullopt;
    Gift g;
    g.id = q.i64(0);
    g.account = q.i64(1);
    g.kind = q.i32(2);
    g.amount = q.i32(3);
    g.value = q.i32(4);
    g.name = q.text(5);
    g.description = q.text(6);
    return g;
}

} // namespace

std::optional<Gift> oldestWaiting(Database& db, int64_t account)
{
    auto q = db.query("SELECT id, account, kind, amount, value, name, description FROM gifts "
                      "WHERE account = ?1 AND taken_at IS NULL ORDER BY id LIMIT 1");
    q.bind(1, account);
    return read(q);
}

std::vector<Gift> allWaiting(Database& db, int64_t account)
{
    auto q = db.query("SELECT id, account, kind, amount, value, name, description FROM gifts "
                      "WHERE account = ?1 AND taken_at IS NULL ORDER BY id");
    q.bind(1, account);
    std::vector<Gift> out;
    while (std::optional<Gift> g = read(q))
        out.push_back(std::move(*g));
    return out;
}

int waitingCount(Database& db, int64_t account)
{
    auto q = db.query("SELECT COUNT(*) FROM gifts WHERE account = ?1 AND taken_at IS NULL");
    q.bind(1, account);
    return q.step() ? q.i32(0) : 0;
}

// Another account's gift gives the same empty result as a missing or taken one, because id and
// account must both match.
std::optional<Gift> waiting(Database& db, int64_t account, int64_t giftId)
{
    auto q = db.query("SELECT id, account, kind, amount, value, name, description FROM gifts "
                      "WHERE id = ?1 AND account = ?2 AND taken_at IS NULL");
    q.bind(1, giftId).bind(2, account);
    return read(q);
}

void markTaken(Database& db, int64_t giftId, int64_t now)
{
    auto q = db.query("UPDATE gifts SET taken_at = ?2 WHERE id = ?1 AND taken_at IS NULL");
    q.bind(1, giftId).bind(2, now);
    q.run();
    // The UPDATE skips a row that already has taken_at, so a second taker changes 0 rows and gets
    // a Conflict instead of handing the gift out twice.
    if (db.changes() != 1)
        throw Conflict("gift " + std::to_string(giftId) + " was taken elsewhere");
}

// A refused kind or value returns before the insert, with id 0 and the error text set; storage
// failures throw instead.
AddResult add(Database& db, const Config& config, int64_t account, int kind, int value, int64_t now)
{
    AddResult r;
    Gift g;
    g.kind = kind;
    switch (kind) {
    case kMinerals:
    case kGold:
    case kFuelCans:
        if (value < 1 || value > 100'000'000) {
            r.error = "the amount must be between 1 and 100000000";
            return r;
        }
        g.amount = value;
        g.name = kind == kMinerals ? "미네랄 선물" : kind == kGold ? "골드 선물" : "연료통 선물";
        g.description = std::to_string(value) + (kind == kMinerals ? " 미네랄을 선물로 받았습니다." :
                                                 kind == kGold     ? " 골드를 선물로 받았습니다." :
                                                                     "개의 연료통을 선물로 받았습니다.");
        break;
    case kCard:
        // Tiers count from 1: with three configured, 1 to 3 pass while 0 and 4 are refused.
        if (value < 1 || value > static_cast<int>(config.gifts.cardTiers.size())) {
            r.error = "a card gift names a tier 1 to " + std::to_string(config.gifts.cardTiers.size()) +
                      " of gifts.card_tiers";
            return r;
        }
        g.amount = 1;
        g.value = value;
        g.name = "선원 선물";
        g.description = "새로운 선원이 합류했습니다.";
        break;
    case kShip: {
        const ShipTier* tier = config.shipTier(config.gifts.shipTier);
        // The null test must come first, since the type search reads through the tier pointer.
        if (!tier || std::find(tier->types.begin(), tier->types.end(), value) == tier->types.end()) {
            r.error = "a ship gift names one of the ship types of ships." + config.gifts.shipTier;
            return r;
        }
        g.amount = 1;
        g.value = value;
        g.name = "함선 선물";
        g.description = shipName(value) + " 함선을 선물로 받았습니다.";
        break;
    }
    default:
        r.error = "the kind must be 1 (minerals), 2 (gold), 3 (card), 4 (ship) or 5 (fuel cans)";
        return r;
    }
    auto q = db.insert("INSERT INTO gifts (account, kind, amount, value, name, description, created_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       "id");
    q.bind(1, account).bind(2, g.kind).bind(3, g.amount).bind(4, g.value).bind(5, g.name).bind(6, g.description).bind(7, now);
    // The insert's single result row carries the new id, hence step() and not run().
    if (!q.step())
        throw DbError("a new gift has no number");
    r.id = q.i64(0);
    return r;
}

} // namespace srv::gifts
