#pragma once
// A server without sockets for the tests: an in-memory database, a fixed scramble table, a
// seeded generator and a clock the test moves. Requests are built the way the client builds
// them (scrambled login texts, UTF-16 fields) and answered through Server::handleNow.

#include "Accounts.hpp"
#include "Clock.hpp"
#include "Config.hpp"
#include "Database.hpp"
#include "Inventory.hpp"
#include "Random.hpp"
#include "Server.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/PacketReader.hpp"
#include "wire/Utf16.hpp"
#include "wire/Xor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <deque>
#include <memory>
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
        db = std::make_unique<srv::Database>(dbPath);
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
    void update(const srv::Account& a)
    {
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
