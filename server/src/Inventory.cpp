/*
 * Stores cards and ships in their tables and reads them back as records. Queries select a fixed
 * column list, and the readers and binders walk it by position, so list, reader, binder and SQL
 * placeholders have to change together. Writers work on a copy read earlier: an update matches the
 * row at the copy's revision, raises it in both row and copy, and throws Conflict when the row has
 * moved on. Inserts put the new number into the caller's record, which later updates use to find
 * the row.
 */
#include "Inventory.hpp"

#include <climits>
#include <string>
#include <string_view>

namespace srv::inventory {
namespace {

// readCard() takes these by position, and insertCard() cuts its own list out of this text: it
// needs "place" to follow card_no and owner, and ", rev" to stay last.
const std::string kCardColumns =
    "card_no, owner, place, character, class, cannon, formation, gender, enchant_max, enchant, enchant_exp, "
    "level_max, level, exp, s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16, s17, rev";
const std::string kShipColumns =
    "ship_no, owner, type, in_use, hp0, hp1, hp2, ev0, ev1, ev2, bonus_gun1, bonus_gun2, bonus_value1, bonus_value2, rev";

Card readCard(const Query& q)
{
    Card c;
    c.cardNo = q.i64(0);
    c.owner = q.i64(1);
    c.place = static_cast<CardPlace>(q.i32(2));
    // Columns 0 to 2 are read above. The eleven fields take 3 to 13 in the order of kCardColumns,
    // the stats s0 to s17 take 14 to 31, and rev is 32. A field added in one place but not the
    // other shifts everything after it.
    int i = 3;
    for (int* v : {&c.character, &c.cls, &c.cannon, &c.formation, &c.gender, &c.enchantMax, &c.enchant,
                   &c.enchantExp, &c.levelMax, &c.level, &c.exp})
        *v = q.i32(i++);
    for (int& s : c.stat)
        s = q.i32(i++);
    c.rev = q.i64(i++);
    return c;
}

Ship readShip(const Query& q)
{
    Ship s;
    s.shipNo = q.i64(0);
    s.owner = q.i64(1);
    s.type = q.i32(2);
    s.inUse = q.i32(3);
    // The hull values are columns 4 to 6, evasion 7 to 9, the bonuses 10 to 13 and rev 14.
    int i = 4;
    for (int& h : s.hull)
        h = q.i32(i++);
    for (int& e : s.evasion)
        e = q.i32(i++);
    s.bonusGun1 = q.i32(i++);
    s.bonusGun2 = q.i32(i++);
    s.bonusValue1 = q.i32(i++);
    s.bonusValue2 = q.i32(i++);
    s.rev = q.i64(i++);
    return s;
}

// Every row of `q`, or its first row, read as a card or a ship.
template <class Record>
std::vector<Record> all(Query& q, Record (*read)(const Query&))
{
    std::vector<Record> out;
    // The reader takes the columns of the current row, so each read follows a successful step. No
    // rows gives an empty vector.
    while (q.step())
        out.push_back(read(q));
    return out;
}

template <class Record>
std::optional<Record> first(Query& q, Record (*read)(const Query&))
{
    if (!q.step())
        return std::nullopt;
    return read(q);
}

int countOf(Database& db, std::string_view sql, int64_t owner)
{
    auto q = db.query(sql);
    q.bind(1, owner);
    return q.step() ? q.i32(0) : 0;
}

// Bind card values from index 2 on (index 1 is the card number or the owner).
void bindCardValues(Query& q, const Card& c)
{
    int i = 2;
    q.bind(i++, static_cast<int>(c.place));
    for (int v : {c.character, c.cls, c.cannon, c.formation, c.gender, c.enchantMax, c.enchant, c.enchantExp,
                  c.levelMax, c.level, c.exp})
        q.bind(i++, v);
    for (int s : c.stat)
        q.bind(i++, s);
}

// Bind ship values from index `i` on, in column order from hp0.
void bindShipValues(Query& q, const Ship& s, int i)
{
    for (int h : s.hull)
        q.bind(i++, h);
    for (int e : s.evasion)
        q.bind(i++, e);
    for (int v : {s.bonusGun1, s.bonusGun2, s.bonusValue1, s.bonusValue2})
        q.bind(i++, v);
}

void checkNumber(int64_t n, const char* what)
{
    // Records carry numbers in 32-bit fields.
    if (n <= 0 || n > INT_MAX)
        throw DbError(std::string(what) + " numbers are exhausted");
}

} // namespace

std::vector<Card> collection(Database& db, int64_t owner)
{
    auto q = db.query("SELECT " + kCardColumns + " FROM cards WHERE owner = ?1 AND place = 0 ORDER BY card_no");
    q.bind(1, owner);
    return all(q, readCard);
}

int collectionCount(Database& db, int64_t owner)
{
    return countOf(db, "SELECT COUNT(*) FROM cards WHERE owner = ?1 AND place = 0", owner);
}

std::optional<Card> ownedCard(Database& db, int64_t owner, int64_t cardNo)
{
    // A card that doesn't exist, belongs to another account or has left the collection gives the
    // same empty result.
    auto q = db.query("SELECT " + kCardColumns + " FROM cards WHERE card_no = ?1 AND owner = ?2 AND place = 0");
    q.bind(1, cardNo).bind(2, owner);
    return first(q, readCard);
}

std::optional<Card> anyCard(Database& db, int64_t cardNo)
{
    // With no condition on place, this also finds cards that deleteCard() kept because of their
    // listings.
    auto q = db.query("SELECT " + kCardColumns + " FROM cards WHERE card_no = ?1");
    q.bind(1, cardNo);
    return first(q, readCard);
}

std::vector<Card> deployed(Database& db, int64_t owner)
{
    // The card number settles the order of cards with an equal cannon value, so the result is the
    // same on every call.
    auto q = db.query("SELECT " + kCardColumns +
                      " FROM cards WHERE owner = ?1 AND place = 0 AND formation > 0 ORDER BY cannon, card_no");
    q.bind(1, owner);
    return all(q, readCard);
}

void insertCard(Database& db, Card& c)
{
    // Drops card_no and owner from the front and rev from the end, leaving the 30 columns that
    // bindCardValues() fills. With owner put back in front, they match ?1 to ?31.
    static const std::string kValues = kCardColumns.substr(kCardColumns.find("place"), kCardColumns.rfind(", rev") - kCardColumns.find("place"));
    auto q = db.insert("INSERT INTO cards (owner, " + kValues +
                           ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
                           "?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31)",
                       "card_no");
    q.bind(1, c.owner);
    bindCardValues(q, c);
    if (!q.step())
        throw DbError("a new card has no number");
    // The number exists only once the row is inserted, so its range is checked afterwards. The
    // INSERT doesn't name rev: the copy's 0 has to equal the table's default, or the first
    // updateCard() finds no row.
    c.cardNo = q.i64(0);
    c.rev = 0;
    checkNumber(c.cardNo, "card");
}

void updateCard(Database& db, Card& c)
{
    auto q = db.query(
        "UPDATE cards SET place = ?2, character = ?3, class = ?4, cannon = ?5, formation = ?6, gender = ?7, "
        "enchant_max = ?8, enchant = ?9, enchant_exp = ?10, level_max = ?11, level = ?12, exp = ?13, "
        "s0 = ?14, s1 = ?15, s2 = ?16, s3 = ?17, s4 = ?18, s5 = ?19, s6 = ?20, s7 = ?21, s8 = ?22, s9 = ?23, "
        "s10 = ?24, s11 = ?25, s12 = ?26, s13 = ?27, s14 = ?28, s15 = ?29, s16 = ?30, s17 = ?31, owner = ?32, "
        "rev = rev + 1 WHERE card_no = ?1 AND rev = ?33");
    q.bind(1, c.cardNo);
    bindCardValues(q, c);
    q.bind(32, c.owner).bind(33, c.rev);
    q.run();
    // Take two copies read at revision 5. The first write matches and leaves row and copy at 6;
    // the second still asks for 5, changes no row and throws.
    if (db.changes() != 1)
        throw Conflict("card " + std::to_string(c.cardNo) + " was changed elsewhere");
    ++c.rev;
}

void deleteCard(Database& db, int64_t cardNo)
{
    {
        // Runs ahead of both outcomes below, so the results go whether the card row is kept or
        // removed. Having none is no error.
        auto q = db.query("DELETE FROM enchant_results WHERE card_no = ?1");
        q.bind(1, cardNo);
        q.run();
    }
    {
        // Listings refer to their card: one that was ever listed is kept, out of every place.
        auto keep = db.query("UPDATE cards SET place = ?2, formation = 0 WHERE card_no = ?1 AND "
                             "EXISTS (SELECT 1 FROM listings WHERE listings.card_no = ?1)");
        keep.bind(1, cardNo).bind(2, static_cast<int>(CardPlace::Gone));
        keep.run();
        // No change means the card was never listed or doesn't exist. The DELETE below tells these
        // apart: it removes the first and throws for the second.
        if (db.changes() > 0)
            return;
    }
    auto q = db.query("DELETE FROM cards WHERE card_no = ?1");
    q.bind(1, cardNo);
    q.run();
    if (db.changes() != 1)
        throw Conflict("card " + std::to_string(cardNo) + " was removed elsewhere");
}

std::vector<Ship> ships(Database& db, int64_t owner)
{
    auto q = db.query("SELECT " + kShipColumns + " FROM ships WHERE owner = ?1 ORDER BY ship_no");
    q.bind(1, owner);
    return all(q, readShip);
}

int shipCount(Database& db, int64_t owner)
{
    return countOf(db, "SELECT COUNT(*) FROM ships WHERE owner = ?1", owner);
}

std::optional<Ship> ownedShip(Database& db, int64_t owner, int64_t shipNo)
{
    auto q = db.query("SELECT " + kShipColumns + " FROM ships WHERE ship_no = ?1 AND owner = ?2");
    q.bind(1, shipNo).bind(2, owner);
    return first(q, readShip);
}

std::optional<Ship> shipInUse(Database& db, int64_t owner)
{
    // Should several ships be marked in use, the lowest ship number wins.
    auto q = db.query("SELECT " + kShipColumns + " FROM ships WHERE owner = ?1 AND in_use > 0 ORDER BY ship_no LIMIT 1");
    q.bind(1, owner);
    return first(q, readShip);
}

void insertShip(Database& db, Ship& s)
{
    auto q = db.insert("INSERT INTO ships (owner, type, in_use, hp0, hp1, hp2, ev0, ev1, ev2, bonus_gun1, bonus_gun2, "
                       "bonus_value1, bonus_value2) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                       "ship_no");
    q.bind(1, s.owner).bind(2, s.type).bind(3, s.inUse);
    // Here ?1 is the owner and in updateShip() the ship number, but the values from hp0 on start
    // at 4 in both, ending at 13.
    bindShipValues(q, s, 4);
    if (!q.step())
        throw DbError("a new ship has no number");
    s.shipNo = q.i64(0);
    s.rev = 0;
    checkNumber(s.shipNo, "ship");
}

void updateShip(Database& db, Ship& s)
{
    auto q = db.query("UPDATE ships SET type = ?2, in_use = ?3, hp0 = ?4, hp1 = ?5, hp2 = ?6, ev0 = ?7, ev1 = ?8, "
                      "ev2 = ?9, bonus_gun1 = ?10, bonus_gun2 = ?11, bonus_value1 = ?12, bonus_value2 = ?13, "
                      "owner = ?14, rev = rev + 1 WHERE ship_no = ?1 AND rev = ?15");
    q.bind(1, s.shipNo).bind(2, s.type).bind(3, s.inUse);
    bindShipValues(q, s, 4);
    // The owner is written too, so an update can hand the ship to another account.
    q.bind(14, s.owner).bind(15, s.rev);
    q.run();
    if (db.changes() != 1)
        throw Conflict("ship " + std::to_string(s.shipNo) + " was changed elsewhere");
    ++s.rev;
}

void deleteShip(Database& db, int64_t shipNo)
{
    auto q = db.query("DELETE FROM ships WHERE ship_no = ?1");
    q.bind(1, shipNo);
    q.run();
    // The revision isn't compared here: only a row that is already gone throws.
    if (db.changes() != 1)
        throw Conflict("ship " + std::to_string(shipNo) + " was removed elsewhere");
}

} // namespace srv::inventory
