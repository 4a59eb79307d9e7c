#pragma once
// What the explorer asks the reference server's side about: the account as the database file
// holds it (read-only; the server may be writing meanwhile, SQLite keeps the reads whole), and
// the refusals and errors its log reports since the last question. The server logs every request
// it refuses as "refused COMMAND_NAME: reason" and closes the connection; a request it failed on
// is an ERROR line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace host {

struct ServerAccount {
    int level = 0, vipLevel = 0;
    std::int64_t gold = 0, mineral = 0;
    int fuel = 0, fuelCan = 0, fuelMax = 0;
    int crewMax = 0, crewCostMax = 0;
    int cards = 0;   // in the collection (not on sale, not waiting for delivery)
};

class ServerWatch {
public:
    // Either may be empty: that check is then left out.
    ServerWatch(std::string databaseFile, std::string logFile);
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    bool watchesAccounts() const { return !m_dbFile.empty(); }
    // The account with this key; empty when there is none (or no database), with the reason.
    std::optional<ServerAccount> account(int userKey, std::string& error);

    // Log lines of refusals and errors written since the previous call (the first call skips
    // what was there before the watch began).
    std::vector<std::string> newProblems();

private:
    std::string m_dbFile;
    std::string m_logFile;
    sqlite3* m_db = nullptr;
    std::uint64_t m_logRead = 0;
    bool m_logStarted = false;
};

// Whether a server log line reports a refused request, or an error of the server's.
bool isRefusalLine(const std::string& line);
bool isErrorLine(const std::string& line);

} // namespace host
