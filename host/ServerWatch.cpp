/*
 * Reads the game server's state from outside for checks: one account's figures straight from its
 * SQLite database, and refusal or error lines newly added to its log. The database is opened
 * read-only at the first account question and kept open until destruction. The log is read from a
 * remembered byte offset, so a complete line is looked at once unless the file shrinks.
 */
#include "ServerWatch.hpp"

#include <sqlite3.h>

#include <fstream>
#include <regex>

namespace host {

ServerWatch::ServerWatch(std::string databaseFile, std::string logFile)
    : m_dbFile(std::move(databaseFile)), m_logFile(std::move(logFile))
{
    if (!m_logFile.empty())
        newProblems();   // what the server wrote before this run does not count
}

ServerWatch::~ServerWatch()
{
    if (m_db)
        sqlite3_close(m_db);
}

std::optional<ServerAccount> ServerWatch::account(int userKey, std::string& error)
{
    if (m_dbFile.empty()) {
        error = "no server database given";
        return std::nullopt;
    }
    if (!m_db) {
        if (sqlite3_open_v2(m_dbFile.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it holds the error
            // text, so the message is built before the close. Resetting the pointer lets the next
            // call try again.
            error = "cannot open " + m_dbFile + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            return std::nullopt;
        }
        // Waits up to 2 seconds for a lock held by another connection instead of failing at once.
        sqlite3_busy_timeout(m_db, 2000);
    }
    // The column order here must match the indices read below.
    static const char* kQuery =
        "SELECT level, vip_level, gold, mineral, fuel_can, fuel_max, crew_max, crew_cost_max, fuel, "
        "(SELECT COUNT(*) FROM cards WHERE owner = accounts.id AND place = 0) FROM accounts WHERE id = ?1";
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(m_db, kQuery, -1, &q, nullptr) != SQLITE_OK) {
        error = std::string("cannot read the accounts: ") + sqlite3_errmsg(m_db);
        return std::nullopt;
    }
    sqlite3_bind_int(q, 1, userKey);
    std::optional<ServerAccount> out;
    const int step = sqlite3_step(q);
    if (step == SQLITE_ROW) {
        ServerAccount a;
        a.level = sqlite3_column_int(q, 0);
        a.vipLevel = sqlite3_column_int(q, 1);
        a.gold = sqlite3_column_int64(q, 2);
        a.mineral = sqlite3_column_int64(q, 3);
        a.fuelCan = sqlite3_column_int(q, 4);
        a.fuelMax = sqlite3_column_int(q, 5);
        a.crewMax = sqlite3_column_int(q, 6);
        a.crewCostMax = sqlite3_column_int(q, 7);
        a.fuel = sqlite3_column_int(q, 8);
        a.cards = sqlite3_column_int(q, 9);
        out = a;
    } else {
        // The error text is taken before the finalize, which may change it.
        error = step == SQLITE_DONE ? "no account " + std::to_string(userKey) + " on the server"
                                    : std::string("cannot read the account: ") + sqlite3_errmsg(m_db);
    }
    sqlite3_finalize(q);
    return out;
}

bool isRefusalLine(const std::string& line)
{
    // Matches "refused NO_GOLD: " but not "refused no_gold: ".
    static const std::regex kRefused(R"(\brefused [A-Z][A-Z0-9_]*: )");
    return std::regex_search(line, kRefused);
}

bool isErrorLine(const std::string& line)
{
    static const std::regex kError(R"(^\S+ ERROR )");
    return std::regex_search(line, kError);
}

std::vector<std::string> ServerWatch::newProblems()
{
    std::vector<std::string> out;
    if (m_logFile.empty())
        return out;
    // Binary mode keeps the offsets equal to the bytes in the file.
    std::ifstream in(m_logFile, std::ios::binary);
    if (!in)
        return out;
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(in.tellg());
    if (size < m_logRead)
        m_logRead = 0;   // a new log
    // The first call that can open the log only marks its end and reports nothing.
    if (!m_logStarted) {
        m_logStarted = true;
        m_logRead = size;
        return out;
    }
    in.seekg(static_cast<std::streamoff>(m_logRead));
    std::string line;
    std::uint64_t read = m_logRead;
    while (std::getline(in, line)) {
        if (in.eof())
            break;   // a line still being written: read it whole next time
        // The 1 is the newline getline removed: after "ab\ncd" the offset is 3, so "cd" is read
        // again once finished.
        read += line.size() + 1;
        if (isRefusalLine(line) || isErrorLine(line))
            out.push_back(line);
    }
    m_logRead = read;
    return out;
}

} // namespace host
