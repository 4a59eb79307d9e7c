#pragma once
// Server-wide values that operators change while the server keeps running (the notice board).
// They live in the database so that the running server and an operator command share them;
// the configuration file gives the values until an operator sets them.

#include "Config.hpp"
#include "Database.hpp"

#include <optional>
#include <string>

namespace srv::settings {

std::optional<std::string> get(Database& db, const std::string& key);
void set(Database& db, const std::string& key, const std::string& value);

// The notice board: the configured one with the operator's changes on top.
Config::Notice notice(Database& db, const Config& config);
void setNoticeEnabled(Database& db, bool enabled);
// Entry 1..3.
void setNoticeEntry(Database& db, int entry, const std::string& link, const std::string& picture);

} // namespace srv::settings
