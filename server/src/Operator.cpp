/*
 * Carries out operator commands against the database and reports each outcome as lines of text.
 * Commands that name an account resolve it through findAccount() first, and bad input comes back
 * as a failure() result before anything is committed. Changes that open a transaction here commit
 * it before the success line is written, so that line is not returned for a change that failed to
 * commit.
 */
#include "Operator.hpp"

#include "Accounts.hpp"
#include "Gifts.hpp"
#include "League.hpp"
#include "Settings.hpp"
#include "wire/Utf16.hpp"

#include <cstdio>
#include <ctime>
#include <optional>

namespace srv::op {
namespace {

Result failure(std::string why)
{
    Result r;
    r.ok = false;
    r.lines.push_back(std::move(why));
    return r;
}

std::optional<Account> findAccount(Database& db, const std::string& name)
{
    // "#12" looks up id 12. "#12x" finds nothing, since stoll() stops after 2 of the 3 characters,
    // and so does a number too large for it, which throws. A lone "#" is taken as a login id.
    if (name.size() > 1 && name[0] == '#') {
        try {
            std::size_t used = 0;
            long long id = std::stoll(name.substr(1), &used);
            if (used == name.size() - 1)
                return accounts::byId(db, id);
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }
    return accounts::byLoginId(db, name);
}

std::string when(int64_t t)
{
    // Zero or less stands for no time at all; anything else is printed in UTC, so 86400 gives
    // "1970-01-02 00:00".
    if (t <= 0)
        return "never";
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

} // namespace

Result addGift(Database& db, const Config& config, const std::string& account, int kind, int value, int64_t now)
{
    std::optional<Account> a = findAccount(db, account);
    if (!a)
        return failure("no account " + account);
    Database::Transaction tx(db);
    gifts::AddResult added = gifts::add(db, config, a->id, kind, value, now);
    // Returns without commit(), so a refused gift is not confirmed as waiting.
    if (!added.error.empty())
        return failure(added.error);
    tx.commit();
    Result r;
    r.lines.push_back("gift " + std::to_string(added.id) + " waits for account " + std::to_string(a->id) + " (" + a->loginId + ")");
    return r;
}

Result listAccounts(Database& db)
{
    Result r;
    char line[256];
    std::snprintf(line, sizeof line, "%6s  %-8s  %-10s %5s %6s %6s %10s %8s %5s %5s  %-6s  %s", "key", "id", "captain",
                  "level", "league", "score", "gold", "mineral", "cards", "ships", "banned", "last login");
    r.lines.push_back(line);
    // The columns are read by position below, and the card and ship counts (10 and 11) are printed
    // before banned and last login (8 and 9). A change to this list must be matched there.
    auto q = db.query("SELECT id, login_id, COALESCE(captain_name, ''), level, league, score, gold, mineral, banned, "
                      "last_login_at, (SELECT COUNT(*) FROM cards WHERE owner = accounts.id AND place = 0), "
                      "(SELECT COUNT(*) FROM ships WHERE owner = accounts.id) FROM accounts ORDER BY id");
    while (q.step()) {
        std::string captain = q.text(2);
        // Pad by characters, not bytes, so Hangul names keep the columns straight.
        std::size_t units = wire::utf8ToUtf16le(captain).size() / 2;
        // The check keeps the unsigned subtraction from wrapping on longer names. A three-syllable
        // Hangul name is 9 bytes but 3 units, so it gets 7 spaces; a width in the format would
        // count the bytes and add 1.
        if (units < 10)
            captain.append(10 - units, ' ');
        std::snprintf(line, sizeof line, "%6lld  %-8s  %s %5d %6d %6d %10lld %8lld %5d %5d  %-6s  %s",
                      static_cast<long long>(q.i64(0)), q.text(1).c_str(), captain.c_str(), q.i32(3), q.i32(4), q.i32(5),
                      static_cast<long long>(q.i64(6)), static_cast<long long>(q.i64(7)), q.i32(10), q.i32(11),
                      q.i32(8) ? "yes" : "no", when(q.i64(9)).c_str());
        r.lines.push_back(line);
    }
    return r;
}

Result setNotice(Database& db, bool enabled)
{
    Database::Transaction tx(db);
    settings::setNoticeEnabled(db, enabled);
    tx.commit();
    Result r;
    r.lines.push_back(std::string("the notice board is ") + (enabled ? "on" : "off"));
    return r;
}

Result setNoticeEntry(Database& db, int entry, const std::string& link, const std::string& picture)
{
    if (entry < 1 || entry > 3)
        return failure("the notice board has entries 1 to 3");
    // The size is in UTF-16 bytes, two per unit, so 200 bytes are 100 units and still pass. A
    // character outside the basic plane takes a surrogate pair and counts as two.
    if (wire::utf8ToUtf16le(link).size() > 200 || wire::utf8ToUtf16le(picture).size() > 200)
        return failure("a notice address holds at most 100 characters");
    Database::Transaction tx(db);
    settings::setNoticeEntry(db, entry, link, picture);
    tx.commit();
    Result r;
    r.lines.push_back("notice entry " + std::to_string(entry) + " set");
    return r;
}

Result setBanned(Database& db, const std::string& account, bool banned)
{
    std::optional<Account> a = findAccount(db, account);
    if (!a)
        return failure("no account " + account);
    accounts::setBanned(db, a->id, banned);
    Result r;
    // Names both the key and the login id, so the operator can check which account was meant
    // whichever of the two was typed.
    r.lines.push_back("account " + std::to_string(a->id) + " (" + a->loginId + ") " + (banned ? "banned" : "unbanned"));
    return r;
}

Result settleSeason(Database& db, const Config& config, int64_t now)
{
    Database::Transaction tx(db);
    Result r;
    // The league's own report lines come first; the closing line is added only after the commit.
    r.lines = league::settleSeason(db, config, now);
    tx.commit();
    r.lines.push_back("season settled; every score is 0 again");
    return r;
}

} // namespace srv::op
