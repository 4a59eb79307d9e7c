/*
 * Stores text values by key in the settings table and lays them over the configured notice board.
 * The setters write through set() and notice() reads back through get(), so both sides must build
 * identical key strings.
 */
#include "Settings.hpp"

namespace srv::settings {

std::optional<std::string> get(Database& db, const std::string& key)
{
    auto q = db.query("SELECT value FROM settings WHERE key = ?1");
    q.bind(1, key);
    if (!q.step())
        return std::nullopt;
    return q.text(0);
}

void set(Database& db, const std::string& key, const std::string& value)
{
    auto q = db.query("INSERT INTO settings (key, value) VALUES (?1, ?2) "
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    q.bind(1, key).bind(2, value);
    q.run();
}

Config::Notice notice(Database& db, const Config& config)
{
    Config::Notice n = config.notice;
    // Only the exact text "1" enables the board; without a row the configured flag stays.
    if (auto v = get(db, "notice.enabled"))
        n.enabled = *v == "1";
    for (int i = 0; i < 3; ++i) {
        // Keys count from 1, arrays from 0: i = 0 reads notice.link1 into links[0].
        if (auto v = get(db, "notice.link" + std::to_string(i + 1)))
            n.links[static_cast<std::size_t>(i)] = *v;
        if (auto v = get(db, "notice.picture" + std::to_string(i + 1)))
            n.pictures[static_cast<std::size_t>(i)] = *v;
    }
    return n;
}

void setNoticeEnabled(Database& db, bool enabled) { set(db, "notice.enabled", enabled ? "1" : "0"); }

void setNoticeEntry(Database& db, int entry, const std::string& link, const std::string& picture)
{
    set(db, "notice.link" + std::to_string(entry), link);
    set(db, "notice.picture" + std::to_string(entry), picture);
}

} // namespace srv::settings
