#include "Database.hpp"

#include "Log.hpp"
#include "PrivateFile.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace srv {

// Schema versions, applied in order inside one transaction each; PRAGMA user_version records
// the last one applied. Never edit a shipped step: add a new one.
namespace {

struct Migration {
    int version;
    const char* sql;
};

const Migration kMigrations[] = {
    {1, R"SQL(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    login_id TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    captain_name TEXT UNIQUE COLLATE NOCASE,
    banned INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    last_login_at INTEGER NOT NULL DEFAULT 0,
    last_model TEXT NOT NULL DEFAULT '',
    vip_level INTEGER NOT NULL, level INTEGER NOT NULL, exp INTEGER NOT NULL,
    gold INTEGER NOT NULL, mineral INTEGER NOT NULL, crew_cost_max INTEGER NOT NULL,
    fuel INTEGER NOT NULL, fuel_max INTEGER NOT NULL, fuel_can INTEGER NOT NULL,
    crew_max INTEGER NOT NULL, ship_max INTEGER NOT NULL,
    league INTEGER NOT NULL, score INTEGER NOT NULL,
    battle_count INTEGER NOT NULL, win_count INTEGER NOT NULL, lose_count INTEGER NOT NULL,
    weapon0 INTEGER NOT NULL, weapon1 INTEGER NOT NULL, weapon2 INTEGER NOT NULL,
    weapon3 INTEGER NOT NULL, weapon4 INTEGER NOT NULL, weapon5 INTEGER NOT NULL,
    repair_anchor INTEGER NOT NULL, fuel_anchor INTEGER NOT NULL
);
CREATE INDEX accounts_league ON accounts(league, score);

CREATE TABLE cards (
    card_no INTEGER PRIMARY KEY AUTOINCREMENT,
    owner INTEGER NOT NULL REFERENCES accounts(id),
    place INTEGER NOT NULL DEFAULT 0,
    character INTEGER NOT NULL, class INTEGER NOT NULL, cannon INTEGER NOT NULL,
    formation INTEGER NOT NULL, gender INTEGER NOT NULL,
    enchant_max INTEGER NOT NULL, enchant INTEGER NOT NULL, enchant_exp INTEGER NOT NULL,
    level_max INTEGER NOT NULL, level INTEGER NOT NULL, exp INTEGER NOT NULL,
    s0 INTEGER NOT NULL, s1 INTEGER NOT NULL, s2 INTEGER NOT NULL, s3 INTEGER NOT NULL,
    s4 INTEGER NOT NULL, s5 INTEGER NOT NULL, s6 INTEGER NOT NULL, s7 INTEGER NOT NULL,
    s8 INTEGER NOT NULL, s9 INTEGER NOT NULL, s10 INTEGER NOT NULL, s11 INTEGER NOT NULL,
    s12 INTEGER NOT NULL, s13 INTEGER NOT NULL, s14 INTEGER NOT NULL, s15 INTEGER NOT NULL,
    s16 INTEGER NOT NULL, s17 INTEGER NOT NULL
);
CREATE INDEX cards_owner ON cards(owner, place);

CREATE TABLE ships (
    ship_no INTEGER PRIMARY KEY AUTOINCREMENT,
    owner INTEGER NOT NULL REFERENCES accounts(id),
    type INTEGER NOT NULL, in_use INTEGER NOT NULL,
    hp0 INTEGER NOT NULL, hp1 INTEGER NOT NULL, hp2 INTEGER NOT NULL,
    ev0 INTEGER NOT NULL, ev1 INTEGER NOT NULL, ev2 INTEGER NOT NULL,
    bonus_gun1 INTEGER NOT NULL, bonus_gun2 INTEGER NOT NULL,
    bonus_value1 INTEGER NOT NULL, bonus_value2 INTEGER NOT NULL
);
CREATE INDEX ships_owner ON ships(owner);

CREATE TABLE gifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account INTEGER NOT NULL REFERENCES accounts(id),
    kind INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    value INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    taken_at INTEGER
);
CREATE INDEX gifts_waiting ON gifts(account, taken_at);

CREATE TABLE battles (
    account INTEGER PRIMARY KEY REFERENCES accounts(id),
    state INTEGER NOT NULL,
    opponent INTEGER NOT NULL,
    opponent_name TEXT NOT NULL,
    enemy_max_hp INTEGER NOT NULL,
    started_at INTEGER NOT NULL,
    won INTEGER NOT NULL DEFAULT 0,
    box_pending INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE enchant_results (
    card_no INTEGER PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts(id),
    levels INTEGER NOT NULL,
    g0 INTEGER NOT NULL, g1 INTEGER NOT NULL, g2 INTEGER NOT NULL,
    g3 INTEGER NOT NULL, g4 INTEGER NOT NULL, g5 INTEGER NOT NULL
);

CREATE TABLE listings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    card_no INTEGER NOT NULL REFERENCES cards(card_no),
    seller INTEGER NOT NULL REFERENCES accounts(id),
    buyer INTEGER,
    price INTEGER NOT NULL,
    state INTEGER NOT NULL,
    listed_at INTEGER NOT NULL,
    sold_at INTEGER,
    proceeds_taken INTEGER NOT NULL DEFAULT 0,
    delivered INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX listings_state ON listings(state, price);
CREATE INDEX listings_seller ON listings(seller, state);
CREATE INDEX listings_buyer ON listings(buyer, delivered);
CREATE INDEX listings_card ON listings(card_no);

CREATE TABLE devices (
    udid TEXT PRIMARY KEY,
    push_key TEXT NOT NULL,
    account INTEGER,
    updated_at INTEGER NOT NULL
);

CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)SQL"},
};

} // namespace

Query::Query(Database& db, sqlite3_stmt* stmt, bool* inUse) : m_db(&db), m_stmt(stmt), m_inUse(inUse) {}

Query::Query(Query&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt), m_inUse(other.m_inUse)
{
    other.m_stmt = nullptr;
    other.m_inUse = nullptr;
}

Query::~Query()
{
    if (!m_stmt)
        return;
    if (!m_inUse) {
        sqlite3_finalize(m_stmt);
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    *m_inUse = false;
}

Query& Query::bind(int index, int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_db->fail("bind");
    return *this;
}

Query& Query::bind(int index, std::string_view text)
{
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_db->fail("bind");
    return *this;
}

Query& Query::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        m_db->fail("bind");
    return *this;
}

bool Query::step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db->fail("step");
}

void Query::run()
{
    while (step()) {
    }
}

int64_t Query::i64(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string Query::text(int column) const
{
    const unsigned char* t = sqlite3_column_text(m_stmt, column);
    int n = sqlite3_column_bytes(m_stmt, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string();
}

bool Query::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

Database::Database(const std::string& path) : m_path(path)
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
        migrate();
    } catch (...) {
        close();   // the destructor does not run for a constructor that throws
        throw;
    }
}

Database::~Database() { close(); }

void Database::close() noexcept
{
    stopCheckpoints();
    for (auto& [sql, cached] : m_cache)
        sqlite3_finalize(cached.stmt);
    m_cache.clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

void Database::fail(const char* what) const
{
    throw DbError(std::string("database ") + what + ": " + sqlite3_errmsg(m_db));
}

Query Database::query(std::string_view sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->second.inUse) {
        it->second.inUse = true;
        return Query(*this, it->second.stmt, &it->second.inUse);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail("prepare");
    if (it != m_cache.end())
        return Query(*this, stmt, nullptr);   // the cached one is busy in an outer loop
    auto [pos, inserted] = m_cache.emplace(std::string(sql), Cached{stmt, true});
    return Query(*this, stmt, &pos->second.inUse);
}

void Database::exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError(std::string("database exec: ") + msg);
    }
}

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
int Database::changes() const { return sqlite3_changes(m_db); }

int Database::schemaVersion()
{
    auto q = query("PRAGMA user_version");
    return q.step() ? q.i32(0) : 0;
}

int Database::newestSchemaVersion() { return kMigrations[std::size(kMigrations) - 1].version; }

void Database::migrate()
{
    int current = schemaVersion();
    if (current > newestSchemaVersion())
        throw DbError("the database " + m_path + " has schema version " + std::to_string(current) +
                      ", newer than this server knows (" + std::to_string(newestSchemaVersion()) + ")");
    for (const auto& m : kMigrations) {
        if (m.version <= current)
            continue;
        Transaction tx(*this);
        exec(m.sql);
        exec(("PRAGMA user_version = " + std::to_string(m.version)).c_str());
        tx.commit();
        logf(LogLevel::Info, "database %s: schema version %d", m_path.c_str(), m.version);
    }
}

int64_t Database::dataVersion()
{
    Query q = query("PRAGMA data_version");
    return q.step() ? q.i64(0) : 0;
}

// Every request runs in a transaction: the statements are cached like any other, not
// parsed again each time.
Database::Transaction::Transaction(Database& db, Kind kind) : m_db(db)
{
    m_db.query(kind == Write ? "BEGIN IMMEDIATE" : "BEGIN").run();
}

bool Database::writing() const { return sqlite3_txn_state(m_db, nullptr) == SQLITE_TXN_WRITE; }

bool Database::autocommit() const { return sqlite3_get_autocommit(m_db) != 0; }

Database::Transaction::~Transaction()
{
    // Also done when an error made SQLite roll back the whole transaction itself.
    if (m_done || m_db.autocommit())
        return;
    try {
        m_db.query("ROLLBACK").run();
    } catch (const std::exception& e) {
        logf(LogLevel::Error, "database rollback failed: %s", e.what());
    }
}

void Database::Transaction::commit()
{
    m_db.query("COMMIT").run();
    m_done = true;
}

void Database::onRowChanged(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* self = static_cast<Database*>(sqlite3_user_data(context));
    if (argc == 2 && self->m_rowsChanged)
        self->m_rowsChanged(static_cast<Table>(sqlite3_value_int(argv[0])), sqlite3_value_int64(argv[1]));
    sqlite3_result_null(context);
}

void Database::watchRows(std::function<void(Table, int64_t)> changed)
{
    m_rowsChanged = std::move(changed);
    if (sqlite3_create_function_v2(m_db, "novaren_row_changed", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, this,
                                   &Database::onRowChanged, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("create function");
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
}

namespace {

constexpr std::chrono::milliseconds kCheckpointPause{20};

} // namespace

void Database::checkpointInBackground(int backgroundFrom, int commitFrom)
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
    sqlite3_wal_hook(m_db, &Database::onWalCommit, this);
}

int Database::onWalCommit(void* self, sqlite3* db, const char* name, int pages)
{
    Checkpointer& c = *static_cast<Database*>(self)->m_checkpointer;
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

void Database::runCheckpoints()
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

int64_t Database::backgroundCheckpoints()
{
    if (!m_checkpointer)
        return 0;
    std::lock_guard lock(m_checkpointer->mutex);
    return m_checkpointer->runs;
}

int Database::walFramesAfterLastCommit() { return m_checkpointer ? m_checkpointer->lastFrames : 0; }

void Database::stopCheckpoints() noexcept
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
