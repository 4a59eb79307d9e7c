#pragma once
// SQLite access for the server: one connection, used from the event-loop thread only.
// Every statement is prepared once and cached; values are always bound, never pasted into SQL.
// Errors throw DbError; the dispatcher turns one into a refused request and a rolled-back
// transaction, never a crash.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace srv {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database;

// One use of a prepared statement. Resets and unbinds it when it goes out of scope, so the
// cached statement is ready for the next use.
class Query {
public:
    Query(Query&& other) noexcept;
    Query& operator=(Query&&) = delete;
    Query(const Query&) = delete;
    ~Query();

    Query& bind(int index, int64_t value);
    Query& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Query& bind(int index, std::string_view text);
    Query& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Query& bindNull(int index);

    // Advances to the next row; false when done. Throws on an error.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    int64_t i64(int column) const;
    int i32(int column) const { return static_cast<int>(i64(column)); }
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    friend class Database;
    Query(Database& db, sqlite3_stmt* stmt, bool* inUse);

    Database* m_db;
    sqlite3_stmt* m_stmt;
    bool* m_inUse;    // the cache entry's flag; null for a private copy made because the
                      // cached statement was already in use by an outer loop
};

class Database {
public:
    // Opens (creating when missing) and brings the schema to the newest version.
    // ":memory:" gives a private in-memory database.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Query query(std::string_view sql);
    void exec(const char* sql);   // fixed SQL without values only (pragmas, schema)

    // Changes whenever another connection (an operator command) has committed to the file
    // since the last call; never for this connection's own writes.
    int64_t dataVersion();
    int64_t lastInsertId() const;
    int changes() const;
    int schemaVersion();
    static int newestSchemaVersion();

    const std::string& path() const noexcept { return m_path; }

    // BEGIN IMMEDIATE ... COMMIT; rolls back unless committed.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        Database& m_db;
        bool m_done = false;
    };

private:
    friend class Query;
    void migrate();
    void close() noexcept;
    [[noreturn]] void fail(const char* what) const;

    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::map<std::string, Cached, std::less<>> m_cache;
};

} // namespace srv
