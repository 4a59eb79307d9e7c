/*
 * Keeps operator-set values as text rows in the settings table, one row per key, and builds the
 * notice board by copying the configured one and replacing just the fields that have a row.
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
    // Relies on key being unique in the table: a second write of the same key replaces its value
    // instead of failing.
    auto q = db.query("INSERT INTO settings (key, value) VALUES (?1, ?2) "
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    q.bind(1, key).bind(2, value);
    q.run();
}

Config::Notice notice(Database& db, const Config& config)
{
    // One statement for the whole board; the running server reads it again only after a change.
    Config::Notice n = config.notice;
    auto q = db.query("SELECT key, value FROM settings WHERE key IN ('notice.enabled', 'notice.link1', 'notice.link2', "
                      "'notice.link3', 'notice.picture1', 'notice.picture2', 'notice.picture3')");
    while (q.step()) {
        const std::string key = q.text(0);
        std::string value = q.text(1);
        if (key == "notice.enabled") {
            // Any stored text other than "1" turns the board off; with no row the configured flag
            // stands.
            n.enabled = value == "1";
            continue;
        }
        const bool link = key.rfind("notice.link", 0) == 0;
        // The key's last digit gives the array index: "notice.link3" yields '3' - '1' = 2. The
        // query's fixed key list keeps this within 0..2.
        const std::size_t i = static_cast<std::size_t>(key.back() - '1');
        (link ? n.links : n.pictures)[i] = std::move(value);
    }
    return n;
}

void setNoticeEnabled(Database& db, bool enabled) { set(db, "notice.enabled", enabled ? "1" : "0"); }

// Two separate statements, so link and picture change together only inside a caller's transaction.
void setNoticeEntry(Database& db, int entry, const std::string& link, const std::string& picture)
{
    set(db, "notice.link" + std::to_string(entry), link);
    set(db, "notice.picture" + std::to_string(entry), picture);
}

} // namespace srv::settings
