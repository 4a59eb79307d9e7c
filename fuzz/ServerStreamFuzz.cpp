// The server's request handling over one connection's byte stream, against an in-memory
// database: the stream is cut into packets exactly as the connection reads it (a 16-byte
// header, then the body its length announces) and each is answered as the event loop does,
// password hashing included. A length the connection refuses, a stream that ends inside a
// packet or an answer that closes the connection ends the input.
//
// Input: what a client sent on one connection (the seeds are real sessions: join, captain,
// loading chain, a league battle and its rewards).
//
// One database serves every input: its schema and prepared statements are made once, and every
// table is emptied after each input, so each starts on a database as a new server's. Building
// a database per input took most of the time, preparing its statements again most of the rest.

#include "FuzzKeys.hpp"

#include "Clock.hpp"
#include "Config.hpp"
#include "SqliteDatabase.hpp"
#include "Log.hpp"
#include "Random.hpp"
#include "Server.hpp"
#include "Session.hpp"
#include "wire/PackHeader.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

srv::Database& database()
{
    static srv::Database* db = new srv::SqliteDatabase(":memory:");   // kept for the whole run
    return *db;
}

// Every row of every table goes (the counters of the numbered tables too): the next input finds
// the database as a new server would. A table is emptied before the tables it refers to:
// switching the foreign keys off instead made SQLite prepare every statement again, in every
// input, as any flag pragma does.
void emptyTables(srv::Database& db)
{
    static const std::vector<std::string> order = [&db] {
        std::vector<std::string> tables;
        std::map<std::string, std::set<std::string>> refersTo;
        {
            auto q = db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
            while (q.step())
                tables.push_back(q.text(0));
        }
        for (const std::string& t : tables) {
            auto q = db.query("SELECT \"table\" FROM pragma_foreign_key_list(?1)");
            q.bind(1, t);
            while (q.step())
                if (q.text(0) != t)
                    refersTo[t].insert(q.text(0));
        }
        // Take a table no other table left refers to, until none is left; a cycle would leave
        // some, and their DELETE would then fail on the first input.
        std::vector<std::string> ordered;
        std::set<std::string> left(tables.begin(), tables.end());
        for (bool took = true; took && !left.empty();) {
            took = false;
            for (auto it = left.begin(); it != left.end();) {
                const bool referred = std::any_of(left.begin(), left.end(), [&](const std::string& other) {
                    return refersTo[other].count(*it) != 0;
                });
                if (referred) {
                    ++it;
                } else {
                    ordered.push_back(*it);
                    it = left.erase(it);
                    took = true;
                }
            }
        }
        ordered.insert(ordered.end(), left.begin(), left.end());
        return ordered;
    }();
    srv::Database::Transaction tx(db);
    for (const std::string& t : order)
        db.query("DELETE FROM " + t).run();
    db.query("DELETE FROM sqlite_sequence").run();
    tx.commit();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        srv::setLogLevel(srv::LogLevel::Error);
        return true;
    }();
    (void)quiet;

    static const srv::Config base = [] {
        srv::Config c = srv::Config::defaults();
        // The cheapest hashing libsodium allows: the stream, not argon2, is under test.
        c.security.opsLimit = 1;
        c.security.memLimitKiB = 8;
        // The seeds come from sessions whose battles took no real time.
        c.battle.minSeconds = 0;
        return c;
    }();
    srv::Config config = base;
    srv::Database& db = database();
    srv::Random rng(7);
    srv::ManualClock clock;
    srv::Server server(db, config, wire::KeyTable(fuzzkeys::bytes()), rng, clock);
    srv::Session session;
    session.id = 1;
    session.peer = "fuzz";
    bool kicked = false;
    session.kick = [&kicked](const std::string&) { kicked = true; };

    std::size_t at = 0;
    while (!kicked && size - at >= wire::kHeaderSize) {
        const _PACK_HEADER h = _PACK_HEADER::decode(data + at, wire::kHeaderSize);
        at += wire::kHeaderSize;
        if (!wire::bodyLengthFits(h.nLength) || static_cast<std::size_t>(h.nLength) > size - at)
            break;
        std::span<const unsigned char> body(data + at, static_cast<std::size_t>(h.nLength));
        at += body.size();
        srv::Outcome outcome = server.handleNow(session, h, body);
        for (const srv::Response& r : outcome.responses)
            (void)r.encode();
        if (outcome.close)
            break;
        clock.advance(1);
    }
    server.sessionClosed(session);
    // While the server lives: the database tells it of the rows that go.
    emptyTables(db);
    return 0;
}
