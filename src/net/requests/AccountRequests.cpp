// Senders of the sign-in messages: push key, join, name check, captain creation, starter crew and
// starter ship.

#include "net/requests/AccountRequests.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "net/wire/Bodies.hpp"
#include "net/wire/BodyWriter.hpp"
#include "net/wire/Commands.hpp"

#include <algorithm>
#include <cstdint>

namespace request {

namespace {
namespace pushKeyBody = wire::pushKeyRequest;
namespace joinBody = wire::joinRequest;
namespace nameBody = wire::nameCheckRequest;
namespace captainBody = wire::captainRequest;
} // namespace

void pushKey(GameApp& app)
{
    HVNetworkBrg& bridge = *app.m_pNetwork;
    wire::BodyWriter body(pushKeyBody::kSize);
    const std::string key = bridge.getDevicePushKey();
    std::size_t length = 0;
    if (const unsigned char* utf16 = bridge.UTF16Encoding(key)) {
        // A longer key than the field holds is cut at a whole UTF-16 unit, never past the body.
        length = wire::utf16CutLength(utf16, bridge.encodedLength(), pushKeyBody::kKeySize);
        body.raw(pushKeyBody::kKey, pushKeyBody::kKeySize, utf16, length);
    }
    body.i32(pushKeyBody::kLength, static_cast<int32_t>(length));
    app.sendRequest(CMD_PUSH_KEY, body);
}

void join(GameApp& app, const std::string& id, const std::string& password)
{
    wire::BodyWriter body(joinBody::kSize);
    writeScrambledField(*app.m_pXOR, body, joinBody::kId, joinBody::kCredentialSize, id);
    writeScrambledField(*app.m_pXOR, body, joinBody::kPassword, joinBody::kCredentialSize, password);
    app.sendRequest(CMD_JOIN, body);
}

void nameCheck(GameApp& app, const std::string& name)
{
    wire::BodyWriter body(nameBody::kSize);
    writeTextField(*app.m_pNetwork, body, nameBody::kName, nameBody::kNameSize, name);
    app.sendRequest(CMD_NAME_CHECK, body);
}

void captainCreate(GameApp& app)
{
    wire::BodyWriter body(captainBody::kSize);
    body.i32(captainBody::kReserved, 0);
    body.i32(captainBody::kCaptainNo, app.m_nCaptainNo);
    writeTextField(*app.m_pNetwork, body, captainBody::kName, captainBody::kNameSize, app.m_strCaptainName);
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
