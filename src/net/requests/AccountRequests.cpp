// Senders of the sign-in messages: push key, join, name check, captain creation, starter crew and
// starter ship.

#include "net/requests/AccountRequests.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "net/wire/BodyWriter.hpp"
#include "net/wire/Commands.hpp"

#include <algorithm>
#include <cstdint>

namespace request {

namespace {
constexpr std::size_t kPushKeyBodySize = 404;
constexpr std::size_t kPushKeyLimit = 400;   // UTF-16 bytes of a key of at most 200 bytes
constexpr std::size_t kJoinBodySize = 40;
constexpr std::size_t kCredentialBytes = 20;
constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kCaptainBodySize = 28;
} // namespace

void pushKey(GameApp& app)
{
    HVNetworkBrg& bridge = *app.m_pNetwork;
    wire::BodyWriter body(kPushKeyBodySize);
    const std::string key = bridge.getDevicePushKey();
    std::size_t length = 0;
    if (const unsigned char* utf16 = bridge.UTF16Encoding(key)) {
        // A longer key than the field holds is cut at a whole UTF-16 unit, never past the body.
        length = wire::utf16CutLength(utf16, bridge.encodedLength(), kPushKeyLimit);
        body.raw(4, kPushKeyLimit, utf16, length);
    }
    body.i32(0, static_cast<int32_t>(length));
    app.sendRequest(CMD_PUSH_KEY, body);
}

void join(GameApp& app, const std::string& id, const std::string& password)
{
    wire::BodyWriter body(kJoinBodySize);
    writeScrambledField(*app.m_pXOR, body, 0, kCredentialBytes, id);
    writeScrambledField(*app.m_pXOR, body, kCredentialBytes, kCredentialBytes, password);
    app.sendRequest(CMD_JOIN, body);
}

void nameCheck(GameApp& app, const std::string& name)
{
    wire::BodyWriter body(kNameBytes);
    writeTextField(*app.m_pNetwork, body, 0, kNameBytes, name);
    app.sendRequest(CMD_NAME_CHECK, body);
}

void captainCreate(GameApp& app)
{
    wire::BodyWriter body(kCaptainBodySize);
    body.i32(0, 0);
    body.i32(4, app.m_nCaptainNo);
    writeTextField(*app.m_pNetwork, body, 8, kNameBytes, app.m_strCaptainName);
    app.sendRequest(CMD_CAPTAIN_CREATE, body);
}

void starterCards(GameApp& app)
{
    app.sendRequest(CMD_STARTER_CARDS);
}

void starterShip(GameApp& app)
{
    app.sendRequest(CMD_STARTER_SHIP);
}

} // namespace request
