#pragma once
// Operator commands: act on the database file and return what to print. The server may be
// running meanwhile; SQLite serialises the writes.

#include "Config.hpp"
#include "Database.hpp"
#include "Random.hpp"

#include <string>
#include <vector>

namespace srv::op {

struct Result {
    bool ok = true;
    std::vector<std::string> lines;   // printed on success, the first is the error otherwise
};

// ACCOUNT is a login id, or #N for the account with user key N.
Result addGift(Database& db, const Config& config, const std::string& account, int kind, int value, int64_t now);
Result listAccounts(Database& db);
Result setNotice(Database& db, bool enabled);
Result setNoticeEntry(Database& db, int entry, const std::string& link, const std::string& picture);
Result setBanned(Database& db, const std::string& account, bool banned);
Result settleSeason(Database& db, const Config& config, int64_t now);

} // namespace srv::op
