/*
 * Converts typed records to and from the payload bytes that a session's records carry, and renders
 * a record as one line of text. The payloads hold no field names or tags, so each decoder must
 * read exactly the fields its encoder wrote, in the same order. Shared helpers own the buffers and
 * the final check, which leaves each pair with just its field list. The text rendering goes
 * through the same decoders and relies on their range checks before it uses an enumerated value as
 * an index into a table of names.
 */
#include "record/SessionRecords.hpp"

#include "record/Bytes.hpp"

#include <cstdio>

namespace rec {
namespace {

// Runs fn over a fresh reader and accepts the result only if the payload is used up exactly.
// Decoders do not return errors themselves: they mark the reader failed and leave it to the test
// after fn to turn that into nullopt. T must be default constructible, and a field that fn leaves
// alone keeps its initial value.
template <class T, class Fn>
std::optional<T> decodeWith(std::span<const std::uint8_t> p, Fn&& fn)
{
    ByteReader r(p);
    T out;
    fn(r, out);
    if (!r.atEnd())
        return std::nullopt;
    return out;
}

// The writer appends to out through a reference, so fn only lists the fields. The order of its
// calls is the payload's layout.
template <class Fn>
std::vector<std::uint8_t> encodeWith(Fn&& fn)
{
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    fn(w);
    return out;
}

// An enumerated byte: a value past the last one marks the reader failed.
template <class E>
E enumByte(ByteReader& r, E last)
{
    const std::uint8_t v = r.u8();
    // Assumes the enumerators run from 0 to last without gaps. When one is added at the end, the
    // decoder's last argument has to move with it, or the new value is refused.
    if (v > static_cast<std::uint8_t>(last))
        r.fail();
    // The cast happens for a bad value too, but decodeWith() then throws the whole record away.
    return static_cast<E>(v);
}

} // namespace

// Takes values cast straight from a record's kind byte, so one that matches no enumerator is
// normal input and falls out of the switch to "unknown". The names are literals and need no
// freeing.
const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Frame: return "frame";
    case Kind::PacketIn: return "packet-in";
    case Kind::Disconnect: return "disconnect";
    case Kind::PacketOut: return "packet-out";
    case Kind::Connect: return "connect";
    case Kind::Touch: return "touch";
    case Kind::Key: return "key";
    case Kind::Text: return "text";
    case Kind::Lifecycle: return "lifecycle";
    case Kind::Http: return "http";
    case Kind::Value: return "value";
    case Kind::Checksum: return "checksum";
    case Kind::Note: return "note";
    }
    return "unknown";
}

std::vector<std::uint8_t> encode(const FrameRec& r)
{
    return encodeWith([&](ByteWriter& w) { w.f64(r.dt); });
}
std::optional<FrameRec> decodeFrame(std::span<const std::uint8_t> p)
{
    return decodeWith<FrameRec>(p, [](ByteReader& r, FrameRec& o) { o.dt = r.f64(); });
}

std::vector<std::uint8_t> encode(const PacketInRec& r)
{
    // Header and body each carry their own length, so the split between them survives even when
    // one is empty.
    return encodeWith([&](ByteWriter& w) {
        w.i32(r.command);
        w.blob32(r.header);
        w.blob32(r.body);
    });
}
std::optional<PacketInRec> decodePacketIn(std::span<const std::uint8_t> p)
{
    return decodeWith<PacketInRec>(p, [](ByteReader& r, PacketInRec& o) {
        o.command = r.i32();
        o.header = r.blob32();
        o.body = r.blob32();
    });
}

std::vector<std::uint8_t> encode(const DisconnectRec& r)
{
    return encodeWith([&](ByteWriter& w) { w.i32(r.result); });
}
std::optional<DisconnectRec> decodeDisconnect(std::span<const std::uint8_t> p)
{
    return decodeWith<DisconnectRec>(p, [](ByteReader& r, DisconnectRec& o) { o.result = r.i32(); });
}

std::vector<std::uint8_t> encode(const PacketOutRec& r)
{
    return encodeWith([&](ByteWriter& w) {
        w.blob32(r.header);
        // This byte selects the layout of the rest. A redacted packet leaves only the length and
        // hash of its body; the body bytes are not written.
        w.u8(r.redacted ? 1 : 0);
        if (r.redacted) {
            w.u32(r.bodyLength);
            w.u64(r.bodyHash);
        } else {
            w.blob32(r.body);
        }
    });
}
std::optional<PacketOutRec> decodePacketOut(std::span<const std::uint8_t> p)
{
    return decodeWith<PacketOutRec>(p, [](ByteReader& r, PacketOutRec& o) {
        o.header = r.blob32();
        const std::uint8_t redacted = r.u8();
        // Only 0 and 1 are accepted, although any nonzero byte could pass for true, so damage
        // shows up instead of being read as a flag.
        if (redacted > 1)
            r.fail();
        o.redacted = redacted == 1;
        if (o.redacted) {
            o.bodyLength = r.u32();
            o.bodyHash = r.u64();
        } else {
            o.body = r.blob32();
            // A plain packet has no separate length field, so it is taken from the body. That lets
            // describe() print bodyLength for both forms: a 12-byte body gives 12 either way.
            o.bodyLength = static_cast<std::uint32_t>(o.body.size());
        }
    });
}

std::vector<std::uint8_t> encode(const ConnectRec& r)
{
    return encodeWith([&](ByteWriter& w) {
        w.u8(r.result);
        w.str16(r.host);
        w.i32(r.port);
    });
}
std::optional<ConnectRec> decodeConnect(std::span<const std::uint8_t> p)
{
    return decodeWith<ConnectRec>(p, [](ByteReader& r, ConnectRec& o) {
        o.result = r.u8();
        // The result is a plain byte rather than an enumeration, so its range is checked by hand.
        // describe() shows 0 as refused, 1 as connected and 2 as no answer.
        if (o.result > 2)
            r.fail();
        o.host = r.str16();
        o.port = r.i32();
    });
}

std::vector<std::uint8_t> encode(const TouchRec& r)
{
    return encodeWith([&](ByteWriter& w) {
        w.u8(static_cast<std::uint8_t>(r.phase));
        w.i32(r.id);
        w.f32(r.x);
        w.f32(r.y);
    });
}
std::optional<TouchRec> decodeTouch(std::span<const std::uint8_t> p)
{
    return decodeWith<TouchRec>(p, [](ByteReader& r, TouchRec& o) {
        // Cancelled is the last phase accepted, which keeps the value within the four names that
        // describe() indexes.
        o.phase = enumByte(r, TouchPhase::Cancelled);
        o.id = r.i32();
        o.x = r.f32();
        o.y = r.f32();
    });
}

std::vector<std::uint8_t> encode(const KeyRec& r)
{
    return encodeWith([&](ByteWriter& w) { w.u8(static_cast<std::uint8_t>(r.key)); });
}
std::optional<KeyRec> decodeKey(std::span<const std::uint8_t> p)
{
    // Anything past Menu is refused, which is why describe() can treat every key other than Back
    // as the menu key.
    return decodeWith<KeyRec>(p, [](ByteReader& r, KeyRec& o) { o.key = enumByte(r, KeyCode::Menu); });
}

std::vector<std::uint8_t> encode(const TextRec& r)
{
    return encodeWith([&](ByteWriter& w) {
        w.u8(static_cast<std::uint8_t>(r.op));
        // For masked text only the length is written, never the characters. The flag has to come
        // before either form so that the decoder knows which one to read.
        w.u8(r.masked ? 1 : 0);
        if (r.masked)
            w.u32(r.length);
        else
            w.str32(r.text);
    });
}
std::optional<TextRec> decodeText(std::span<const std::uint8_t> p)
{
    return decodeWith<TextRec>(p, [](ByteReader& r, TextRec& o) {
        o.op = enumByte(r, TextOp::Compose);
        const std::uint8_t masked = r.u8();
        if (masked > 1)
            r.fail();
        o.masked = masked == 1;
        // Only one of length and text is filled in, so check masked before using either.
        if (o.masked)
            o.length = r.u32();
        else
            o.text = r.str32();
    });
}

std::vector<std::uint8_t> encode(const LifecycleRec& r)
{
    return encodeWith([&](ByteWriter& w) {
        // The size is written for every event to keep one layout, though describe() prints it only
        // for a surface start.
        w.u8(static_cast<std::uint8_t>(r.event));
        w.i32(r.width);
        w.i32(r.height);
    });
}
std::optional<LifecycleRec> decodeLifecycle(std::span<const std::uint8_t> p)
{
    return decodeWith<LifecycleRec>(p, [](ByteReader& r, LifecycleRec& o) {
        o.event = enumByte(r, LifecycleEvent::Restart);
        o.width = r.i32();
        o.height = r.i32();
    });
}

std::vector<std::uint8_t> encode(const HttpRec& r)
{
    return encodeWith([&](ByteWriter& w) {
        w.str32(r.url);
        w.str32(r.tag);
        w.i32(r.status);
        w.str32(r.error);
        w.blob32(r.body);
    });
}
std::optional<HttpRec> decodeHttp(std::span<const std::uint8_t> p)
{
    return decodeWith<HttpRec>(p, [](ByteReader& r, HttpRec& o) {
        o.url = r.str32();
        o.tag = r.str32();
        o.status = r.i32();
        o.error = r.str32();
        o.body = r.blob32();
    });
}

std::vector<std::uint8_t> encode(const ValueRec& r)
{
    return encodeWith([&](ByteWriter& w) {
        // Number and text are both written whatever the kind, and also when no value was present,
        // so the layout stays the same for all kinds. Which of the two matters depends on kind.
        w.u8(static_cast<std::uint8_t>(r.kind));
        w.u8(r.present ? 1 : 0);
        // Goes through the unsigned type and back in decodeValue() without loss: -1 is stored as
        // eight FF bytes and returns as -1.
        w.u64(static_cast<std::uint64_t>(r.number));
        w.str32(r.text);
    });
}
std::optional<ValueRec> decodeValue(std::span<const std::uint8_t> p)
{
    return decodeWith<ValueRec>(p, [](ByteReader& r, ValueRec& o) {
        o.kind = enumByte(r, ValueKind::DevicePushKey);
        const std::uint8_t present = r.u8();
        if (present > 1)
            r.fail();
        o.present = present == 1;
        o.number = static_cast<std::int64_t>(r.u64());
        o.text = r.str32();
    });
}

std::vector<std::uint8_t> encode(const ChecksumRec& r)
{
    // The two hashes stay whole 64-bit numbers and the time a double, so a comparison after
    // decoding works on the recorded values, not on the rounded ones that describe() prints.
    return encodeWith([&](ByteWriter& w) {
        w.u64(r.screen);
        w.u64(r.state);
        w.f64(r.time);
    });
}
std::optional<ChecksumRec> decodeChecksum(std::span<const std::uint8_t> p)
{
    return decodeWith<ChecksumRec>(p, [](ByteReader& r, ChecksumRec& o) {
        o.screen = r.u64();
        o.state = r.u64();
        o.time = r.f64();
    });
}

std::vector<std::uint8_t> encode(const NoteRec& r)
{
    return encodeWith([&](ByteWriter& w) { w.str32(r.text); });
}
std::optional<NoteRec> decodeNote(std::span<const std::uint8_t> p)
{
    return decodeWith<NoteRec>(p, [](ByteReader& r, NoteRec& o) { o.text = r.str32(); });
}

// Shows at most limit bytes as two-digit hex and marks a cut with dots: 0A FF 01 with a limit of 2
// gives "0a ff ...". Empty input gives an empty string, without dots.
std::string hex(std::span<const std::uint8_t> bytes, std::size_t limit)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    const std::size_t n = bytes.size() < limit ? bytes.size() : limit;
    // Two digits and a space for each byte, plus four characters for the " ..." ending.
    out.reserve(n * 3 + 4);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0)
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    if (n < bytes.size())
        out += " ...";
    return out;
}

// Always answers with some text: a payload that does not decode is reported with its size instead
// of failing, and so is a kind without a case here.
std::string describe(std::uint8_t kind, std::uint32_t frame, std::span<const std::uint8_t> payload)
{
    const auto k = static_cast<Kind>(kind);
    std::string out = "frame " + std::to_string(frame) + " " + kindName(k);
    // Captures out by reference, so it reports the text as it stands when called. Every call comes
    // before a case appends anything, which leaves just the frame and kind in front.
    auto bad = [&] { return out + " (undecodable payload of " + std::to_string(payload.size()) + " bytes)"; };
    // Shared by the cases that format floating-point numbers. A double of huge magnitude can print
    // hundreds of digits; snprintf() then cuts the text to fit and still terminates it.
    char buf[160];
    switch (k) {
    case Kind::Frame:
        if (auto r = decodeFrame(payload)) {
            std::snprintf(buf, sizeof buf, " %.6f s", r->dt);
            return out + buf;
        }
        return bad();
    case Kind::PacketIn:
        if (auto r = decodePacketIn(payload))
            return out + " " + std::to_string(r->command) + " (" + std::to_string(r->body.size()) + " bytes)";
        return bad();
    case Kind::Disconnect:
        if (auto r = decodeDisconnect(payload))
            return out + " " + std::to_string(r->result);
        return bad();
    case Kind::PacketOut:
        if (auto r = decodePacketOut(payload)) {
            // The command is read from header bytes 8 and 9, low byte first: 2C 01 gives 300. A
            // header too short to hold them shows as -1.
            const int command = r->header.size() >= 10 ? static_cast<int>(r->header[8] | r->header[9] << 8) : -1;
            // Narrowing to 16 bits brings the sign back, so FE FF prints as -2 and not 65534.
            return out + " " + std::to_string(static_cast<std::int16_t>(command)) + " (" +
                   std::to_string(r->bodyLength) + " bytes" + (r->redacted ? ", secret fields hashed)" : ")");
        }
        return bad();
    case Kind::Connect:
        if (auto r = decodeConnect(payload))
            return out + " " + r->host + ":" + std::to_string(r->port) + " " +
                   (r->result == 1 ? "connected" : r->result == 0 ? "refused" : "no answer");
        return bad();
    case Kind::Touch:
        if (auto r = decodeTouch(payload)) {
            // Indexed by the phase, so the order must follow TouchPhase. The same goes for the
            // ops, events and kinds tables below.
            static const char* phases[] = {"began", "moved", "ended", "cancelled"};
            std::snprintf(buf, sizeof buf, " %s %d at %.2f,%.2f", phases[static_cast<int>(r->phase)], r->id,
                          static_cast<double>(r->x), static_cast<double>(r->y));
            return out + buf;
        }
        return bad();
    case Kind::Key:
        if (auto r = decodeKey(payload))
            return out + (r->key == KeyCode::Back ? " back" : " menu");
        return bad();
    case Kind::Text:
        if (auto r = decodeText(payload)) {
            static const char* ops[] = {"insert", "delete", "return", "compose"};
            out += std::string(" ") + ops[static_cast<int>(r->op)];
            if (r->masked)
                return out + " (masked, " + std::to_string(r->length) + " characters)";
            // Operations without text end after their name, with no empty quotes.
            return r->text.empty() ? out : out + " \"" + r->text + "\"";
        }
        return bad();
    case Kind::Lifecycle:
        if (auto r = decodeLifecycle(payload)) {
            static const char* events[] = {"surface-start", "background", "foreground", "restart"};
            out += std::string(" ") + events[static_cast<int>(r->event)];
            if (r->event == LifecycleEvent::SurfaceStart)
                out += " " + std::to_string(r->width) + " x " + std::to_string(r->height);
            return out;
        }
        return bad();
    case Kind::Http:
        if (auto r = decodeHttp(payload))
            return out + " " + std::to_string(r->status) + " " + r->url + " (" + std::to_string(r->body.size()) +
                   " bytes" + (r->error.empty() ? ")" : ", " + r->error + ")");
        return bad();
    case Kind::Value:
        if (auto r = decodeValue(payload)) {
            static const char* kinds[] = {"battle-seed", "device-identifier", "device-udid", "device-model",
                                          "device-push-key"};
            out += std::string(" ") + kinds[static_cast<int>(r->kind)];
            // Tested before the value is printed, so that an absent number is not shown as if it
            // were a real one.
            if (!r->present)
                return out + " (no answer)";
            // These two kinds carry their value in number; the other three carry it in text. A new
            // kind needs a choice here as well as a name in the table.
            if (r->kind == ValueKind::BattleSeed || r->kind == ValueKind::DeviceIdentifier)
                return out + " " + std::to_string(r->number);
            return out + " \"" + r->text + "\"";
        }
        return bad();
    case Kind::Checksum:
        if (auto r = decodeChecksum(payload)) {
            // Padding to 16 digits keeps leading zeros, so hashes line up from one line to the
            // next. The casts match the %llx format on platforms where the 64-bit type is a plain
            // unsigned long.
            std::snprintf(buf, sizeof buf, " screen %016llx state %016llx at %.3f s",
                          static_cast<unsigned long long>(r->screen), static_cast<unsigned long long>(r->state),
                          r->time);
            return out + buf;
        }
        return bad();
    case Kind::Note:
        if (auto r = decodeNote(payload))
            return out + " " + r->text;
        return bad();
    }
    // Reached only when no case matched. kindName() has said just "unknown" by then, so the number
    // is added to tell such kinds apart.
    return out + " (kind " + std::to_string(kind) + ", " + std::to_string(payload.size()) + " bytes)";
}

} // namespace rec
