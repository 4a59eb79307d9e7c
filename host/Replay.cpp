/*
 * Plays a recorded session back into the game and stops at the first difference. A cursor walks
 * the records: advance() feeds touches, keys, packets and other outside input to the game, then
 * steps one frame. The game reports what it takes and does through the session tap and the
 * replaying Java side, and those calls compare it with the record at the cursor and move past it.
 * Order therefore matters as much as content. The tap must be installed before advance() runs,
 * because without it the cursor would not follow what the game does.
 */
#include "Replay.hpp"

#include "app/SessionRecording.hpp"
#include "game/Startup.hpp"
#include "net/HVNetworkBrg.hpp"
#include "record/BuildId.hpp"
#include "wire/PackHeader.hpp"
#include "wire/Utf16.hpp"
#include "platform/Director.hpp"
#include "platform/EditBox.hpp"
#include "platform/MainQueue.hpp"

#include <cmath>

namespace host {
namespace {

// Splits the records in two: kinds listed here have to be fed to the game, while the rest, such as
// sent packets, drawn values and checksums, must come from the game itself.
bool isOutsideInput(rec::Kind k)
{
    switch (k) {
    case rec::Kind::Touch:
    case rec::Kind::Key:
    case rec::Kind::Text:
    case rec::Kind::Lifecycle:
    case rec::Kind::PacketIn:
    case rec::Kind::Disconnect:
    case rec::Kind::Http:
    case rec::Kind::Note:
        return true;
    default:
        return false;
    }
}

// Accepts the null that at() gives past the last record, so messages about a recording that is too
// short still read well.
std::string describeRecord(const rec::Record* r)
{
    return r ? rec::describe(r->kind, r->frame, r->payload) : std::string("the end of the file");
}

// Gives -1 for a header too short to decode, which lets a mismatch message be built from a damaged
// record.
int commandOf(const std::vector<std::uint8_t>& header)
{
    return header.size() >= wire::kHeaderSize ? _PACK_HEADER::decode(header.data(), wire::kHeaderSize).nCommand : -1;
}

std::string bodyText(const rec::PacketOutRec& p)
{
    // A redacted body is described by its length and hash, since its bytes are not in the record.
    if (p.redacted) {
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(p.bodyHash));
        return std::to_string(p.bodyLength) + " bytes, password left out, hash of the rest " + hash;
    }
    return p.body.empty() ? std::string("(empty)") : rec::hex(p.body);
}

// A masked box's recorded typing: as many characters as were typed, of a kind the box takes.
std::string placeholderFor(const nv::EditBox& box, std::size_t characters)
{
    // Tries x, then 0, then an asterisk, and keeps the first the box accepts. In a digits-only
    // box, four masked characters become 0000. If none is accepted, x is used anyway.
    char c = 'x';
    for (char candidate : {'x', '0', '*'})
        if (box.accepts(static_cast<char32_t>(candidate))) {
            c = candidate;
            break;
        }
    return std::string(characters, c);
}

// Stands in for the device and the network: connects, sends and device values are answered from
// the recording, and text conversion is computed here because it depends on its input alone. It
// holds a plain reference, so it must not be called after the Replayer is gone.
class ReplayJavaSide : public JavaSide {
public:
    explicit ReplayJavaSide(Replayer& replay) : m_replay(replay) {}

    std::optional<bool> connect(const std::string& host, int port) override { return m_replay.connect(host, port); }
    std::optional<bool> sendPacket(const unsigned char* header, int headerLength, const unsigned char* body,
                                   int bodyLength) override
    {
        return m_replay.sent(header, headerLength, body, bodyLength);
    }
    std::optional<int> getIdentifier(int) override
    {
        // A value recorded as absent comes back as nullopt, as does one asked for out of turn,
        // which also ends the replay as diverged.
        auto v = m_replay.deviceValue(rec::ValueKind::DeviceIdentifier);
        if (!v || !v->present)
            return std::nullopt;
        return static_cast<int>(v->number);
    }
    std::optional<std::string> getPhoneNum() override { return text(rec::ValueKind::DeviceUdid); }
    std::optional<std::string> getModel() override { return text(rec::ValueKind::DeviceModel); }
    std::optional<std::string> getGcmKey() override { return text(rec::ValueKind::DevicePushKey); }
    std::optional<std::vector<unsigned char>> utfEncoding(const std::string& utf8) override
    {
        return wire::utf8ToUtf16le(utf8);
    }
    std::optional<std::string> utfDecoding(const unsigned char* bytes, std::size_t length) override
    {
        // Null is refused only with a nonzero length; null with length 0 is an empty text.
        if (!bytes && length > 0)
            return std::nullopt;
        return wire::utf16leToUtf8(bytes, length);
    }
    // Reports success without opening anything, so a replay has no effect outside the game.
    bool openUrl(const std::string&) override { return true; }
    bool kakaoRun(int) override { return true; }

private:
    std::optional<std::string> text(rec::ValueKind kind)
    {
        auto v = m_replay.deviceValue(kind);
        if (!v || !v->present)
            return std::nullopt;
        return v->text;
    }
    Replayer& m_replay;
};

} // namespace

Replayer::Replayer(rec::SessionFile file) : m_file(std::move(file))
{
    // A recording that ends in a crash stops before the frame that crashed.
    for (auto it = m_file.records.rbegin(); it != m_file.records.rend(); ++it) {
        // Searching from the end, the first note found decides and the loop stops there. A crash
        // note followed by a later note of another kind is therefore not taken as the recording's
        // end.
        if (it->kind != static_cast<std::uint8_t>(rec::Kind::Note))
            continue;
        auto note = rec::decodeNote(it->payload);
        if (note && (note->text.rfind("crash:", 0) == 0 || note->text.rfind("an error escaped", 0) == 0)) {
            m_crashFrame = it->frame;
            m_crashNote = note->text;
        }
        break;
    }
}

Replayer::~Replayer()
{
    // Without this the global tap could keep pointing at a destroyed object.
    uninstall();
}

// Returns why the file cannot be replayed, or an empty string when it can. A dropped beginning is
// refused even with anyBuild, since the game's state at the first kept frame cannot be rebuilt.
std::string Replayer::refusal(bool anyBuild) const
{
    const rec::SessionHeader& h = m_file.header;
    if (h.flags & rec::kFlagStartDropped)
        return "the recording starts at frame " + std::to_string(h.firstFrame) +
               ": the recorder's ring had dropped the session's beginning, and a replay must start from it "
               "(its records can still be listed with --replay-list)";
    if (!anyBuild && h.buildId != rec::buildId())
        return "the file was recorded by " + h.buildId + ", this is " + rec::buildId() +
               " (--any-build replays it anyway, and may part ways with it for that reason alone)";
    if (!anyBuild && h.contentHash != rec::contentHash())
        return "the file was recorded with other content (picture sizes) than this build's (--any-build tries anyway)";
    return {};
}

std::string Replayer::keyTableRefusal() const
{
    // A recorded hash of 0 skips the comparison. Otherwise it is compared with the table in use at
    // the time of the call, so the table has to be loaded before asking.
    const std::uint64_t recorded = m_file.header.keyTableHash;
    if (recorded != 0 && sessionHeaderOfThisBuild().keyTableHash != recorded)
        return "the scramble table is not the one the session was recorded with (give that one with --key-table FILE)";
    return {};
}

std::shared_ptr<JavaSide> Replayer::javaSide()
{
    // Made on first use and then shared, so repeated calls hand out the same object.
    if (!m_side)
        m_side = std::make_shared<ReplayJavaSide>(*this);
    return m_side;
}

void Replayer::install()
{
    nv::setSessionTap(this);
    m_installed = true;
}

void Replayer::uninstall()
{
    // Clears the tap only while it is still this object, so a tap installed later by someone else
    // is left in place. Calling it again does no harm.
    if (m_installed && nv::sessionTap() == this)
        nv::setSessionTap(nullptr);
    m_installed = false;
}

const rec::Record* Replayer::at() const
{
    // Null means the cursor is past the last record.
    return m_cursor < m_file.records.size() ? &m_file.records[m_cursor] : nullptr;
}

std::string Replayer::here() const
{
    // Names the last frame stepped. An input fed between frames 7 and 8 is thus reported under
    // frame 7.
    return "frame " + std::to_string(m_frame) + ": ";
}

void Replayer::diverge(const std::string& message)
{
    // The first difference is kept. What follows it is usually a consequence and would hide the
    // cause.
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = Outcome::Diverged;
    m_message = message;
}

// Takes the record at the cursor if it has the wanted kind and moves past it; otherwise the replay
// diverges. Null also comes back once the replay has stopped, so callers just return on null
// without reporting again. The pointer stays valid because the record list is not changed during a
// replay.
const rec::Record* Replayer::expect(rec::Kind kind, const std::string& what)
{
    if (m_outcome != Outcome::Running)
        return nullptr;
    const rec::Record* r = at();
    if (r && r->kind == static_cast<std::uint8_t>(kind)) {
        ++m_cursor;
        return r;
    }
    diverge(here() + "the replay " + what + "; the recording has " + describeRecord(r) + " here");
    return nullptr;
}

// ---- Driving ------------------------------------------------------------------------------------

Replayer::Outcome Replayer::advance(const Host& host, std::optional<std::uint32_t> untilFrame)
{
    // Feeds the inputs recorded before the next frame, steps that frame and returns, so a caller
    // can draw or check between frames. Once the outcome is no longer Running, further calls
    // return it at once.
    while (m_outcome == Outcome::Running) {
        const rec::Record* r = at();
        if (!r) {
            m_outcome = Outcome::Finished;
            m_message = "the replay reached the end of the recording at frame " + std::to_string(m_frame) +
                        ": every packet sent and every check matched";
            break;
        }
        const auto kind = static_cast<rec::Kind>(r->kind);
        if (kind == rec::Kind::Frame) {
            // With a crash note at frame 120, frame 119 is still stepped and the record of frame
            // 120 ends the replay, which avoids running into the crash again.
            if (m_crashFrame && r->frame >= *m_crashFrame) {
                m_outcome = Outcome::Finished;
                m_message = "the recording ends with \"" + m_crashNote + "\"; replayed to frame " +
                            std::to_string(m_frame) + ", the frame before";
                break;
            }
            // The limit is inclusive: with 50, frame 50 is stepped and the record of frame 51
            // stops the replay. Inputs recorded between the two have been fed by then.
            if (untilFrame && r->frame > *untilFrame) {
                m_outcome = Outcome::Finished;
                m_message = "the replay stopped at frame " + std::to_string(m_frame) + " (--until-frame)";
                break;
            }
            auto frame = rec::decodeFrame(r->payload);
            if (!frame) {
                diverge(here() + "an undecodable frame record");
                break;
            }
            // Has to come before the step, because inputs that arrived inside the frame are
            // delivered from the main queue while it runs.
            postInFrame(host);
            // The cursor is still on the Frame record here; frameBegin takes it when the game
            // reports the step.
            host.step(frame->dt);
            if (m_outcome != Outcome::Running)
                break;
            // What the recording did during this step must all have happened again.
            const rec::Record* left = at();
            // A record left over with this frame's number and the in-frame flag is something the
            // game did while recording but not now. Records without the flag belong between frames
            // and are left for the next call.
            if (left && (left->flags & rec::kInFrame) && left->kind != static_cast<std::uint8_t>(rec::Kind::Frame) &&
                left->frame == m_frame)
                diverge(here() + "the recording has " + describeRecord(left) + " in this frame; the replay did not");
            break;   // one frame step per call
        }
        // A sent packet, value or checksum at this point should have been taken while an earlier
        // input was handled, so finding it still here means the game did not produce it.
        if (!isOutsideInput(kind)) {
            diverge(here() + "the recording has " + describeRecord(r) + " here; the replay did not do it");
            break;
        }
        // For most kinds feed() leaves the cursor alone and the game's report moves it. An unmoved
        // cursor means the game ignored the input, and without the check below this loop would
        // feed it forever.
        const std::size_t before = m_cursor;
        if (!feed(*r, host)) {
            diverge(here() + "the replay could not feed " + describeRecord(r));
            break;
        }
        if (m_outcome == Outcome::Running && m_cursor == before)
            diverge(here() + "the game did not take " + describeRecord(r));
    }
    return m_outcome;
}

void Replayer::postInFrame(const Host& host)
{
    // The queued tasks keep this pointer and the record's index, so the host must live until they
    // have run.
    const Host* h = &host;
    // Starts one past the cursor, which is on the Frame record itself, and stops at the next frame
    // or at the first record made outside a frame.
    for (std::size_t j = m_cursor + 1; j < m_file.records.size(); ++j) {
        const rec::Record& r = m_file.records[j];
        if (r.kind == static_cast<std::uint8_t>(rec::Kind::Frame) || !(r.flags & rec::kInFrame))
            break;
        // The game's own actions are not posted; they must arise while the posted inputs are
        // handled.
        if (!isOutsideInput(static_cast<rec::Kind>(r.kind)))
            continue;
        nv::MainQueue::instance().post([this, j, h] {
            if (m_outcome != Outcome::Running)
                return;
            // The position must match exactly. With a packet in at 11, a packet out at 12 and
            // another in at 13, the second task is right only if the game has sent its packet and
            // moved the cursor to 13.
            if (m_cursor != j) {
                diverge(here() + "the recording delivers " + describeRecord(&m_file.records[j]) +
                        " here, but the replay is at " + describeRecord(at()));
                return;
            }
            if (!feed(m_file.records[j], *h))
                diverge(here() + "the replay could not feed " + describeRecord(&m_file.records[j]));
            else if (m_outcome == Outcome::Running && m_cursor == j)
                diverge(here() + "the game did not take " + describeRecord(&m_file.records[j]));
        });
    }
}

// Hands one record to the same entry points that live input uses. False means it could not be
// decoded or had nowhere to go; true does not prove that the game took it, which callers check by
// the cursor. Cases that call diverge() themselves return true, so their more exact message
// stands.
bool Replayer::feed(const rec::Record& r, const Host& host)
{
    nv::Director& director = nv::Director::instance();
    switch (static_cast<rec::Kind>(r.kind)) {
    case rec::Kind::Touch: {
        auto t = rec::decodeTouch(r.payload);
        if (!t)
            return false;
        nv::TouchDispatcher& touches = director.getTouchDispatcher();
        const nv::Vec2 at{t->x, t->y};
        switch (t->phase) {
        case rec::TouchPhase::Began: touches.touchBegan(t->id, at); break;
        case rec::TouchPhase::Moved: touches.touchMoved(t->id, at); break;
        case rec::TouchPhase::Ended: touches.touchEnded(t->id, at); break;
        case rec::TouchPhase::Cancelled: touches.touchCancelled(t->id); break;
        }
        return true;
    }
    case rec::Kind::Key: {
        auto k = rec::decodeKey(r.payload);
        if (!k)
            return false;
        if (k->key == rec::KeyCode::Back)
            director.getKeypadDispatcher().dispatchBackClicked();
        else
            director.getKeypadDispatcher().dispatchMenuClicked();
        return true;
    }
    case rec::Kind::Text: {
        auto t = rec::decodeText(r.payload);
        // The reference keeps the box alive during the call, since pressing return may close the
        // screen that owns it. Text with no focused box cannot be fed.
        nv::RefPtr<nv::EditBox> box(director.getFocusedEditBox());
        if (!t || !box)
            return false;
        switch (t->op) {
        // The real characters of a masked text were not recorded, so filler of the same length is
        // typed and text() compares only the count.
        case rec::TextOp::Insert: box->insertText(t->masked ? placeholderFor(*box, t->length) : t->text); break;
        case rec::TextOp::DeleteBackward: box->deleteBackward(); break;
        case rec::TextOp::Return: box->pressReturn(); break;
        case rec::TextOp::Compose: box->setComposition(t->masked ? placeholderFor(*box, t->length) : t->text); break;
        }
        return true;
    }
    case rec::Kind::Lifecycle: {
        auto l = rec::decodeLifecycle(r.payload);
        if (!l)
            return false;
        switch (l->event) {
        case rec::LifecycleEvent::SurfaceStart: novarenStartApplication(l->width, l->height); break;
        case rec::LifecycleEvent::Background: novarenEnterBackground(); break;
        case rec::LifecycleEvent::Foreground: novarenEnterForeground(); break;
        case rec::LifecycleEvent::Restart: {
            std::string error;
            // The host does the restart because it owns the application. A failure is reported
            // here with its reason instead of the general message.
            if (!host.restart(error)) {
                diverge(here() + "the restart failed: " + error);
                return true;
            }
            break;
        }
        }
        return true;
    }
    case rec::Kind::PacketIn: {
        auto p = rec::decodePacketIn(r.payload);
        if (!p)
            return false;
        // Empty parts are passed as null with size 0, so no pointer into an empty vector is handed
        // on.
        HVNetworkBrg::NativeCReadCB(p->command, p->header.empty() ? nullptr : p->header.data(), p->header.size(),
                                    p->body.empty() ? nullptr : p->body.data(), p->body.size());
        return true;
    }
    case rec::Kind::Disconnect: {
        auto d = rec::decodeDisconnect(r.payload);
        if (!d)
            return false;
        HVNetworkBrg::NativeCDisconnectCB(d->result);
        return true;
    }
    case rec::Kind::Http: {
        auto a = rec::decodeHttp(r.payload);
        if (!a)
            return false;
        // Matches on address and tag. Of two identical requests, the one asked first is answered
        // first.
        auto it = std::find_if(m_http.begin(), m_http.end(),
                               [&](const PendingHttp& p) { return p.url == a->url && p.tag == a->tag; });
        if (it == m_http.end()) {
            diverge(here() + "the recording has an answer from " + a->url + ", which the replay did not ask for");
            return true;
        }
        // Taken out of the list before the callback runs, because the callback may start another
        // request, and adding to the list would invalidate the iterator.
        PendingHttp pending = std::move(*it);
        m_http.erase(it);
        // No tap call reports an HTTP answer, so the cursor is moved by hand. It moves before the
        // callback so that whatever the callback causes is compared with the records that follow.
        ++m_cursor;
        nv::HttpResponse response;
        response.url = a->url;
        response.tag = a->tag;
        response.status = a->status;
        response.error = a->error;
        response.body = a->body;
        if (pending.callback)
            pending.callback(response);
        return true;
    }
    case rec::Kind::Note:
        // A note holds nothing to feed or compare, so it is just passed over.
        ++m_cursor;
        return true;
    default:
        return false;
    }
}

// ---- The tap: every input comes back here, and must be the record at the cursor ---------------

void Replayer::frameBegin(double dt)
{
    const rec::Record* r = expect(rec::Kind::Frame, "stepped a frame");
    if (!r)
        return;
    // Set before the length is compared, so a difference is reported under the new frame's number.
    m_frame = r->frame;
    auto f = rec::decodeFrame(r->payload);
    // An exact comparison works because advance() steps with the length stored in this same
    // record.
    if (!f || f->dt != dt)
        diverge(here() + "the step's length differs from the recording's");
}

void Replayer::frameEnd()
{
    if (m_outcome != Outcome::Running)
        return;
    nv::Director* d = nv::Director::existing();
    const double now = d ? d->getTotalTime() : 0.0;
    const double second = std::floor(now);
    // Checks once for each whole second reached: going from 2.98 to 3.01 raises the floor from 2
    // to 3 and takes a checksum record, while going on to 3.03 does nothing. Checking at other
    // moments than the recorder would find no record to match.
    if (second <= m_lastChecksumSecond)
        return;
    m_lastChecksumSecond = second;
    const rec::Record* r = expect(rec::Kind::Checksum, "reached a second of game time");
    if (!r)
        return;
    auto c = rec::decodeChecksum(r->payload);
    if (!c) {
        diverge(here() + "an undecodable checksum record");
        return;
    }
    char line[200];
    // Both sums are taken from the game as it is at the end of the frame. The screen is compared
    // first, so when both differ the screen is the one reported.
    const std::uint64_t screen = screenChecksum();
    const std::uint64_t state = sessionStateChecksum();
    if (c->screen != screen) {
        std::snprintf(line, sizeof line, "the screen differs from the recording's (tree checksum %016llx, recorded %016llx)",
                      static_cast<unsigned long long>(screen), static_cast<unsigned long long>(c->screen));
        diverge(here() + line);
    } else if (c->state != state) {
        std::snprintf(line, sizeof line,
                      "the session state differs from the recording's (checksum %016llx, recorded %016llx)",
                      static_cast<unsigned long long>(state), static_cast<unsigned long long>(c->state));
        diverge(here() + line);
    }
}

void Replayer::touch(nv::TapTouch phase, int id, nv::Vec2 at)
{
    const rec::Record* r = expect(rec::Kind::Touch, "touched");
    if (!r)
        return;
    auto t = rec::decodeTouch(r->payload);
    // Positions are compared exactly, since the touch was fed from this record and should come
    // back unchanged.
    if (!t || static_cast<nv::TapTouch>(t->phase) != phase || t->id != id || t->x != at.x || t->y != at.y)
        diverge(here() + "a touch differs from the recording's " + describeRecord(r));
}

void Replayer::key(nv::TapKey k)
{
    const rec::Record* r = expect(rec::Kind::Key, "pressed a key");
    if (!r)
        return;
    auto v = rec::decodeKey(r->payload);
    if (!v || static_cast<nv::TapKey>(v->key) != k)
        diverge(here() + "a key differs from the recording's " + describeRecord(r));
}

void Replayer::text(nv::TapText op, bool masked, const std::string& utf8, std::size_t characters)
{
    const rec::Record* r = expect(rec::Kind::Text, "typed");
    if (!r)
        return;
    auto t = rec::decodeText(r->payload);
    // A masked entry matches on its character count, because the replay typed filler; other text
    // must match exactly.
    const bool same = t && static_cast<nv::TapText>(t->op) == op && t->masked == masked &&
                      (masked ? t->length == characters : t->text == utf8);
    if (!same)
        diverge(here() + "typing differs from the recording's " + describeRecord(r));
}

void Replayer::lifecycle(nv::TapLifecycle event, int width, int height)
{
    const rec::Record* r = expect(rec::Kind::Lifecycle, "had a lifecycle event");
    if (!r)
        return;
    auto l = rec::decodeLifecycle(r->payload);
    if (!l || static_cast<nv::TapLifecycle>(l->event) != event || l->width != width || l->height != height)
        diverge(here() + "a lifecycle event differs from the recording's " + describeRecord(r));
}

void Replayer::packetIn(int command, const unsigned char*, std::size_t, const unsigned char*, std::size_t bodyLength)
{
    const rec::Record* r = expect(rec::Kind::PacketIn, "received packet " + std::to_string(command));
    if (!r)
        return;
    auto p = rec::decodePacketIn(r->payload);
    // Only the command and body length are compared, as the bytes came from this record in the
    // first place.
    if (!p || p->command != command || p->body.size() != bodyLength)
        diverge(here() + "a received packet differs from the recording's " + describeRecord(r));
}

void Replayer::disconnect(int result)
{
    const rec::Record* r = expect(rec::Kind::Disconnect, "lost the connection");
    if (!r)
        return;
    auto d = rec::decodeDisconnect(r->payload);
    if (!d || d->result != result)
        diverge(here() + "a disconnect differs from the recording's " + describeRecord(r));
}

// Returns the recorded seed in place of the one just drawn, so the battle runs as it did before.
// If the record does not fit, the drawn value is returned and the replay is marked as diverged.
std::int64_t Replayer::drawn(nv::TapValue, std::int64_t value)
{
    const rec::Record* r = expect(rec::Kind::Value, "drew a battle seed");
    if (!r)
        return value;
    auto v = rec::decodeValue(r->payload);
    if (!v || v->kind != rec::ValueKind::BattleSeed) {
        diverge(here() + "the replay drew a battle seed; the recording has " + describeRecord(r));
        return value;
    }
    return v->number;
}

bool Replayer::takeHttpRequest(const std::string& url, const std::string& tag, nv::HttpCallback& callback)
{
    // The request is held here until feed() reaches its recorded answer. Asking is not checked
    // against a record, so a missing request shows when its answer comes up.
    m_http.push_back({url, tag, std::move(callback)});
    return true;
}

std::optional<bool> Replayer::connect(const std::string& host, int port)
{
    const rec::Record* r = expect(rec::Kind::Connect, "connected to " + host + ":" + std::to_string(port));
    if (!r)
        return false;
    auto c = rec::decodeConnect(r->payload);
    if (!c) {
        diverge(here() + "an undecodable connect record");
        return false;
    }
    // The record has three outcomes: 2 is no result, 1 is connected, and other values are a failed
    // connect.
    if (c->result == 2)
        return std::nullopt;
    return c->result == 1;
}

bool Replayer::sent(const unsigned char* header, int headerLength, const unsigned char* body, int bodyLength)
{
    // Puts the packet in the recorded form first, with any password left out, so both sides can be
    // compared and printed alike.
    const rec::PacketOutRec now = recordedSend(header, headerLength, body, bodyLength);
    const int command = commandOf(now.header);
    const rec::Record* r = expect(rec::Kind::PacketOut, "sent command " + std::to_string(command) + " (" +
                                                            bodyText(now) + ")");
    // The game is told true on every path, so a mismatch shows in the outcome and not as a failed
    // send that would set off more changes.
    if (!r)
        return true;
    auto was = rec::decodePacketOut(r->payload);
    if (!was) {
        diverge(here() + "an undecodable sent-packet record");
        return true;
    }
    // A redacted body is compared by length and hash, an open one byte by byte.
    const bool same = was->header == now.header && was->redacted == now.redacted &&
                      was->bodyLength == now.bodyLength &&
                      (now.redacted ? was->bodyHash == now.bodyHash : was->body == now.body);
    if (!same)
        diverge(here() + "the packet sent differs from the recording's\n  command:  recorded " +
                std::to_string(commandOf(was->header)) + ", replayed " + std::to_string(command) +
                "\n  recorded: header " + rec::hex(was->header) + "\n            body " + bodyText(*was) +
                "\n  replayed: header " + rec::hex(now.header) + "\n            body " + bodyText(now));
    return true;
}

// Device values share one record kind, so the value's own kind is checked too. Asking for the
// model where the recording asked for the phone number counts as a difference, which makes the
// order of the questions part of the replay.
std::optional<rec::ValueRec> Replayer::deviceValue(rec::ValueKind kind)
{
    const rec::Record* r = expect(rec::Kind::Value, "asked the Java side for a device value");
    if (!r)
        return std::nullopt;
    auto v = rec::decodeValue(r->payload);
    if (!v || v->kind != kind) {
        diverge(here() + "the replay asked for another device value than the recording's " + describeRecord(r));
        return std::nullopt;
    }
    return v;
}

} // namespace host
