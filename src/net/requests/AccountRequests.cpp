// Senders of the sign-in messages: login, push key, join, name check, captain creation, starter
// crew and starter ship.

#include "net/requests/AccountRequests.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "net/requests/Senders.hpp"
#include "net/wire/BodyWriter.hpp"
#include "net/wire/Commands.hpp"
#include "net/wire/HVUtil.hpp"
#include "net/wire/PackHeader.hpp"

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

constexpr int kLoginBodySize = 180;
constexpr std::size_t kLoginIdOffset = 0, kLoginPwOffset = 20;
constexpr std::size_t kUdidOffset = 40, kUdidBytes = 100;
constexpr std::size_t kModelOffset = 140, kModelBytes = 40;
constexpr std::size_t kPushKeyBodySize = 404;
constexpr std::size_t kPushKeyLimit = 400;   // UTF-16 bytes of a key of at most 200 bytes
constexpr std::size_t kJoinBodySize = 40;
constexpr std::size_t kCredentialBytes = 20;
constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kCaptainBodySize = 28;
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
    body.raw(kLoginIdOffset, kCredentialBytes, app.m_szLoginId, sizeof app.m_szLoginId);
    body.raw(kLoginPwOffset, kCredentialBytes, app.m_szLoginPw, sizeof app.m_szLoginPw);
    writeScrambledField(*app.m_pXOR, body, kUdidOffset, kUdidBytes, app.m_pNetwork->getDeviceUdid());
    writeTextField(*app.m_pNetwork, body, kModelOffset, kModelBytes, app.m_pNetwork->getDeviceName());

    sendWithHeader(app, CMD_LOGIN, headerBytes, static_cast<int>(sizeof headerBytes), body);
}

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
    send(app, CMD_PUSH_KEY, body);
}

void join(GameApp& app, const std::string& id, const std::string& password)
{
    wire::BodyWriter body(kJoinBodySize);
    writeScrambledField(*app.m_pXOR, body, 0, kCredentialBytes, id);
    writeScrambledField(*app.m_pXOR, body, kCredentialBytes, kCredentialBytes, password);
    send(app, CMD_JOIN, body);
}

void nameCheck(GameApp& app, const std::string& name)
{
    wire::BodyWriter body(kNameBytes);
    writeTextField(*app.m_pNetwork, body, 0, kNameBytes, name);
    send(app, CMD_NAME_CHECK, body);
}

void captainCreate(GameApp& app)
{
    wire::BodyWriter body(kCaptainBodySize);
    body.i32(0, 0);
    body.i32(4, app.m_nCaptainNo);
    writeTextField(*app.m_pNetwork, body, 8, kNameBytes, app.m_strCaptainName);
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
