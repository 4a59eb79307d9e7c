#pragma once
// The server's storage, one connection used from the database thread only. Two backends:
// SQLite (the default: a file this process owns, nothing to install) and PostgreSQL (one
// database shared by several server processes). The handlers' SQL is written once, in what
// both accept; every statement is prepared once and cached, and values are always bound,
// never pasted into SQL. Errors throw DbError; the dispatcher turns one into a refused
// request and a rolled-back change, never a crash.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace srv {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another connection's change came between what a request read and what it wrote (a guarded
// row was no longer as read, a lock wait ended in a deadlock, a unique key was taken a moment
// ago). The request is run again on what is stored now; the player never sees it.
class Conflict : public DbError {
public:
    using DbError::DbError;
};

// One prepared statement of a backend. Values bound from 1; columns read from 0.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void bind(int index, int64_t value) = 0;
    virtual void bind(int index, std::string_view text) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    virtual int64_t i64(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    // Ready for the next use: results dropped, values unbound.
    virtual void reset() noexcept = 0;
};

// One use of a prepared statement. Resets it when it goes out of scope, so the cached statement
// is ready for the next use.
class Query {
public:
    Query(Query&& other) noexcept;
    Query& operator=(Query&&) = delete;
    Query(const Query&) = delete;
    ~Query();

    Query& bind(int index, int64_t value) { m_stmt->bind(index, value); return *this; }
    Query& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Query& bind(int index, std::string_view text) { m_stmt->bind(index, text); return *this; }
    Query& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Query& bindNull(int index) { m_stmt->bindNull(index); return *this; }

    // Advances to the next row; false when done. Throws on an error.
    bool step() { return m_stmt->step(); }
    // Runs a statement that returns no rows.
    void run();

    int64_t i64(int column) const { return m_stmt->i64(column); }
    int i32(int column) const { return static_cast<int>(i64(column)); }
    std::string text(int column) const { return m_stmt->text(column); }
    bool isNull(int column) const { return m_stmt->isNull(column); }

private:
    friend class Database;
    Query(Statement* stmt, bool* inUse, std::unique_ptr<Statement> own);

    Statement* m_stmt;
    bool* m_inUse;                       // the cache entry's flag; null for a private copy
    std::unique_ptr<Statement> m_own;    // made because the cached one was in use by an outer loop
};

// One versioned step of a backend's schema (Schema.hpp).
struct SchemaStep {
    int version;
    std::string_view sql;
};

class Database {
public:
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Query query(std::string_view sql);
    // An INSERT into a table numbered by `key`: its one row of results is the new row's number
    // (PostgreSQL: the statement with "RETURNING key"; SQLite: the rowid it gave, as that costs
    // the statement nothing and RETURNING doubles a small insert's time).
    Query insert(std::string_view sql, std::string_view key);
    virtual void exec(const char* sql) = 0;   // fixed SQL without values only (schema)

    // Rows the last INSERT, UPDATE or DELETE changed.
    virtual int changes() const = 0;
    int schemaVersion() { return storedSchemaVersion(); }
    static int newestSchemaVersion();

    // Where the data is, fit for the log (a password in a connection address is left out).
    const std::string& where() const noexcept { return m_where; }

    // Changes whenever another connection (an operator command) has committed since the last
    // call; never for this connection's own writes. A backend that reports such changes row by
    // row instead (watchRows with Origin::Elsewhere) keeps it constant.
    virtual int64_t dataVersion() { return 0; }

    // SQLite only: WAL checkpoints on a thread of their own (see SqliteDatabase).
    virtual void checkpointInBackground(int backgroundFrom = 1000, int commitFrom = 10000);

    // True inside a transaction that has written (or taken the write lock), where the backend
    // can tell; false where it refuses writes in a reading transaction itself.
    virtual bool writing() const = 0;
    // False inside a transaction; true again after COMMIT, ROLLBACK, or an error that made the
    // backend roll the whole transaction back on its own.
    virtual bool autocommit() const = 0;

    // The tables whose rows name an account, and the settings.
    enum class Table { Accounts, Cards, Ships, Gifts, Settings };
    // Who made a change: this connection, or another one (another server process on the same
    // database, an operator command).
    enum class Origin { ThisConnection, Elsewhere };
    using RowsChanged = std::function<void(Table, int64_t account, Origin)>;
    // Calls `changed` for every row inserted, updated or deleted in those tables, with the
    // account the row belongs to (before and after the change; 0 for a setting). SQLite
    // reports this connection's changes as they happen (others through dataVersion);
    // PostgreSQL reports every connection's, once they are committed (pollEvents). A later call
    // replaces `changed`.
    virtual void watchRows(RowsChanged changed) = 0;

    // A login of `account` was committed; `generation` counts the account's logins. Other
    // processes on the same database hear of it through watchLogins and end their older
    // connection of that account.
    virtual void announceLogin(int64_t account, int64_t generation);
    using LoggedIn = std::function<void(int64_t account, int64_t generation)>;
    virtual void watchLogins(LoggedIn loggedIn);
    // Hands out what other connections have announced since the last call (watchRows,
    // watchLogins). Never waits.
    virtual void pollEvents() {}

    // BEGIN ... COMMIT; rolls back unless committed. A Write transaction takes SQLite's write
    // lock at once; a Read one takes it only if it writes after all, and that fails when another
    // connection committed since it began reading (PostgreSQL refuses a write in it).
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

protected:
    explicit Database(std::string where) : m_where(std::move(where)) {}

    // Brings the schema to the newest version, one transaction per step.
    void migrate(std::span<const SchemaStep> steps);
    virtual int storedSchemaVersion() = 0;
    virtual void storeSchemaVersion(int version) = 0;   // inside the step's transaction
    // First thing in each step's transaction: where several processes may migrate at once,
    // the others wait here (and then find the step done).
    virtual void lockForMigration() {}

    virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;
    // `sql` + " RETURNING " + `key` unless the backend has a cheaper way to the same row.
    virtual std::unique_ptr<Statement> prepareInsert(std::string_view sql, std::string_view key);
    virtual void begin(Transaction::Kind kind) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Drops every cached statement (a backend whose connection was made again).
    void forgetStatements() noexcept { m_cache.clear(); }
    bool statementsInUse() const noexcept;

private:
    Query cached(std::string_view text, const std::function<std::unique_ptr<Statement>()>& make);

    struct Cached {
        std::unique_ptr<Statement> stmt;
        bool inUse = false;
    };
    std::string m_where;
    std::map<std::string, Cached, std::less<>> m_cache;
};

// Opens the storage named by `where`, creating and migrating its schema:
//   "sqlite:PATH" or a bare PATH  a SQLite file (":memory:" a private in-memory database)
//   "postgresql://..." or "postgres://..."  a PostgreSQL connection address
std::unique_ptr<Database> openDatabase(const std::string& where);
bool isPostgresAddress(std::string_view where);
// `where` without a password it may hold, for the log and messages.
std::string withoutPassword(std::string_view where);

} // namespace srv
