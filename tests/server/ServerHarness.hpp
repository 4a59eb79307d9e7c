#pragma once
// A server without sockets for the tests: an in-memory database, a fixed scramble table, a
// seeded generator and a clock the test moves. Requests are built the way the client builds
// them (scrambled login texts, UTF-16 fields) and answered through Server::handleNow.

#include "Accounts.hpp"
#include "Clock.hpp"
#include "Config.hpp"
#include "Database.hpp"
#include "SqliteDatabase.hpp"
#include "Inventory.hpp"
#include "Random.hpp"
#include "Server.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/PacketReader.hpp"
#include "wire/Utf16.hpp"
#include "wire/Xor.hpp"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace srvtest {

inline wire::KeyTable testKeys()
{
    std::array<unsigned char, wire::KeyTable::kSize> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    return wire::KeyTable(bytes);
}

// Rules for tests: the cheapest password hashing libsodium allows.
inline srv::Config testConfig()
{
    srv::Config c = srv::Config::defaults();
    c.security.opsLimit = 1;
    c.security.memLimitKiB = 8;
    return c;
}

// A request as the client sends it.
class Req {
public:
    explicit Req(int16_t command, std::size_t bodySize = 0) : m_body(bodySize) { m_header.nCommand = command; m_header.cVersion = 11; }
    Req& param(int32_t p) { m_header.nParam = p; return *this; }
    Req& flag(uint8_t f) { m_header.cFlag = f; return *this; }
    Req& version(uint8_t v) { m_header.cVersion = v; return *this; }
    Req& i32(std::size_t offset, int32_t v) { m_body.i32(offset, v); return *this; }
    Req& text(std::size_t offset, std::size_t field, const std::string& utf8) { m_body.textUtf8(offset, field, utf8); return *this; }
    // The client's scramble: UTF-16 of the text, XOR with the table, the rest of the field zero.
    Req& scrambled(std::size_t offset, std::size_t field, const std::string& utf8, const wire::KeyTable& keys)
    {
        std::vector<unsigned char> u = wire::utf8ToUtf16le(utf8);
        u.resize(std::min(u.size(), field));
        wire::xorWithTable(u.data(), u.size(), keys);
        m_body.raw(offset, field, u.data(), u.size());
        return *this;
    }
    const _PACK_HEADER& header() const
    {
        m_header.nLength = static_cast<int32_t>(m_body.size());
        return m_header;
    }
    const std::vector<unsigned char>& body() const { return m_body.bytes(); }

private:
    mutable _PACK_HEADER m_header;
    wire::BodyWriter m_body;
};

// One answer, with readers for its body.
struct Answer {
    srv::Outcome outcome;

    bool closed() const { return outcome.close; }
    std::size_t count() const { return outcome.responses.size(); }
    const srv::Response& r(std::size_t i = 0) const { return outcome.responses.at(i); }
    int32_t param(std::size_t i = 0) const { return r(i).param; }
    uint8_t flag(std::size_t i = 0) const { return r(i).flag; }
    wire::PacketReader body(std::size_t i = 0) const { return wire::PacketReader(r(i).body.data(), r(i).body.size()); }
    int32_t i32(std::size_t offset, std::size_t i = 0) const { return body(i).i32(offset); }
    std::size_t size(std::size_t i = 0) const { return r(i).body.size(); }
};

// The backend the suite runs on: SQLite, or the PostgreSQL server NOVAREN_TEST_POSTGRES names
// (ctest runs the whole suite a second time so, against a throw-away server it starts). There
// a database "file" is a schema of its own, named after the path, so a second connection to the
// same path (another program, an operator command) reaches the same data.
inline const char* postgresAddress()
{
    const char* a = std::getenv("NOVAREN_TEST_POSTGRES");
    return a && *a ? a : nullptr;
}
inline bool onPostgres() { return postgresAddress() != nullptr; }

// Runs fixed SQL on the test server (schemas made and dropped for the tests).
inline void postgresAdmin(const std::string& sql)
{
    PGconn* conn = PQconnectdb(postgresAddress());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string why = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("the test's PostgreSQL server: " + why);
    }
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(conn, sql.c_str());
    std::string why = PQresultStatus(r) == PGRES_COMMAND_OK ? "" : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    if (!why.empty())
        throw std::runtime_error("the test's PostgreSQL server: " + why);
}

inline std::string schemaFor(const std::string& path)
{
    // The server outlives the test processes, and a process id comes back: a fresh schema's
    // name has a random part too.
    static const std::string run = std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}());
    static int fresh = 0;
    if (path == ":memory:")
        return "t" + run + "_" + std::to_string(++fresh);
    return "f" + std::to_string(std::hash<std::string>{}(path));
}

// The test's database at `path` on the suite's backend. ":memory:" is a new empty one each time.
inline std::unique_ptr<srv::Database> openTestDatabase(const std::string& path)
{
    if (!onPostgres())
        return srv::openDatabase(path);
    const std::string schema = schemaFor(path);
    postgresAdmin("CREATE SCHEMA IF NOT EXISTS " + schema);
    std::string address = postgresAddress();
    address += address.find('?') == std::string::npos ? '?' : '&';
    address += "options=-csearch_path%3D" + schema;
    return srv::openDatabase(address);
}

// For a test of what only one backend has (SQLite's file and its checkpoints).
#define SQLITE_ONLY()                                                                          \
    do {                                                                                       \
        if (::srvtest::onPostgres())                                                           \
            GTEST_SKIP() << "a property of the SQLite file, not of the shared database";      \
    } while (false)

// A database file of the test's own, removed with its journal, WAL and log files. The process
// id is in the name: ctest runs each test in a process of its own, side by side, and processes
// of one program often place the fixture at the same address.
class TempFile {
public:
    TempFile()
        : m_path(std::filesystem::temp_directory_path() /
                 ("novaren-server-test-" + std::to_string(::getpid()) + "-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<uintptr_t>(this)) + ".db"))
    {
        remove();
    }
    ~TempFile() { remove(); }
    std::string path() const { return m_path.string(); }

private:
    void remove()
    {
        if (onPostgres())
            postgresAdmin("DROP SCHEMA IF EXISTS " + schemaFor(m_path.string()) + " CASCADE");
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", ".log"})
            std::filesystem::remove(m_path.string() + suffix, ec);
    }
    std::filesystem::path m_path;
};

class Harness {
public:
    explicit Harness(srv::Config rules = testConfig(), const std::string& dbPath = ":memory:", uint64_t seed = 42)
        : config(std::move(rules)), rng(seed), keys(testKeys())
    {
        db = openTestDatabase(dbPath);
        server = std::make_unique<srv::Server>(*db, this->config, keys, rng, clock);
    }

    // A fresh connection's session; it lives as long as the harness.
    srv::Session& session()
    {
        sessions.emplace_back();
        sessions.back().id = sessions.size();
        return sessions.back();
    }

    Answer send(srv::Session& s, const Req& req)
    {
        const auto& body = req.body();
        return Answer{server->handleNow(s, req.header(), std::span<const unsigned char>(body.data(), body.size()))};
    }

    Answer join(srv::Session& s, const std::string& id, const std::string& pw)
    {
        return send(s, Req(CMD_JOIN, 40).scrambled(0, 20, id, keys).scrambled(20, 20, pw, keys));
    }
    Answer login(srv::Session& s, const std::string& id, const std::string& pw, const std::string& udid = "device-1")
    {
        return send(s, Req(CMD_LOGIN, 180).param(1).scrambled(0, 20, id, keys).scrambled(20, 20, pw, keys)
                           .scrambled(40, 100, udid, keys).text(140, 40, "Desktop"));
    }

    // A new account with its captain, logged in on `s`; returns the account id.
    int64_t signUp(srv::Session& s, const std::string& id, const std::string& captain, const std::string& pw = "secret")
    {
        EXPECT_EQ(join(s, id, pw).param(), 0);
        EXPECT_EQ(login(s, id, pw).param(), 1);
        EXPECT_EQ(send(s, Req(CMD_NAME_CHECK, 20).text(0, 20, captain)).param(), 0);
        Answer created = send(s, Req(CMD_CAPTAIN_CREATE, 28).i32(4, 0).text(8, 20, captain));
        EXPECT_FALSE(created.closed()) << created.outcome.reason;
        return s.accountId;
    }

    srv::Account account(int64_t id) { return *srv::accounts::byId(*db, id); }
    // Sets the stored values to the copy's, whatever was written since it was read (a fixture,
    // not a request: nothing races it).
    void update(srv::Account a)
    {
        a.rev = account(a.id).rev;
        srv::accounts::save(*db, a);
        server->forgetAccount(a.id);
    }
    void setMoney(int64_t id, int gold, int minerals)
    {
        srv::Account a = account(id);
        a.gold = gold;
        a.mineral = minerals;
        update(a);
    }
    std::vector<srv::Card> cards(int64_t id) { return srv::inventory::collection(*db, id); }
    std::vector<srv::Ship> ships(int64_t id) { return srv::inventory::ships(*db, id); }
    srv::Card bench(int64_t id, std::size_t nth = 0)
    {
        std::size_t seen = 0;
        for (const auto& c : cards(id))
            if (!c.deployed() && seen++ == nth)
                return c;
        ADD_FAILURE() << "account " << id << " has no bench card " << nth;
        return {};
    }
    // Gives the account a bench card of a tier (through the database, as a test fixture).
    srv::Card addBenchCard(int64_t owner, int base = 10, int cannon = 1)
    {
        srv::Card c;
        c.owner = owner;
        c.cannon = cannon;
        c.character = 7;
        for (int g = 1; g <= 6; ++g)
            c.base(g) = base;
        srv::inventory::insertCard(*db, c);
        return c;
    }

    srv::Config config;
    srv::Random rng;
    srv::ManualClock clock;
    wire::KeyTable keys;
    std::deque<srv::Session> sessions;
    std::unique_ptr<srv::Database> db;
    std::unique_ptr<srv::Server> server;
};

} // namespace srvtest
