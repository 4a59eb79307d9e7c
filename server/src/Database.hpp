#pragma once
// SQLite access for the server: one connection, used from the database thread only.
// Every statement is prepared once and cached; values are always bound, never pasted into SQL.
// The running server moves WAL checkpoints to a thread of its own (checkpointInBackground).
// Errors throw DbError; the dispatcher turns one into a refused request and a rolled-back
// transaction, never a crash.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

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

    // From now on the WAL is copied back into the database file by a thread with a connection
    // of its own, from `backgroundFrom` frames on, instead of by the commit that filled it: a
    // checkpoint writes and syncs hundreds of pages, and the commit that ran it held every
    // other player's answer back for as long. Readers and the writer go on while it runs.
    // Under a steady stream of writes the WAL is never copied back completely at the moment a
    // write begins, and only then does SQLite start it again from the beginning; so from
    // `commitFrom` frames on a commit copies the little that is left itself, and the WAL does
    // not grow without end. Only for a file database; stops with the Database.
    void checkpointInBackground(int backgroundFrom = 1000, int commitFrom = 10000);
    // How many checkpoints the background thread has run, and the WAL's frames after the last
    // commit (both for tests).
    int64_t backgroundCheckpoints();
    int walFramesAfterLastCommit();

    // True inside a transaction that has written (or taken the write lock).
    bool writing() const;
    // False inside a transaction; true again after COMMIT, ROLLBACK, or an error that made
    // SQLite roll the whole transaction back on its own.
    bool autocommit() const;

    // The tables whose rows name an account, and the settings.
    enum class Table { Accounts, Cards, Ships, Gifts, Settings };
    // Calls `changed` for every row this connection inserts, updates or deletes in those
    // tables, with the account the row belongs to (before and after the change; 0 for a
    // setting). Temporary triggers of this connection: other programs' changes do not call it.
    void watchRows(std::function<void(Table, int64_t account)> changed);

    // BEGIN IMMEDIATE (Write) or BEGIN (Read) ... COMMIT; rolls back unless committed. A Read
    // transaction takes the write lock only if it writes after all, and that fails when another
    // connection committed since it began reading.
    class Transaction {
    public:
        enum Kind { Write, Read };
        explicit Transaction(Database& db, Kind kind = Write);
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
    struct Checkpointer {
        sqlite3* db = nullptr;
        std::mutex mutex;
        std::condition_variable wake;
        int backgroundFrom = 0;
        int commitFrom = 0;
        bool due = false;
        bool stopping = false;
        // Set while the thread waits for work: only then does a commit wake it (during its
        // pause between runs a wake would be a context switch for nothing).
        std::atomic<bool> waiting{false};
        std::atomic<bool> missed{false};   // a commit over the mark came while it was not waiting
        int64_t runs = 0;
        int lastFrames = 0;   // event-loop thread only
        std::thread thread;
    };
    static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);
    static void onRowChanged(sqlite3_context* context, int argc, sqlite3_value** argv);
    void runCheckpoints();
    void stopCheckpoints() noexcept;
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
    std::unique_ptr<Checkpointer> m_checkpointer;
    std::function<void(Table, int64_t)> m_rowsChanged;
};

} // namespace srv
