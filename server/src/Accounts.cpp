/*
 * Stores player accounts in the database, hashes and checks their passwords, and decides which
 * login ids, passwords and captain names are acceptable. Lookups share one column list and one row
 * reader, which must agree in order. Game progress is written back as a whole by save, guarded by
 * a revision number, while the captain name, ban, password hash and login record have small
 * updates of their own that leave the revision alone. The password functions wrap libsodium, which
 * must be initialised first. The text checks count code points, so a Hangul syllable counts as one
 * character.
 */
#include "Accounts.hpp"

#include "Config.hpp"
#include "wire/Utf16.hpp"

#include <sodium.h>

#include <stdexcept>

namespace srv {
namespace {

// read takes these columns by position, not by name. A column added in the middle must be added at
// the same place in read, or every later field gets its neighbour's value.
constexpr const char* kColumns =
    "id, login_id, password_hash, captain_name, banned, created_at, last_login_at, last_model, "
    "vip_level, level, exp, gold, mineral, crew_cost_max, fuel, fuel_max, fuel_can, crew_max, ship_max, "
    "league, score, battle_count, win_count, lose_count, "
    "weapon0, weapon1, weapon2, weapon3, weapon4, weapon5, repair_anchor, fuel_anchor, rev";

Account read(const Query& q)
{
    Account a;
    int i = 0;
    a.id = q.i64(i++);
    a.loginId = q.text(i++);
    a.passwordHash = q.text(i++);
    // NULL means that no captain name has been chosen, and becomes an empty string. The index
    // moves on in a separate step because this line uses it twice.
    a.captainName = q.isNull(i) ? std::string() : q.text(i);
    ++i;
    a.banned = q.i64(i++) != 0;
    a.createdAt = q.i64(i++);
    a.lastLoginAt = q.i64(i++);
    a.lastModel = q.text(i++);
    // Covers the 16 columns from vip_level to lose_count in the order of kColumns, so the order of
    // the pointers matters.
    for (int* v : {&a.vipLevel, &a.level, &a.exp, &a.gold, &a.mineral, &a.crewCostMax, &a.fuel, &a.fuelMax,
                   &a.fuelCan, &a.crewMax, &a.shipMax, &a.league, &a.score, &a.battleCount, &a.winCount,
                   &a.loseCount})
        *v = q.i32(i++);
    for (int& w : a.weapon)
        w = q.i32(i++);
    a.repairAnchor = q.i64(i++);
    a.fuelAnchor = q.i64(i++);
    a.rev = q.i64(i++);
    return a;
}

// The caller must have bound the parameters already. No row gives nullopt; only the first row is
// read.
std::optional<Account> one(Query& q)
{
    if (!q.step())
        return std::nullopt;
    return read(q);
}

// Hangul syllables U+AC00..U+D7A3.
bool isHangulSyllable(uint32_t cp) { return cp >= 0xAC00 && cp <= 0xD7A3; }
bool isAsciiAlnum(uint32_t cp)
{
    return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
}

// Code points of a UTF-8 text (the texts come from our own UTF-16 decoder, so they are valid).
std::u32string codePoints(const std::string& s)
{
    std::u32string out;
    std::vector<unsigned char> u16 = wire::utf8ToUtf16le(s);
    for (std::size_t i = 0; i + 1 < u16.size(); i += 2) {
        uint32_t u = static_cast<uint32_t>(u16[i] | (u16[i + 1] << 8));
        // Two UTF-16 units, a surrogate pair, make one code point. For example D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2 skips the second unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < u16.size()) {
            uint32_t lo = static_cast<uint32_t>(u16[i + 2] | (u16[i + 3] << 8));
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
            i += 2;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

} // namespace

namespace accounts {

std::optional<Account> byId(Database& db, int64_t id)
{
    auto q = db.query(std::string("SELECT ") + kColumns + " FROM accounts WHERE id = ?1");
    q.bind(1, id);
    return one(q);
}

std::optional<Account> byLoginId(Database& db, const std::string& loginId)
{
    auto q = db.query(std::string("SELECT ") + kColumns + " FROM accounts WHERE login_id = ?1");
    q.bind(1, loginId);
    return one(q);
}

bool captainNameTaken(Database& db, const std::string& name)
{
    auto q = db.query("SELECT 1 FROM accounts WHERE captain_name = ?1");
    q.bind(1, name);
    return q.step();
}

std::optional<int64_t> create(Database& db, const Config& c, const std::string& loginId, const std::string& hash,
                              int64_t now)
{
    {
        // A taken login id is an ordinary answer, nullopt, and not a database error. The inner
        // block ends this query before the insert begins.
        auto q = db.query("SELECT 1 FROM accounts WHERE login_id = ?1");
        q.bind(1, loginId);
        if (q.step())
            return std::nullopt;
    }
    // Some numbers are used twice: ?8 fills both fuel and fuel_max, so the tank starts full, and
    // ?3 sets the creation time and both anchors. Level, league and weapon values are fixed here;
    // the other starting values come from the configuration.
    auto q = db.insert(
        "INSERT INTO accounts (login_id, password_hash, created_at, vip_level, level, exp, gold, mineral, "
        "crew_cost_max, fuel, fuel_max, fuel_can, crew_max, ship_max, league, score, battle_count, win_count, "
        "lose_count, weapon0, weapon1, weapon2, weapon3, weapon4, weapon5, repair_anchor, fuel_anchor) "
        "VALUES (?1, ?2, ?3, ?4, 1, 0, ?5, ?6, ?7, ?8, ?8, ?9, ?10, ?11, 1, 0, 0, 0, 0, "
        "100, 100, 100, 100, 100, 100, ?3, ?3)", "id");
    q.bind(1, loginId).bind(2, hash).bind(3, now).bind(4, c.start.vipLevel).bind(5, c.start.gold);
    q.bind(6, c.start.mineral).bind(7, c.start.crewCostMax).bind(8, c.start.fuelMax).bind(9, c.start.fuelCan);
    q.bind(10, c.start.crewMax).bind(11, c.start.shipMax);
    if (!q.step())
        throw DbError("a new account has no number");
    return q.i64(0);
}

void save(Database& db, Account& a)
{
    // The revision catches lost updates. If two copies are loaded at rev 7, the first save matches
    // and stores 8; the second still asks for 7, changes no row and throws Conflict. Its caller
    // must load the account again before retrying.
    auto q = db.query(
        "UPDATE accounts SET vip_level = ?2, level = ?3, exp = ?4, gold = ?5, mineral = ?6, crew_cost_max = ?7, "
        "fuel = ?8, fuel_max = ?9, fuel_can = ?10, crew_max = ?11, ship_max = ?12, league = ?13, score = ?14, "
        "battle_count = ?15, win_count = ?16, lose_count = ?17, weapon0 = ?18, weapon1 = ?19, weapon2 = ?20, "
        "weapon3 = ?21, weapon4 = ?22, weapon5 = ?23, repair_anchor = ?24, fuel_anchor = ?25, rev = rev + 1 "
        "WHERE id = ?1 AND rev = ?26");
    q.bind(1, a.id);
    // The numbering continues through the loops: ?2 to ?17 for the counters, ?18 to ?23 for the
    // weapons, ?24 and ?25 for the anchors and ?26 for the revision. The order must follow the
    // statement.
    int i = 2;
    for (int v : {a.vipLevel, a.level, a.exp, a.gold, a.mineral, a.crewCostMax, a.fuel, a.fuelMax, a.fuelCan,
                  a.crewMax, a.shipMax, a.league, a.score, a.battleCount, a.winCount, a.loseCount})
        q.bind(i++, v);
    for (int w : a.weapon)
        q.bind(i++, w);
    q.bind(i++, a.repairAnchor);
    q.bind(i++, a.fuelAnchor);
    q.bind(i++, a.rev);
    q.run();
    if (db.changes() != 1)
        throw Conflict("account " + std::to_string(a.id) + " was changed elsewhere");
    // Keeps the copy in memory in step with the row, so the same object can be saved again.
    ++a.rev;
}

bool setCaptain(Database& db, int64_t id, const std::string& name)
{
    if (captainNameTaken(db, name))
        return false;
    // The IS NULL condition lets a name be set once. A second attempt, or an unknown id, changes
    // no row and returns false.
    auto q = db.query("UPDATE accounts SET captain_name = ?2 WHERE id = ?1 AND captain_name IS NULL");
    q.bind(1, id).bind(2, name);
    q.run();
    return db.changes() == 1;
}

void setBanned(Database& db, int64_t id, bool banned)
{
    auto q = db.query("UPDATE accounts SET banned = ?2 WHERE id = ?1");
    q.bind(1, id).bind(2, banned ? 1 : 0);
    q.run();
}

void setPasswordHash(Database& db, int64_t id, const std::string& hash)
{
    auto q = db.query("UPDATE accounts SET password_hash = ?2 WHERE id = ?1");
    q.bind(1, id).bind(2, hash);
    q.run();
}

int64_t recordLogin(Database& db, int64_t id, int64_t now, const std::string& model)
{
    // RETURNING gives the count after the increment, so a stored 4 returns 5. An unknown id
    // returns 0.
    auto q = db.query("UPDATE accounts SET last_login_at = ?2, last_model = ?3, logins = logins + 1 WHERE id = ?1 "
                      "RETURNING logins");
    q.bind(1, id).bind(2, now).bind(3, model);
    return q.step() ? q.i64(0) : 0;
}

} // namespace accounts

namespace passwords {

std::string hash(const std::string& password, int64_t opsLimit, int64_t memLimitKiB)
{
    char out[crypto_pwhash_STRBYTES];
    // The result is a text that carries its own random salt and limits, so hashing one password
    // twice gives different texts and they must be compared through verify. libsodium wants the
    // memory in bytes: 65536 KiB becomes 67108864.
    if (crypto_pwhash_str(out, password.data(), password.size(), static_cast<unsigned long long>(opsLimit),
                          static_cast<size_t>(memLimitKiB) * 1024u) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verify(const std::string& hash, const std::string& password)
{
    // A longer text would not fit the buffer with its closing zero, so it counts as no match.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    hash.copy(buf, hash.size());
    return crypto_pwhash_str_verify(buf, password.data(), password.size()) == 0;
}

bool needsRehash(const std::string& hash, int64_t opsLimit, int64_t memLimitKiB)
{
    // Unlike in verify, an unusable hash answers true here, so that it gets replaced.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return true;
    char buf[crypto_pwhash_STRBYTES] = {};
    hash.copy(buf, hash.size());
    // libsodium returns 0 when the limits match, 1 when they differ and -1 for a malformed hash;
    // the last two both ask for a new hash.
    return crypto_pwhash_str_needs_rehash(buf, static_cast<unsigned long long>(opsLimit),
                                          static_cast<size_t>(memLimitKiB) * 1024u) != 0;
}

} // namespace passwords

bool validLoginId(const std::string& id)
{
    // Counting bytes is enough here, since only ASCII letters and digits pass the loop below.
    if (id.size() < 3 || id.size() > 8)
        return false;
    for (unsigned char c : id)
        if (!isAsciiAlnum(c))
            return false;
    return true;
}

bool validPassword(const std::string& password)
{
    std::u32string cps = codePoints(password);
    if (cps.size() < 3 || cps.size() > 10)
        return false;
    // Refuses control characters, DEL and U+FFFD, the mark that decoders put in place of broken
    // text.
    for (char32_t c : cps)
        if (c < 0x20 || c == 0x7F || c == 0xFFFD)
            return false;
    return true;
}

bool validCaptainName(const std::string& name)
{
    std::u32string cps = codePoints(name);
    if (cps.size() < 3 || cps.size() > 10)
        return false;
    // Three Hangul syllables take 9 bytes but count as 3 and pass. Spaces, punctuation and single
    // Hangul letters such as U+3131 are refused.
    for (char32_t c : cps)
        if (!isAsciiAlnum(c) && !isHangulSyllable(c))
            return false;
    return true;
}

} // namespace srv
