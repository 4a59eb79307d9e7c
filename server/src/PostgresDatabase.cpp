#include "PostgresDatabase.hpp"

#include "Log.hpp"
#include "Schema.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

namespace srv {
namespace {

// Throws the DbError of a failed result (a Conflict for the races a request survives by
// running again), with `what` and the server's message.
[[noreturn]] void throwPgError(PGconn* conn, const PGresult* result, const char* what)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    std::string text = std::string("database ") + what + ": " + message;
    // serialization_failure, deadlock_detected, unique_violation: another connection's change
    // won a race; running the request again sees it.
    if (state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0 || std::strcmp(state, "23505") == 0))
        throw Conflict(text);
    throw DbError(text);
}

// The handlers' SQL numbers its values ?1, ?2 ... (or plain ?, counted); PostgreSQL's are $1,
// $2 .... Quoted texts and names are copied as they are.
std::string numberedParameters(std::string_view sql, int& count)
{
    std::string out;
    out.reserve(sql.size() + 8);
    count = 0;
    int plain = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            out += c;
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        int n = 0;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
            n = n * 10 + (sql[j++] - '0');
        if (j == i + 1)
            n = ++plain;
        out += '$';
        out += std::to_string(n);
        count = std::max(count, n);
        i = j - 1;
    }
    return out;
}

struct ResultDeleter {
    void operator()(PGresult* r) const noexcept { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

} // namespace

// Prepared at its first run, when the values' kinds are known: a number is a bigint and a text
// a text (PostgreSQL deduces a type per value otherwise, and deduces integer against bigint
// for the same value in two places). A later run whose kinds differ prepares it again.
class PgStatement final : public Statement {
public:
    PgStatement(PostgresDatabase& db, std::string sql, int parameters)
        : m_db(db), m_sql(std::move(sql)), m_values(static_cast<std::size_t>(parameters)),
          m_kinds(static_cast<std::size_t>(parameters), 0), m_prepared(static_cast<std::size_t>(parameters), 0)
    {
    }
    ~PgStatement() override { release(); }

    void bind(int index, int64_t value) override { set(index, std::to_string(value), kBigint); }
    void bind(int index, std::string_view text) override { set(index, std::string(text), kText); }
    void bindNull(int index) override
    {
        std::size_t i = slot(index);
        m_values[i].reset();
        m_kinds[i] = 0;
    }

    bool step() override
    {
        if (!m_result)
            execute();
        return ++m_row < PQntuples(m_result.get());
    }
    int64_t i64(int column) const override
    {
        const char* v = value(column);
        int64_t out = 0;
        if (v)
            std::from_chars(v, v + std::strlen(v), out);
        return out;
    }
    std::string text(int column) const override
    {
        const char* v = value(column);
        return v ? std::string(v, static_cast<std::size_t>(PQgetlength(m_result.get(), m_row, column))) : std::string();
    }
    bool isNull(int column) const override { return value(column) == nullptr; }
    void reset() noexcept override
    {
        m_result.reset();
        m_row = -1;
        for (auto& v : m_values)
            v.reset();
        std::fill(m_kinds.begin(), m_kinds.end(), 0);
    }

private:
    static constexpr Oid kBigint = 20;   // int8
    static constexpr Oid kText = 25;

    std::size_t slot(int index) const
    {
        if (index < 1 || static_cast<std::size_t>(index) > m_values.size())
            throw DbError("database bind: no value " + std::to_string(index) + " in this statement");
        return static_cast<std::size_t>(index) - 1;
    }
    void set(int index, std::string v, Oid kind)
    {
        std::size_t i = slot(index);
        m_values[i] = std::move(v);
        m_kinds[i] = kind;
    }
    const char* value(int column) const
    {
        if (!m_result || m_row < 0 || m_row >= PQntuples(m_result.get()) || column < 0 || column >= PQnfields(m_result.get()))
            throw DbError("database column: no such column or row");
        if (PQgetisnull(m_result.get(), m_row, column))
            return nullptr;
        return PQgetvalue(m_result.get(), m_row, column);
    }
    // Prepares when not yet prepared for these kinds (a missing value fits any kind).
    void prepareFor()
    {
        bool fits = !m_name.empty();
        for (std::size_t i = 0; fits && i < m_kinds.size(); ++i)
            fits = m_kinds[i] == 0 || m_kinds[i] == m_prepared[i];
        if (fits)
            return;
        release();
        for (std::size_t i = 0; i < m_kinds.size(); ++i)
            if (m_kinds[i] != 0)
                m_prepared[i] = m_kinds[i];
        std::string name = "s" + std::to_string(++m_db.m_nextStatement);
        Result r(PQprepare(m_db.m_conn, name.c_str(), m_sql.c_str(), static_cast<int>(m_prepared.size()), m_prepared.data()));
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throwPgError(m_db.m_conn, r.get(), "prepare");
        m_name = std::move(name);
    }
    void release() noexcept
    {
        // Prepared statements end with their connection; one given up before is removed.
        if (!m_name.empty() && !m_db.m_closing && m_db.m_conn && PQstatus(m_db.m_conn) == CONNECTION_OK) {
            std::string sql = "DEALLOCATE " + m_name;
            PQclear(PQexec(m_db.m_conn, sql.c_str()));
        }
        m_name.clear();
    }
    void execute()
    {
        prepareFor();
        std::vector<const char*> values(m_values.size());
        for (std::size_t i = 0; i < m_values.size(); ++i)
            values[i] = m_values[i] ? m_values[i]->c_str() : nullptr;
        PGconn* conn = m_db.m_conn;
        m_result.reset(PQexecPrepared(conn, m_name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
        ExecStatusType status = m_result ? PQresultStatus(m_result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            Result failed = std::move(m_result);
            m_row = -1;
            throwPgError(conn, failed.get(), "step");
        }
        const char* tuples = PQcmdTuples(m_result.get());
        m_db.m_changes = tuples && *tuples ? std::atoi(tuples) : 0;
        m_row = -1;
        // A statement outside a transaction committed on its own, and brought this
        // connection's notifications with its answer.
        if (PQtransactionStatus(conn) == PQTRANS_IDLE)
            m_db.drainEvents();
    }

    PostgresDatabase& m_db;
    std::string m_sql;
    std::string m_name;   // empty until prepared
    std::vector<std::optional<std::string>> m_values;
    std::vector<Oid> m_kinds;      // of this run's values; 0 for none or a missing value
    std::vector<Oid> m_prepared;   // what the prepared statement takes
    Result m_result;
    int m_row = -1;
};

PostgresDatabase::PostgresDatabase(const std::string& address) : Database(withoutPassword(address)), m_address(address)
{
    connect();
    try {
        migrate(schema::postgres());
    } catch (...) {
        m_closing = true;
        forgetStatements();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

PostgresDatabase::~PostgresDatabase()
{
    m_closing = true;
    forgetStatements();
    PQfinish(m_conn);
}

void PostgresDatabase::connect()
{
    m_conn = PQconnectdb(m_address.c_str());
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        std::string why = m_conn ? PQerrorMessage(m_conn) : "out of memory";
        while (!why.empty() && why.back() == '\n')
            why.pop_back();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError("cannot open the database " + where() + ": " + why);
    }
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);   // "already exists" and the like
    m_backendPid = PQbackendPID(m_conn);
    Result r(PQexec(m_conn, "SELECT current_schema()"));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throwPgError(m_conn, r.get(), "schema");
    if (PQntuples(r.get()) != 1 || PQgetisnull(r.get(), 0, 0)) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError("the database " + where() + " has no schema of its search_path to work in");
    }
    m_schema = PQgetvalue(r.get(), 0, 0);
    m_rowsChannel = m_schema + ".rows";
    m_loginChannel = m_schema + ".login";
    listen();
}

void PostgresDatabase::listen()
{
    for (const std::string& channel : {m_rowsChannel, m_loginChannel}) {
        char* quoted = PQescapeIdentifier(m_conn, channel.c_str(), channel.size());
        if (!quoted)
            throwPgError(m_conn, nullptr, "listen");
        std::string sql = std::string("LISTEN ") + quoted;
        PQfreemem(quoted);
        simple(sql.c_str());
    }
}

void PostgresDatabase::reconnectIfLost()
{
    if (PQstatus(m_conn) == CONNECTION_OK)
        return;
    // A database that cannot be reached is tried again once a second, not for every request
    // of a pass: each try may wait for its connect to time out.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastReconnect < std::chrono::seconds(1))
        throw DbError("the database " + where() + " cannot be reached");
    m_lastReconnect = now;
    logf(LogLevel::Warn, "database %s: connection lost, connecting again", where().c_str());
    if (!statementsInUse()) {
        m_closing = true;   // they went with the connection
        forgetStatements();
        m_closing = false;
    }
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throwPgError(m_conn, nullptr, "connect");
    m_backendPid = PQbackendPID(m_conn);
    listen();
}

void PostgresDatabase::simple(const char* sql)
{
    Result r(PQexec(m_conn, sql));
    ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throwPgError(m_conn, r.get(), "exec");
    const char* tuples = PQcmdTuples(r.get());
    m_changes = tuples && *tuples ? std::atoi(tuples) : 0;
}

void PostgresDatabase::exec(const char* sql) { simple(sql); }

std::unique_ptr<Statement> PostgresDatabase::prepare(std::string_view sql)
{
    int parameters = 0;
    std::string text = numberedParameters(sql, parameters);
    return std::make_unique<PgStatement>(*this, std::move(text), parameters);
}

void PostgresDatabase::begin(Transaction::Kind kind)
{
    reconnectIfLost();
    simple(kind == Transaction::Write ? "BEGIN" : "BEGIN READ ONLY");
}

void PostgresDatabase::commit()
{
    simple("COMMIT");
    // This connection's own notifications come with the commit's answer: what it changed is
    // reported before the pass hands out its answers.
    drainEvents();
}

void PostgresDatabase::rollback() { simple("ROLLBACK"); }

bool PostgresDatabase::autocommit() const
{
    PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_IDLE || status == PQTRANS_UNKNOWN;
}

void PostgresDatabase::lockForMigration()
{
    // One lock per schema, held to the end of the step's transaction.
    auto q = query("SELECT pg_advisory_xact_lock(hashtext(current_schema()))");
    q.run();
    simple("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
}

int PostgresDatabase::storedSchemaVersion()
{
    {
        auto exists = query("SELECT to_regclass('schema_version') IS NOT NULL");
        if (!exists.step() || exists.text(0) != "t")
            return 0;   // a new database
    }
    auto q = query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    return q.step() ? q.i32(0) : 0;
}

void PostgresDatabase::storeSchemaVersion(int version)
{
    simple("DELETE FROM schema_version");
    auto q = query("INSERT INTO schema_version (version) VALUES (?1)");
    q.bind(1, version).run();
}

void PostgresDatabase::announceLogin(int64_t account, int64_t generation)
{
    auto q = query("SELECT pg_notify(?1, ?2)");
    q.bind(1, m_loginChannel).bind(2, std::to_string(account) + ":" + std::to_string(generation)).run();
}

void PostgresDatabase::pollEvents()
{
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        // Between transactions: one empty round trip, so what another connection committed
        // before this call has reached this one (the server sends a waiting notification
        // before its answer to the next command).
        PQclear(PQexec(m_conn, ""));
    }
    drainEvents();
}

void PostgresDatabase::drainEvents()
{
    while (PGnotify* n = PQnotifies(m_conn)) {
        const std::string_view channel(n->relname);
        const std::string_view payload(n->extra);
        const bool rows = channel == m_rowsChannel;
        const bool login = channel == m_loginChannel;
        const bool mine = n->be_pid == m_backendPid;
        // "<a>:<b>": table and account, or account and login count.
        std::size_t colon = payload.find(':');
        int64_t first = 0;
        int64_t second = 0;
        const bool parsed = colon != std::string_view::npos &&
                            std::from_chars(payload.data(), payload.data() + colon, first).ec == std::errc{} &&
                            std::from_chars(payload.data() + colon + 1, payload.data() + payload.size(), second).ec == std::errc{};
        PQfreemem(n);   // channel and payload end here
        if (!parsed)
            continue;
        if (rows && m_rowsChanged && first >= 0 && first <= static_cast<int64_t>(Table::Settings))
            m_rowsChanged(static_cast<Table>(first), second, mine ? Origin::ThisConnection : Origin::Elsewhere);
        else if (login && m_loggedIn && !mine)
            m_loggedIn(first, second);
    }
}

} // namespace srv
