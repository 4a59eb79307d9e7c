// Senders of the sign-in messages: login, push key, join, name check, captain creation, starter
// crew and starter ship.

#include "net/requests/AccountRequests.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "net/requests/Senders.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/HVUtil.hpp"
#include "wire/PackHeader.hpp"

#include <algorithm>
#include <cstdint>

namespace request {

namespace {
constexpr const char* kFile = "src/net/requests/AccountRequests.cpp";
constexpr Sender kSenders[] = {
    {CMD_LOGIN, "login", kFile},
    {CMD_PUSH_KEY, "pushKey", kFile, false},
    {CMD_JOIN, "join", kFile},
    {CMD_NAME_CHECK, "nameCheck", kFile},
    {CMD_CAPTAIN_CREATE, "captainCreate", kFile},
    {CMD_STARTER_CARDS, "starterCards", kFile},
    {CMD_STARTER_SHIP, "starterShip", kFile},
};

namespace loginBody = wire::loginRequest;
namespace pushKeyBody = wire::pushKeyRequest;
namespace joinBody = wire::joinRequest;
namespace nameBody = wire::nameCheckRequest;
namespace captainBody = wire::captainRequest;
constexpr int kLoginBodySize = static_cast<int>(loginBody::kSize);
} // namespace

std::span<const Sender> accountSenders()
{
    return kSenders;
}

void login(GameApp& app)
{
    // Version 11 as a 4-byte value at the version position: cVersion 11, cFlag and the low
    // bytes of nParam cleared, exactly as every earlier client did.
    HVUtil::reverseIntToByte4(app.m_header, wire::kProtocolVersion, app.m_pNetwork->m_nPosVersion);

    _PACK_HEADER header;
    header.nId = app.m_nDeviceId;
    header.nLength = kLoginBodySize;
    header.nCommand = CMD_LOGIN;
    header.cVersion = wire::kProtocolVersion;
    header.cFlag = app.m_bLoggedIn ? 1 : 0;
    header.nParam = 1;
    unsigned char headerBytes[wire::kHeaderSize];
    header.encode(headerBytes);

    wire::BodyWriter body(kLoginBodySize);
    body.raw(loginBody::kId, loginBody::kCredentialSize, app.m_szLoginId, sizeof app.m_szLoginId);
    body.raw(loginBody::kPassword, loginBody::kCredentialSize, app.m_szLoginPw, sizeof app.m_szLoginPw);
    writeScrambledField(*app.m_pXOR, body, loginBody::kUdid, loginBody::kUdidSize, app.m_pNetwork->getDeviceUdid());
    writeTextField(*app.m_pNetwork, body, loginBody::kModel, loginBody::kModelSize, app.m_pNetwork->getDeviceName());

    sendWithHeader(app, CMD_LOGIN, headerBytes, static_cast<int>(sizeof headerBytes), body);
}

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
    send(app, CMD_PUSH_KEY, body);
}

void join(GameApp& app, const std::string& id, const std::string& password)
{
    wire::BodyWriter body(joinBody::kSize);
    writeScrambledField(*app.m_pXOR, body, joinBody::kId, joinBody::kCredentialSize, id);
    writeScrambledField(*app.m_pXOR, body, joinBody::kPassword, joinBody::kCredentialSize, password);
    send(app, CMD_JOIN, body);
}

void nameCheck(GameApp& app, const std::string& name)
{
    wire::BodyWriter body(nameBody::kSize);
    writeTextField(*app.m_pNetwork, body, nameBody::kName, nameBody::kNameSize, name);
    send(app, CMD_NAME_CHECK, body);
}

void captainCreate(GameApp& app)
{
    wire::BodyWriter body(captainBody::kSize);
    body.i32(captainBody::kReserved, 0);
    body.i32(captainBody::kCaptainNo, app.m_nCaptainNo);
    writeTextField(*app.m_pNetwork, body, captainBody::kName, captainBody::kNameSize, app.m_strCaptainName);
    send(app, CMD_CAPTAIN_CREATE, body);
}

void starterCards(GameApp& app)
{
    send(app, CMD_STARTER_CARDS);
}

void starterShip(GameApp& app)
{
    send(app, CMD_STARTER_SHIP);
}

} // namespace request
