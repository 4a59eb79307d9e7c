/*
 * Ranks the captains of a league and pays out the season. Standings are worked out from the
 * accounts table on each call, leaving out banned accounts and those without a captain name.
 * place() and top() express the same order in two ways, one by counting who is ahead and one by
 * sorting, so a change to one needs the other.
 */
#include "League.hpp"

#include "Gifts.hpp"

namespace srv::league {

int place(Database& db, const Account& a)
{
    // Counts the captains ahead and adds one. At equal score and wins the lower id leads: id 7
    // stands behind id 4 but before id 9. The account's own row is left out, as its score may
    // differ from the copy passed in.
    auto q = db.query(
        "SELECT COUNT(*) FROM accounts WHERE league = ?1 AND captain_name IS NOT NULL AND banned = 0 AND id <> ?2 AND "
        "(score > ?3 OR (score = ?3 AND win_count > ?4) OR (score = ?3 AND win_count = ?4 AND id < ?2))");
    q.bind(1, a.league).bind(2, a.id).bind(3, a.score).bind(4, a.winCount);
    return q.step() ? q.i32(0) + 1 : 1;
}

std::vector<Row> top(Database& db, int leagueNo, int rows)
{
    auto q = db.query("SELECT id, captain_name, score, win_count FROM accounts "
                      "WHERE league = ?1 AND captain_name IS NOT NULL AND banned = 0 "
                      "ORDER BY score DESC, win_count DESC, id ASC LIMIT ?2");
    q.bind(1, leagueNo).bind(2, rows);
    std::vector<Row> out;
    while (q.step())
        out.push_back({q.i64(0), q.text(1), q.i32(2), q.i32(3)});
    return out;
}

std::vector<int64_t> opponents(Database& db, const Account& a, int pool)
{
    // For a score of 100, a captain at 110 and one at 90 are equally near, and the lower id comes
    // first.
    auto q = db.query("SELECT id FROM accounts WHERE league = ?1 AND captain_name IS NOT NULL AND banned = 0 "
                      "AND id <> ?2 ORDER BY ABS(score - ?3), id LIMIT ?4");
    q.bind(1, a.league).bind(2, a.id).bind(3, a.score).bind(4, pool);
    std::vector<int64_t> out;
    while (q.step())
        out.push_back(q.i64(0));
    return out;
}

int seasonReward(int leagueNo, int placeNo)
{
    static const int kBase[] = {22, 44, 72, 106, 146, 192, 244, 302};
    // League 1 pays 20 for place 1 and 2 for place 10. Other league numbers use base 22 but keep
    // their own factor: league 9 gives 12, 2, then -8, which settleSeason() skips.
    int base = leagueNo >= 1 && leagueNo <= 8 ? kBase[leagueNo - 1] : 22;
    return base - (leagueNo + 1) * placeNo;
}

std::vector<std::string> settleSeason(Database& db, const Config& config, int64_t now)
{
    std::vector<std::string> lines;
    for (int l = 1; l <= config.league.count; ++l) {
        std::vector<Row> rows = top(db, l, 10);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            int p = static_cast<int>(i) + 1;
            int minerals = seasonReward(l, p);
            if (minerals < 1)
                continue;
            gifts::add(db, config, rows[i].account, gifts::kMinerals, minerals, now);
            lines.push_back("league " + std::to_string(l) + " place " + std::to_string(p) + ": " + rows[i].name + " (" +
                            std::to_string(rows[i].account) + ") " + std::to_string(minerals) + " minerals");
        }
    }
    // A new revision: a copy a session holds of the old score is not written back over it.
    db.query("UPDATE accounts SET score = 0, rev = rev + 1").run();
    return lines;
}

} // namespace srv::league
