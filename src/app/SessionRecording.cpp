/*
 * Feeds a rec::Recorder with what a session takes in and sends out, together with checksums of the
 * screen and the session data. startSessionRecording fills the header, hands over the checksum
 * functions and then attaches, which installs the recorder and puts a RecordingJavaSide in front
 * of the current Java side. Connects, sends and device queries then pass through to the wrapped
 * side and leave a record. A login or join body is reduced to its length and a hash, and the saved
 * password to asterisks. g_wrapped remembers the wrapper so that stopSessionRecording can put the
 * inner side back.
 */
#include "app/SessionRecording.hpp"

#include "app/AppConfig.hpp"
#include "app/GameApp.hpp"
#include "app/PasswordVault.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "record/BuildId.hpp"
#include "wire/Bodies.hpp"
#include "wire/Commands.hpp"
#include "wire/PackHeader.hpp"
#include "platform/Director.hpp"
#include "platform/Node.hpp"
#include "platform/SettingsStore.hpp"
#include "platform/Utf8.hpp"

#include <algorithm>
#include <cstring>

namespace {

// A running FNV-1a over the values a check covers.
struct Hasher {
    std::uint64_t h = rec::kFnvBasis;
    void bytes(const void* p, std::size_t n) { h = rec::fnv1a({static_cast<const std::uint8_t*>(p), n}, h); }
    // Everything is widened to eight bytes, so a bool, an int and a count feed the hash alike.
    void number(std::int64_t v) { bytes(&v, sizeof v); }
    // Hashes the bit pattern, so the comparison is exact: 0.0 and -0.0 give different sums.
    void real(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    // The length goes first to keep neighbouring texts apart: "ab" then "c" would otherwise hash
    // like "a" then "bc".
    void text(const std::string& s)
    {
        number(static_cast<std::int64_t>(s.size()));
        bytes(s.data(), s.size());
    }
};

// Depth first, each node before its children. The order of the calls is part of the checksum, so
// changing it makes sums from earlier recordings incomparable.
void hashTree(Hasher& h, const nv::Node& node)
{
    nv::NodeDescription d;
    node.describe(d);
    h.text(d.kind);
    h.text(d.image);
    h.text(d.text);
    h.number(d.selected);
    h.number(d.enabled);
    h.real(node.getPositionX());
    h.real(node.getPositionY());
    h.real(node.getScaleX());
    h.number(node.getOpacity());
    h.number(node.isVisible());
    h.number(node.getTag());
    h.number(node.getZOrder());
    // The count puts the shape of the tree into the hash: a child and a grandchild no longer look
    // like two children.
    h.number(static_cast<std::int64_t>(node.getChildrenCount()));
    for (const auto& child : node.getChildren())
        hashTree(h, *child);
}

// The login and join requests carry the password at the same place; nothing else does.
std::optional<std::pair<std::size_t, std::size_t>> passwordField(int command)
{
    if (command == CMD_LOGIN)
        return wire::textFieldOf(&wire::LoginRequest::password);
    if (command == CMD_JOIN)
        return wire::textFieldOf(&wire::JoinRequest::password);
    return std::nullopt;
}

// The Java side the recording wrapped, to put back when it stops.
std::shared_ptr<RecordingJavaSide> g_wrapped;

} // namespace

std::string passwordPlaceholder(std::size_t characters)
{
    return std::string(characters, '*');
}

rec::SessionHeader sessionHeaderOfThisBuild()
{
    rec::SessionHeader h;
    h.buildId = rec::buildId();
    h.contentHash = rec::contentHash();
    // Only a hash of the key table goes into the header. When the table does not load,
    // keyTableHash keeps its default.
    if (wire::KeyTableLoad keys = AppConfig::instance().loadKeyTable())
        h.keyTableHash = rec::fnv1a({keys.table->data(), wire::KeyTable::kSize});
    return h;
}

// Builds the record of one outgoing packet. Null pointers and lengths of zero or less count as
// empty. An ordinary body is copied whole; one with a password field leaves only its length, the
// redacted flag and a hash.
rec::PacketOutRec recordedSend(const unsigned char* header, int headerLength, const unsigned char* body,
                               int bodyLength)
{
    rec::PacketOutRec r;
    if (header && headerLength > 0)
        r.header.assign(header, header + headerLength);
    const std::size_t length = body && bodyLength > 0 ? static_cast<std::size_t>(bodyLength) : 0;
    r.bodyLength = static_cast<std::uint32_t>(length);
    // The command can be decoded only from a complete header; -1 marks a missing or short one.
    const int command = header && headerLength >= static_cast<int>(wire::kHeaderSize)
                            ? _PACK_HEADER::decode(header, wire::kHeaderSize).nCommand
                            : -1;
    const auto secret = passwordField(command);
    if (!secret) {
        if (length > 0)
            r.body.assign(body, body + length);
        return r;
    }
    std::vector<std::uint8_t> rest(body, body + length);
    const auto [at, size] = *secret;
    // Blanks the field, clipped to the body's end. With a field at 24 of size 20 and a body of 30
    // bytes, min(20, 6) clears 6 bytes.
    if (at < rest.size())
        std::fill_n(rest.begin() + static_cast<std::ptrdiff_t>(at), std::min(size, rest.size() - at), std::uint8_t{0});
    r.redacted = true;
    // Taken after the blanking, so two logins that differ only in the password field hash the
    // same, while a change elsewhere in the body still shows.
    r.bodyHash = rec::fnv1a(rest);
    return r;
}

// Covers the running scene's whole node tree and the depth of the scene stack. Without a director
// the result is the bare FNV basis.
std::uint64_t screenChecksum()
{
    Hasher h;
    if (nv::Director* d = nv::Director::existing()) {
        if (nv::Scene* scene = d->getRunningScene())
            hashTree(h, *scene);
        h.number(static_cast<std::int64_t>(d->getSceneStack().size()));
    }
    return h.h;
}

// Covers account figures, battle constants, names, the connection flag and the main fields of
// cards and ships. Lists are hashed in their stored order, so a reordering changes the sum too.
// The login texts are not part of it.
std::uint64_t sessionStateChecksum()
{
    Hasher h;
    const GameApp* app = GameApp::shared();
    if (!app)
        return h.h;
    for (int v : {app->m_nCaptainNo, app->m_nUserKey, app->m_nLevel, app->m_nExp, app->m_nBattleCount,
                  app->m_nWinCount, app->m_nLoseCount, app->m_nVipLevel, app->m_nGold, app->m_nMineral, app->m_nFuel,
                  app->m_nFuelMax, app->m_nFuelCan, app->m_nCrewCost, app->m_nCrewCostMax, app->m_nCrewMax,
                  app->m_nShipMax, app->m_nLeague, app->m_nBattleExp, app->m_nEnchantPrice, app->m_nShopKind,
                  app->m_nAuctionPrice, app->m_nAuctionCardNo, app->m_nNoticeOn, app->m_nMusic, app->m_nSound})
        h.number(v);
    for (int v : app->m_nWeaponHp)
        h.number(v);
    for (float v : app->m_fBattleConst)
        h.real(v);
    // Floats and texts go through their own methods, since number() would cut 0.47 down to 0.
    h.text(app->m_strCaptainName);
    h.text(app->m_strEnemyName);
    h.number(app->m_bConnected);
    if (app->m_pCardList)
        for (const auto& card : *app->m_pCardList) {
            h.number(card->nCardNo);
            h.number(card->nCharacter);
            h.number(card->nLevel);
            h.number(card->nExp);
            h.number(card->nEnchant);
            h.number(card->nFormation);
            h.number(card->nCannon);
        }
    if (app->m_pShipList)
        for (const auto& ship : *app->m_pShipList) {
            h.number(ship->nShipNo);
            h.number(ship->nShipType);
            h.number(ship->nInUse);
        }
    return h.h;
}

// The header, checksum functions and crash path are all set before attaching, so the recorder is
// complete when it is installed. The wrapper reports into this recorder; call stopSessionRecording
// before destroying it.
std::unique_ptr<rec::Recorder> startSessionRecording(const SessionRecordingOptions& options)
{
    auto recorder = std::make_unique<rec::Recorder>(options.ring);
    rec::SessionHeader header = sessionHeaderOfThisBuild();
    for (const auto& [key, value] : nv::SettingsStore::instance().snapshot()) {
        if (const auto* n = std::get_if<long long>(&value)) {
            header.settings.push_back({key, static_cast<std::int32_t>(*n)});
        } else if (key == "pass") {
            // What the login form will show is all a replay needs: that many characters.
            const std::string password = PasswordVault().reveal(std::get<std::string>(value));
            // The count is in characters, not bytes: three Hangul syllables take nine bytes in
            // UTF-8 but become three asterisks. A value that cannot be decrypted gives an empty
            // text.
            header.settings.push_back({key, passwordPlaceholder(nv::utf8::length(password))});
        } else {
            header.settings.push_back({key, std::get<std::string>(value)});
        }
    }
    header.facts = options.facts;
    recorder->setHeader(std::move(header));
    recorder->setChecksums(screenChecksum, sessionStateChecksum);
    recorder->setCrashPath(options.crashPath);
    attachSessionRecording(*recorder);
    return recorder;
}

void attachSessionRecording(rec::Recorder& recorder)
{
    recorder.install();
    auto side = javaSide();
    // The comparison keeps a repeated call from wrapping the wrapper, which would record each call
    // twice. With no Java side set, only the recorder is installed.
    if (side && side != g_wrapped) {
        g_wrapped = std::make_shared<RecordingJavaSide>(side, recorder);
        setJavaSide(g_wrapped);
    }
}

void stopSessionRecording(rec::Recorder& recorder)
{
    recorder.uninstall();
    // The inner side goes back only while the wrapper is still the current one; a side set in the
    // meantime stays in place.
    if (g_wrapped && javaSide() == g_wrapped)
        setJavaSide(g_wrapped->inner());
    g_wrapped.reset();
}

// ---- Java side ----------------------------------------------------------------------------------

RecordingJavaSide::RecordingJavaSide(std::shared_ptr<JavaSide> inner, rec::Recorder& recorder)
    : m_inner(std::move(inner)), m_recorder(recorder)
{
}

std::optional<bool> RecordingJavaSide::connect(const std::string& host, int port)
{
    auto result = m_inner->connect(host, port);
    // Three outcomes share one byte: 2 for no result at all, 1 for connected, 0 for refused. A
    // connect that returns false is thus stored as 0.
    m_recorder.connectResult({static_cast<std::uint8_t>(!result ? 2 : *result ? 1 : 0), host, port});
    return result;
}

std::optional<bool> RecordingJavaSide::sendPacket(const unsigned char* header, int headerLength,
                                                  const unsigned char* body, int bodyLength)
{
    // Recorded before the send, so the packet precedes anything the call itself sets off. The
    // send's result goes to the caller but not into the recording.
    m_recorder.packetOut(recordedSend(header, headerLength, body, bodyLength));
    return m_inner->sendPacket(header, headerLength, body, bodyLength);
}

std::optional<int> RecordingJavaSide::getIdentifier(int argument)
{
    auto v = m_inner->getIdentifier(argument);
    // The has_value flag tells a missing identifier from a real 0, as both store the number 0.
    m_recorder.value({rec::ValueKind::DeviceIdentifier, v.has_value(), v.value_or(0), {}});
    return v;
}

// Shared by the three text queries: records the answer and returns it unchanged. A missing text is
// stored as an empty one with the flag false.
std::optional<std::string> RecordingJavaSide::text(rec::ValueKind kind, std::optional<std::string> value)
{
    m_recorder.value({kind, value.has_value(), 0, value.value_or(std::string())});
    return value;
}

std::optional<std::string> RecordingJavaSide::getPhoneNum()
{
    return text(rec::ValueKind::DeviceUdid, m_inner->getPhoneNum());
}

std::optional<std::string> RecordingJavaSide::getModel()
{
    return text(rec::ValueKind::DeviceModel, m_inner->getModel());
}

std::optional<std::string> RecordingJavaSide::getGcmKey()
{
    return text(rec::ValueKind::DevicePushKey, m_inner->getGcmKey());
}

// The conversions are the Java side's own computation, not outside input: a replay converts
// the same way.
std::optional<std::vector<unsigned char>> RecordingJavaSide::utfEncoding(const std::string& utf8)
{
    return m_inner->utfEncoding(utf8);
}

std::optional<std::string> RecordingJavaSide::utfDecoding(const unsigned char* bytes, std::size_t length)
{
    return m_inner->utfDecoding(bytes, length);
}

// This and kakaoRun are passed straight on and leave no record.
bool RecordingJavaSide::openUrl(const std::string& address)
{
    return m_inner->openUrl(address);
}

bool RecordingJavaSide::kakaoRun(int argument)
{
    return m_inner->kakaoRun(argument);
}
