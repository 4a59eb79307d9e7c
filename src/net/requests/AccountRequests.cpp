// Senders of the sign-in messages: login, push key, join, name check, captain creation, starter
// crew and starter ship, and the notice board.

#include "net/requests/AccountRequests.hpp"

#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "net/requests/Senders.hpp"
#include "wire/Bodies.hpp"
#include "wire/Commands.hpp"
#include "wire/HVUtil.hpp"
#include "wire/PackHeader.hpp"

#include <algorithm>
#include <cstdint>

namespace request {

namespace {
constexpr const char* kFile = "src/net/requests/AccountRequests.cpp";
// Each row ties a command to the name of the function that sends it. The rows hold plain string
// literals, so the whole table is a compile-time constant and the check below can read it.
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
// A command added to the account family without a row here, or a row for another family's command,
// stops the build.
static_assert(wire::listsExactly(kSenders, wire::sentBy(wire::Family::Account)));

constexpr int kLoginBodySize = static_cast<int>(wire::LoginRequest::kSize);
} // namespace

// The span views a table with static storage, so callers may keep it for the whole run.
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
    // nLength counts the body alone; the 16 header bytes are not part of it.
    header.nLength = kLoginBodySize;
    header.nCommand = CMD_LOGIN;
    header.cVersion = wire::kProtocolVersion;
    header.cFlag = fields.loggedInBefore ? 1 : 0;
    header.nParam = 1;
    unsigned char headerBytes[wire::kHeaderSize];
    header.encode(headerBytes);

    using Body = wire::LoginRequest;
    Body body;
    // The id and password arrive already scrambled from the forms, so they are copied byte for
    // byte. Only the device identity goes through the scrambler here.
    body.id.assign(fields.id.begin(), fields.id.end());
    body.password.assign(fields.password.begin(), fields.password.end());
    body.udid = scrambledFieldBytes(scrambler, bridge.getDeviceUdid(), Body::kUdidSize);
    body.model = textFieldBytes(bridge, bridge.getDeviceName(), Body::kModelSize);
    // This header goes straight to the bridge. The shared header therefore keeps its own length,
    // command and nParam, and only the version stamp above stays in it.
    out.sendWithHeader(headerBytes, static_cast<int>(sizeof headerBytes), wire::encodeBody(body));
}

void pushKey(Outbox& out)
{
    using Body = wire::PushKeyRequest;
    HVNetworkBrg& bridge = out.bridge();
    Body body;
    const std::string key = bridge.getDevicePushKey();
    // When the encoding gives null, the key and its length stay as the new body had them and the
    // command still goes out. encodedLength takes no argument, so it is read right after the
    // encoding it belongs to.
    if (const unsigned char* utf16 = bridge.UTF16Encoding(key)) {
        // A longer key than the field holds is cut at a whole UTF-16 unit, never past the body.
        const std::size_t length = wire::utf16CutLength(utf16, bridge.encodedLength(), Body::kKeySize);
        // The length is in bytes, not UTF-16 units: a key of 100 plain letters encodes to 200
        // bytes.
        body.key.assign(utf16, utf16 + length);
        body.length = static_cast<int32_t>(length);
    }
    out.send(CMD_PUSH_KEY, wire::encodeBody(body));
}

void join(Outbox& out, XOREncrypt& scrambler, const std::string& id, const std::string& password)
{
    using Body = wire::JoinRequest;
    Body body;
    // Unlike login, this takes the id and password as typed and scrambles them itself, so a caller
    // must not pass text that is already scrambled.
    body.id = scrambledFieldBytes(scrambler, id, Body::kCredentialSize);
    body.password = scrambledFieldBytes(scrambler, password, Body::kCredentialSize);
    out.send(CMD_JOIN, wire::encodeBody(body));
}

void nameCheck(Outbox& out, const std::string& name)
{
    using Body = wire::NameCheckRequest;
    Body body;
    body.name = textFieldBytes(out.bridge(), name, Body::kNameSize);
    out.send(CMD_NAME_CHECK, wire::encodeBody(body));
}

void captainCreate(Outbox& out, int32_t captainNo, const std::string& captainName)
{
    using Body = wire::CaptainRequest;
    Body body;
    body.captainNo = captainNo;
    body.name = textFieldBytes(out.bridge(), captainName, Body::kNameSize);
    out.send(CMD_CAPTAIN_CREATE, wire::encodeBody(body));
}

void starterCards(Outbox& out)
{
    // No nParam is given, so the header still carries the one from the request before.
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
