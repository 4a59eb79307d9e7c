#include "SqliteDatabase.hpp"

#include "Log.hpp"
#include "PrivateFile.hpp"
#include "Schema.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace srv {
namespace {

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    void bind(int index, int64_t value) override
    {
        if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
            fail("bind");
    }
    void bind(int index, std::string_view text) override
    {
        if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail("bind");
    }
    void bindNull(int index) override
    {
        if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
            fail("bind");
    }
    bool step() override
    {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail("step");
    }
    int64_t i64(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    std::string text(int column) const override
    {
        const unsigned char* t = sqlite3_column_text(m_stmt, column);
        int n = sqlite3_column_bytes(m_stmt, column);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string();
    }
    bool isNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    void reset() noexcept override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        throw DbError(std::string("database ") + what + ": " + sqlite3_errmsg(m_db));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

// An INSERT whose one row of results is the rowid it gave (the table's INTEGER PRIMARY KEY).
class SqliteInsert final : public Statement {
public:
    SqliteInsert(sqlite3* db, std::unique_ptr<Statement> insert) : m_db(db), m_insert(std::move(insert)) {}
    void bind(int index, int64_t value) override { m_insert->bind(index, value); }
    void bind(int index, std::string_view text) override { m_insert->bind(index, text); }
    void bindNull(int index) override { m_insert->bindNull(index); }
    bool step() override
    {
        if (m_row)
            return m_row = false;
        while (m_insert->step()) {
        }
        m_id = sqlite3_last_insert_rowid(m_db);
        return m_row = true;
    }
    int64_t i64(int column) const override { return column == 0 && m_row ? m_id : 0; }
    std::string text(int column) const override { return std::to_string(i64(column)); }
    bool isNull(int column) const override { return column != 0 || !m_row; }
    void reset() noexcept override
    {
        m_insert->reset();
        m_row = false;
    }

private:
    sqlite3* m_db;
    std::unique_ptr<Statement> m_insert;
    int64_t m_id = 0;
    bool m_row = false;
};

[[noreturn]] void failOn(sqlite3* db, const char* what)
{
    throw DbError(std::string("database ") + what + ": " + sqlite3_errmsg(db));
}

} // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) : Database("sqlite:" + path), m_path(path)
{
    // The file holds password hashes. SQLite gives its journal and WAL files the mode of the
    // database file, so making that one private covers them once they are made anew.
    if (!path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0) {
        std::string error = makePrivateFile(path);
        for (const char* sidecar : {"-wal", "-shm", "-journal"})
            if (error.empty())
                error = makePrivateFile(path + sidecar, false);
        if (!error.empty())
            throw DbError("cannot open the database " + path + ": " + error);
    }
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = "cannot open the database " + path + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(msg);
    }
    try {
        sqlite3_busy_timeout(m_db, 5000);   // an operator command may hold the file for a moment
        exec("PRAGMA foreign_keys = ON");
        if (path != ":memory:") {
            exec("PRAGMA journal_mode = WAL");
            exec("PRAGMA synchronous = NORMAL");
        }
        migrate(schema::sqlite());
    } catch (...) {
        close();   // the destructor does not run for a constructor that throws
        throw;
    }
}

SqliteDatabase::~SqliteDatabase() { close(); }

void SqliteDatabase::close() noexcept
{
    stopCheckpoints();
    forgetStatements();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

std::unique_ptr<Statement> SqliteDatabase::prepare(std::string_view sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        failOn(m_db, "prepare");
    return std::make_unique<SqliteStatement>(m_db, stmt);
}

std::unique_ptr<Statement> SqliteDatabase::prepareInsert(std::string_view sql, std::string_view)
{
    return std::make_unique<SqliteInsert>(m_db, prepare(sql));
}

void SqliteDatabase::exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError(std::string("database exec: ") + msg);
    }
}

int SqliteDatabase::changes() const { return sqlite3_changes(m_db); }

int SqliteDatabase::storedSchemaVersion()
{
    auto q = query("PRAGMA user_version");
    return q.step() ? q.i32(0) : 0;
}

void SqliteDatabase::storeSchemaVersion(int version)
{
    exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

int64_t SqliteDatabase::dataVersion()
{
    Query q = query("PRAGMA data_version");
    return q.step() ? q.i64(0) : 0;
}

// Every request runs in a transaction: the statements are cached like any other, not
// parsed again each time.
void SqliteDatabase::begin(Transaction::Kind kind)
{
    query(kind == Transaction::Write ? "BEGIN IMMEDIATE" : "BEGIN").run();
}

void SqliteDatabase::commit() { query("COMMIT").run(); }

void SqliteDatabase::rollback() { query("ROLLBACK").run(); }

bool SqliteDatabase::writing() const { return sqlite3_txn_state(m_db, nullptr) == SQLITE_TXN_WRITE; }

bool SqliteDatabase::autocommit() const { return sqlite3_get_autocommit(m_db) != 0; }

void SqliteDatabase::onRowChanged(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* self = static_cast<SqliteDatabase*>(sqlite3_user_data(context));
    if (argc == 2 && self->m_rowsChanged)
        self->m_rowsChanged(static_cast<Table>(sqlite3_value_int(argv[0])), sqlite3_value_int64(argv[1]), Origin::ThisConnection);
    sqlite3_result_null(context);
}

void SqliteDatabase::watchRows(RowsChanged changed)
{
    m_rowsChanged = std::move(changed);
    // The function and the triggers stay for the connection's life. Made again (each server
    // made on this database calls this), the function would expire every prepared statement,
    // and SQLite would prepare each of them again at its next step.
    if (m_watching)
        return;
    if (sqlite3_create_function_v2(m_db, "novaren_row_changed", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, this,
                                   &SqliteDatabase::onRowChanged, nullptr, nullptr, nullptr) != SQLITE_OK)
        failOn(m_db, "create function");
    struct Watched {
        Table table;
        const char* name;
        const char* column;
    };
    const Watched kWatched[] = {{Table::Accounts, "accounts", "id"},
                                {Table::Cards, "cards", "owner"},
                                {Table::Ships, "ships", "owner"},
                                {Table::Gifts, "gifts", "account"},
                                {Table::Settings, "settings", "0"}};
    for (const Watched& w : kWatched) {
        const std::string t = std::to_string(static_cast<int>(w.table));
        auto col = [&](const char* row) { return std::string(w.column) == "0" ? std::string("0") : std::string(row) + "." + w.column; };
        const std::string sql =
            "CREATE TEMP TRIGGER IF NOT EXISTS watch_" + std::string(w.name) + "_insert AFTER INSERT ON main." + w.name +
            " BEGIN SELECT novaren_row_changed(" + t + ", " + col("NEW") + "); END;"
            "CREATE TEMP TRIGGER IF NOT EXISTS watch_" + w.name + "_update AFTER UPDATE ON main." + w.name +
            " BEGIN SELECT novaren_row_changed(" + t + ", " + col("OLD") + "); SELECT novaren_row_changed(" + t + ", " +
            col("NEW") + "); END;"
            "CREATE TEMP TRIGGER IF NOT EXISTS watch_" + w.name + "_delete AFTER DELETE ON main." + w.name +
            " BEGIN SELECT novaren_row_changed(" + t + ", " + col("OLD") + "); END;";
        exec(sql.c_str());
    }
    m_watching = true;
}

namespace {

constexpr std::chrono::milliseconds kCheckpointPause{20};

} // namespace

void SqliteDatabase::checkpointInBackground(int backgroundFrom, int commitFrom)
{
    if (m_checkpointer || m_path.empty() || m_path == ":memory:")
        return;
    auto c = std::make_unique<Checkpointer>();
    c->backgroundFrom = std::max(backgroundFrom, 1);
    c->commitFrom = std::max(commitFrom, c->backgroundFrom);
    int rc = sqlite3_open_v2(m_path.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        logf(LogLevel::Warn, "database %s: checkpoints stay in the commits: %s", m_path.c_str(),
             c->db ? sqlite3_errmsg(c->db) : sqlite3_errstr(rc));
        sqlite3_close(c->db);
        return;
    }
    char* err = nullptr;
    if (sqlite3_exec(c->db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, &err) != SQLITE_OK)
        sqlite3_free(err);   // the checkpoint then syncs as often as the default asks: safe, slower
    m_checkpointer = std::move(c);
    m_checkpointer->thread = std::thread([this] { runCheckpoints(); });
    // Replaces SQLite's automatic checkpoint, which is itself a WAL hook.
    sqlite3_wal_hook(m_db, &SqliteDatabase::onWalCommit, this);
}

int SqliteDatabase::onWalCommit(void* self, sqlite3* db, const char* name, int pages)
{
    Checkpointer& c = *static_cast<SqliteDatabase*>(self)->m_checkpointer;
    c.lastFrames = pages;
    if (pages < c.backgroundFrom)
        return SQLITE_OK;
    if (pages >= c.commitFrom) {
        // The background thread is not woken for this one: while it runs, this checkpoint
        // would find it busy and do nothing. One that finds it busy is tried at the next commit.
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    if (!c.waiting.exchange(false)) {
        c.missed = true;   // running or pausing: it runs again as soon as it is done
        return SQLITE_OK;
    }
    {
        std::lock_guard lock(c.mutex);
        c.due = true;
    }
    c.wake.notify_one();
    return SQLITE_OK;
}

void SqliteDatabase::runCheckpoints()
{
    Checkpointer& c = *m_checkpointer;
    std::unique_lock lock(c.mutex);
    for (;;) {
        c.waiting = true;
        if (c.missed.exchange(false))
            c.due = true;   // a commit came while it ran or paused
        c.wake.wait(lock, [&] { return c.due || c.stopping; });
        c.waiting = false;
        if (c.stopping)
            return;
        c.due = false;
        lock.unlock();
        // Passive: copies what no reader still needs and never waits for a lock. What it
        // cannot copy yet is taken by the next one; the writer starts the WAL again from the
        // beginning once everything in it has been copied.
        int rc = sqlite3_wal_checkpoint_v2(c.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            logf(LogLevel::Warn, "database %s: checkpoint failed: %s", m_path.c_str(), sqlite3_errmsg(c.db));
        lock.lock();
        ++c.runs;
        // Under a steady stream of writes every commit finds the WAL over the mark; a pause
        // lets frames gather, instead of a pair of syncs for every few pages.
        c.wake.wait_for(lock, kCheckpointPause, [&] { return c.stopping; });
    }
}

int64_t SqliteDatabase::backgroundCheckpoints()
{
    if (!m_checkpointer)
        return 0;
    std::lock_guard lock(m_checkpointer->mutex);
    return m_checkpointer->runs;
}

int SqliteDatabase::walFramesAfterLastCommit() { return m_checkpointer ? m_checkpointer->lastFrames : 0; }

void SqliteDatabase::stopCheckpoints() noexcept
{
    if (!m_checkpointer)
        return;
    if (m_db)
        sqlite3_wal_hook(m_db, nullptr, nullptr);
    {
        std::lock_guard lock(m_checkpointer->mutex);
        m_checkpointer->stopping = true;
    }
    m_checkpointer->wake.notify_one();
    if (m_checkpointer->thread.joinable())
        m_checkpointer->thread.join();
    sqlite3_close(m_checkpointer->db);
    m_checkpointer.reset();
}

} // namespace srv
