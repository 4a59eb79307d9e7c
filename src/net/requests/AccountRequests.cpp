// Senders of the sign-in messages: login, push key, join, name check, captain creation, starter
// crew and starter ship, and the notice board.

#include "net/requests/AccountRequests.hpp"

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
    {CMD_PUSH_KEY, "pushKey", kFile},
    {CMD_JOIN, "join", kFile},
    {CMD_NAME_CHECK, "nameCheck", kFile},
    {CMD_CAPTAIN_CREATE, "captainCreate", kFile},
    {CMD_STARTER_CARDS, "starterCards", kFile},
    {CMD_STARTER_SHIP, "starterShip", kFile},
    {CMD_NOTICE, "notice", kFile},
};
static_assert(wire::listsExactly(kSenders, wire::sentBy(wire::Family::Account)));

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

void login(Outbox& out, XOREncrypt& scrambler, const LoginFields& fields)
{
    HVNetworkBrg& bridge = out.bridge();
    // Version 11 as a 4-byte value at the version position: cVersion 11, cFlag and the low
    // bytes of nParam cleared, exactly as every earlier client did.
    HVUtil::reverseIntToByte4(out.header(), wire::kProtocolVersion, bridge.m_nPosVersion);

    _PACK_HEADER header;
    header.nId = fields.deviceId;
    header.nLength = kLoginBodySize;
    header.nCommand = CMD_LOGIN;
    header.cVersion = wire::kProtocolVersion;
    header.cFlag = fields.loggedInBefore ? 1 : 0;
    header.nParam = 1;
    unsigned char headerBytes[wire::kHeaderSize];
    header.encode(headerBytes);

    wire::BodyWriter body(kLoginBodySize);
    body.raw(loginBody::kId, loginBody::kCredentialSize, fields.id.data(), fields.id.size());
    body.raw(loginBody::kPassword, loginBody::kCredentialSize, fields.password.data(), fields.password.size());
    writeScrambledField(scrambler, body, loginBody::kUdid, loginBody::kUdidSize, bridge.getDeviceUdid());
    writeTextField(bridge, body, loginBody::kModel, loginBody::kModelSize, bridge.getDeviceName());

    out.sendWithHeader(headerBytes, static_cast<int>(sizeof headerBytes), body);
}

void pushKey(Outbox& out)
{
    HVNetworkBrg& bridge = out.bridge();
    wire::BodyWriter body(pushKeyBody::kSize);
    const std::string key = bridge.getDevicePushKey();
    std::size_t length = 0;
    if (const unsigned char* utf16 = bridge.UTF16Encoding(key)) {
        // A longer key than the field holds is cut at a whole UTF-16 unit, never past the body.
        length = wire::utf16CutLength(utf16, bridge.encodedLength(), pushKeyBody::kKeySize);
        body.raw(pushKeyBody::kKey, pushKeyBody::kKeySize, utf16, length);
    }
    body.i32(pushKeyBody::kLength, static_cast<int32_t>(length));
    out.send(CMD_PUSH_KEY, body);
}

void join(Outbox& out, XOREncrypt& scrambler, const std::string& id, const std::string& password)
{
    wire::BodyWriter body(joinBody::kSize);
    writeScrambledField(scrambler, body, joinBody::kId, joinBody::kCredentialSize, id);
    writeScrambledField(scrambler, body, joinBody::kPassword, joinBody::kCredentialSize, password);
    out.send(CMD_JOIN, body);
}

void nameCheck(Outbox& out, const std::string& name)
{
    wire::BodyWriter body(nameBody::kSize);
    writeTextField(out.bridge(), body, nameBody::kName, nameBody::kNameSize, name);
    out.send(CMD_NAME_CHECK, body);
}

void captainCreate(Outbox& out, int32_t captainNo, const std::string& captainName)
{
    wire::BodyWriter body(captainBody::kSize);
    body.i32(captainBody::kReserved, 0);
    body.i32(captainBody::kCaptainNo, captainNo);
    writeTextField(out.bridge(), body, captainBody::kName, captainBody::kNameSize, captainName);
    out.send(CMD_CAPTAIN_CREATE, body);
}

void starterCards(Outbox& out)
{
    out.send(CMD_STARTER_CARDS);
}

void starterShip(Outbox& out)
{
    out.send(CMD_STARTER_SHIP);
}

void notice(Outbox& out)
{
    out.send(CMD_NOTICE);
}

} // namespace request
