#pragma once
// The game against the reference server in one process. Each request the client sends goes to
// the server on a session of its own; the answers come back through the client's read entry
// point one at a time once the test calls answer(), as the Java side delivers them. A request the
// server refuses fails the test: the client must never send what its own server refuses.
//
//   class ShipPair : public PairTest {};
//   TEST_F(ShipPair, ...) {
//       addShip(3, 1, 20);                   // the server's account, before the login
//       MainMenu& lobby = signedIn();        // the real login and loading chain: the main screen
//       ... taps ...
//       answer();                            // the server's answers reach the client
//   }

#include "lobby/LobbyViewFixture.hpp"
#include "server/ServerHarness.hpp"

#include "Log.hpp"

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

class PairTest : public LobbyViewTest {
protected:
    static constexpr const char* kLoginId = "pairmate";
    static constexpr const char* kPassword = "secret";

    void SetUp() override
    {
        LobbyViewTest::SetUp();
        // Refusals are reported by the test itself.
        srv::setLogLevel(srv::LogLevel::Error);
        server = std::make_unique<srvtest::Harness>();
        srv::Session& creator = server->session();
        accountId = server->signUp(creator, kLoginId, "Pairbeard", kPassword);
        server->server->sessionClosed(creator);
        session = &server->session();
        side->onSend = [this](const ScriptedJavaSide::SentPacket& packet) { toServer(packet); };
    }

    // A ship of the server's account: its type, whether in use, and all six values.
    int64_t addShip(int type, int inUse, int value)
    {
        srv::Ship s;
        s.owner = accountId;
        s.type = type;
        s.inUse = inUse;
        s.hull = {value, value, value};
        s.evasion = {value, value, value};
        srv::inventory::insertShip(*server->db, s);
        return s.shipNo;
    }

    // The client logged in through its form, the loading chain run against the server up to the
    // main screen.
    MainMenu& signedIn()
    {
        MainMenu& lobby = toLoginForm();
        logIn(lobby, kLoginId, kPassword);
        answer();
        frame();
        return lobby;
    }

    // Delivers the server's answers, and those to the requests they lead to, until none waits.
    void answer()
    {
        while (!pending.empty()) {
            const srv::Response r = std::move(pending.front());
            pending.pop_front();
            side->deliverResponse(r.command, r.param, r.body, r.flag, r.version);
        }
    }

    std::unique_ptr<srvtest::Harness> server;
    srv::Session* session = nullptr;
    int64_t accountId = 0;
    std::vector<std::string> refusals;

private:
    void toServer(const ScriptedJavaSide::SentPacket& packet)
    {
        srv::Outcome outcome = server->server->handleNow(*session, packet.header,
                                                         std::span<const unsigned char>(packet.body));
        if (outcome.close) {
            refusals.push_back(outcome.reason);
            ADD_FAILURE() << "the server refused a request the client sent: " << outcome.reason;
        }
        for (srv::Response& r : outcome.responses)
            pending.push_back(std::move(r));
    }

    std::deque<srv::Response> pending;
};
