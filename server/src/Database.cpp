#include "Database.hpp"

#include "Log.hpp"
#include "PostgresDatabase.hpp"
#include "Schema.hpp"
#include "SqliteDatabase.hpp"

namespace srv {

Query::Query(Statement* stmt, bool* inUse, std::unique_ptr<Statement> own)
    : m_stmt(stmt), m_inUse(inUse), m_own(std::move(own))
{
}

Query::Query(Query&& other) noexcept : m_stmt(other.m_stmt), m_inUse(other.m_inUse), m_own(std::move(other.m_own))
{
    other.m_stmt = nullptr;
    other.m_inUse = nullptr;
}

Query::~Query()
{
    if (!m_stmt || m_own)
        return;
    m_stmt->reset();
    if (m_inUse)
        *m_inUse = false;
}

// Steps to the end and discards any rows, so it suits statements run for their effect.
void Query::run()
{
    while (step()) {
    }
}

Database::~Database() = default;

Query Database::query(std::string_view sql)
{
    return cached(sql, [&] { return prepare(sql); });
}

Query Database::insert(std::string_view sql, std::string_view key)
{
    std::string text = std::string(sql) + " RETURNING " + std::string(key);
    return cached(text, [&] { return prepareInsert(sql, key); });
}

std::unique_ptr<Statement> Database::prepareInsert(std::string_view sql, std::string_view key)
{
    return prepare(std::string(sql) + " RETURNING " + std::string(key));
}

Query Database::cached(std::string_view text, const std::function<std::unique_ptr<Statement>()>& make)
{
    auto it = m_cache.find(text);
    if (it != m_cache.end() && !it->second.inUse) {
        it->second.inUse = true;
        return Query(it->second.stmt.get(), &it->second.inUse, nullptr);
    }
    std::unique_ptr<Statement> stmt = make();
    if (it != m_cache.end()) {
        Statement* raw = stmt.get();
        return Query(raw, nullptr, std::move(stmt));   // the cached one is busy in an outer loop
    }
    auto [pos, inserted] = m_cache.emplace(std::string(text), Cached{std::move(stmt), true});
    return Query(pos->second.stmt.get(), &pos->second.inUse, nullptr);
}

bool Database::statementsInUse() const noexcept
{
    for (const auto& [sql, cached] : m_cache)
        if (cached.inUse)
            return true;
    return false;
}

int Database::newestSchemaVersion() { return schema::kNewestVersion; }

void Database::migrate(std::span<const SchemaStep> steps)
{
    if (steps.empty() || steps.back().version != newestSchemaVersion())
        throw DbError("the schema steps of " + m_where + " do not end at version " + std::to_string(newestSchemaVersion()));
    int current = storedSchemaVersion();
    if (current > newestSchemaVersion())
        throw DbError("the database " + m_where + " has schema version " + std::to_string(current) +
                      ", newer than this server knows (" + std::to_string(newestSchemaVersion()) + ")");
    for (const auto& m : steps) {
        if (m.version <= current)
            continue;
        Transaction tx(*this);
        lockForMigration();
        if (storedSchemaVersion() >= m.version)
            continue;   // another process applied it meanwhile
        exec(std::string(m.sql).c_str());
        storeSchemaVersion(m.version);
        tx.commit();
        logf(LogLevel::Info, "database %s: schema version %d", m_where.c_str(), m.version);
    }
}

void Database::checkpointInBackground(int, int) {}

void Database::announceLogin(int64_t, int64_t) {}

void Database::watchLogins(LoggedIn) {}

Database::Transaction::Transaction(Database& db, Kind kind) : m_db(db) { m_db.begin(kind); }

Database::Transaction::~Transaction()
{
    // Also done when an error made the backend roll back the whole transaction itself.
    if (m_done || m_db.autocommit())
        return;
    try {
        m_db.rollback();
    } catch (const std::exception& e) {
        logf(LogLevel::Error, "database rollback failed: %s", e.what());
    }
}

void Database::Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

bool isPostgresAddress(std::string_view where)
{
    return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

std::string withoutPassword(std::string_view where)
{
    if (!isPostgresAddress(where))
        return std::string(where);
    // postgresql://user:password@host/... : the password goes, the rest stays.
    std::size_t scheme = where.find("://") + 3;
    std::size_t at = where.find('@', scheme);
    std::size_t slash = where.find('/', scheme);
    std::string out(where);
    if (at != std::string_view::npos && (slash == std::string_view::npos || at < slash)) {
        std::size_t colon = where.find(':', scheme);
        if (colon != std::string_view::npos && colon < at)
            out = std::string(where.substr(0, colon)) + ":***" + std::string(where.substr(at));
    }
    // ...?password=... as a parameter
    for (std::size_t p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        if (p > 0 && out[p - 1] != '?' && out[p - 1] != '&')
            continue;
        std::size_t end = out.find('&', p);
        out.replace(p + 9, (end == std::string::npos ? out.size() : end) - (p + 9), "***");
    }
    return out;
}

std::unique_ptr<Database> openDatabase(const std::string& where)
{
    if (isPostgresAddress(where))
        return std::make_unique<PostgresDatabase>(where);
    std::string path = where.starts_with("sqlite:") ? where.substr(7) : where;
    return std::make_unique<SqliteDatabase>(path);
}

} // namespace srv
