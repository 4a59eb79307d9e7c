#pragma once
// The PostgreSQL backend: one connection (libpq) to a database that several server processes
// share. Each transaction runs at READ COMMITTED; the handlers' guarded writes (a row's
// revision, a state that must still hold) turn a race with another process into a Conflict,
// and the request runs again. Every committed change to a row of an account reaches every
// process through LISTEN/NOTIFY (the schema's triggers), as does every login, so a process
// reads again what another one changed and ends a connection another process has taken over.

#include "Database.hpp"

#include <chrono>
#include <string>

struct pg_conn;

namespace srv {

class PostgresDatabase final : public Database {
public:
    // `address`: a libpq connection address ("postgresql://user@host:port/db?..."). The schema
    // is the first of its search_path (the default "public" unless the address's options set
    // one); it must exist.
    explicit PostgresDatabase(const std::string& address);
    ~PostgresDatabase() override;

    void exec(const char* sql) override;
    int changes() const override { return m_changes; }
    bool writing() const override { return false; }   // a reading transaction refuses writes itself
    bool autocommit() const override;
    void watchRows(RowsChanged changed) override { m_rowsChanged = std::move(changed); }
    void announceLogin(int64_t account, int64_t generation) override;
    void watchLogins(LoggedIn loggedIn) override { m_loggedIn = std::move(loggedIn); }
    void pollEvents() override;

    const std::string& schemaName() const noexcept { return m_schema; }

private:
    friend class PgStatement;
    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    void begin(Transaction::Kind kind) override;
    void commit() override;
    void rollback() override;
    int storedSchemaVersion() override;
    void storeSchemaVersion(int version) override;
    void lockForMigration() override;

    void connect();
    // Makes the connection again when it was lost between transactions.
    void reconnectIfLost();
    void listen();
    // Hands out the notifications libpq has already read.
    void drainEvents();
    // Runs fixed SQL without values; the result's rows are dropped.
    void simple(const char* sql);

    pg_conn* m_conn = nullptr;
    std::string m_address;
    std::string m_schema;
    std::string m_rowsChannel;
    std::string m_loginChannel;
    int m_backendPid = 0;
    int m_changes = 0;
    uint64_t m_nextStatement = 0;
    bool m_closing = false;
    std::chrono::steady_clock::time_point m_lastReconnect{};   // statements dropped with the connection need no DEALLOCATE
    RowsChanged m_rowsChanged;
    LoggedIn m_loggedIn;
};

} // namespace srv
