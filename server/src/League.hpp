#pragma once
// League standings: captains of one league ordered by score, then wins, then seniority.

#include "Accounts.hpp"
#include "Config.hpp"
#include "Database.hpp"

#include <string>
#include <vector>

namespace srv::league {

struct Row {
    int64_t account = 0;
    std::string name;
    int score = 0;
    int wins = 0;
};

// 1-based place of the account in its league.
int place(Database& db, const Account& account);
std::vector<Row> top(Database& db, int league, int rows);
// Up to `pool` other captains of the account's league, nearest in score first.
std::vector<int64_t> opponents(Database& db, const Account& account, int pool);

// Ends a season: the first ten of every league receive the minerals the ranking screen shows
// (base of the league - (league + 1) x place) as gifts, then every score starts again at 0.
// Returns a line per reward for the operator.
std::vector<std::string> settleSeason(Database& db, const Config& config, int64_t now);
int seasonReward(int league, int place);

} // namespace srv::league
