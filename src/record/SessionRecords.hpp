#pragma once
// The records of a session file and their payloads (docs/session-format.md has the byte layouts).
// Every kind has a struct, an encoder and a checked decoder; a payload that does not decode
// exactly (short, or with bytes left over) answers nullopt.
//
// What enters the game from outside is recorded where it enters, stamped with the frame:
//   Frame       one frame step and its length (real-time runs step unevenly)
//   PacketIn    a packet handed to the library, whole, as it arrived
//   Disconnect  the connection was lost
//   Connect     the result of a connection attempt (the game asks; the outside answers)
//   Touch       a finger down, moved, up or cancelled, in design points
//   Key         the back key (or the menu key)
//   Text        typed into the focused box; a masked box's text is replaced by its length
//   Lifecycle   the drawing surface started, the app went to the background or came back
//   Http        an HTTP answer (the notice board's pictures) with its status
//   Value       a reading the game drew on: a battle's seed, a device value of the Java side
//   Settings    (header, not a record) the settings store at the start
// What the game sends and shows, to check a replay against:
//   PacketOut   a packet sent; one that carries a password keeps only its length and a hash of
//               the rest (the header and the body with the password field left out)
//   Checksum    once a second of game time: a hash of the screen tree and of the session state
//   Note        why the file was written (a crash signal, an error in the game loop)

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rec {

enum class Kind : std::uint8_t {
    Frame = 1,
    PacketIn = 2,
    Disconnect = 3,
    PacketOut = 4,
    Connect = 5,
    Touch = 6,
    Key = 7,
    Text = 8,
    Lifecycle = 9,
    Http = 10,
    Value = 11,
    Checksum = 12,
    Note = 13,
};
const char* kindName(Kind kind);   // "frame", "packet-in", ...; "unknown" for others

struct FrameRec {
    double dt = 0;
};

struct PacketInRec {
    std::int32_t command = 0;
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> body;
};

struct DisconnectRec {
    std::int32_t result = 0;
};

struct PacketOutRec {
    std::vector<std::uint8_t> header;   // always kept whole (no secret in it)
    bool redacted = false;
    std::vector<std::uint8_t> body;     // when not redacted
    std::uint32_t bodyLength = 0;       // the body's length (also when redacted)
    std::uint64_t bodyHash = 0;         // when redacted: the body with its secret fields zeroed
};

struct ConnectRec {
    // 0 refused, 1 connected, 2 the Java side had no answer (a missing method).
    std::uint8_t result = 0;
    std::string host;
    std::int32_t port = 0;
};

enum class TouchPhase : std::uint8_t { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };
struct TouchRec {
    TouchPhase phase = TouchPhase::Began;
    std::int32_t id = 0;
    float x = 0;
    float y = 0;
};

enum class KeyCode : std::uint8_t { Back = 0, Menu = 1 };
struct KeyRec {
    KeyCode key = KeyCode::Back;
};

enum class TextOp : std::uint8_t { Insert = 0, DeleteBackward = 1, Return = 2, Compose = 3 };
struct TextRec {
    TextOp op = TextOp::Insert;
    bool masked = false;          // the box hides its text: `text` is empty, `length` counts it
    std::string text;
    std::uint32_t length = 0;     // characters of a masked insertion
};

enum class LifecycleEvent : std::uint8_t { SurfaceStart = 0, Background = 1, Foreground = 2, Restart = 3 };
struct LifecycleRec {
    LifecycleEvent event = LifecycleEvent::SurfaceStart;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct HttpRec {
    std::string url;
    std::string tag;
    std::int32_t status = 0;
    std::string error;
    std::vector<std::uint8_t> body;
};

enum class ValueKind : std::uint8_t {
    BattleSeed = 0,
    DeviceIdentifier = 1,
    DeviceUdid = 2,
    DeviceModel = 3,
    DevicePushKey = 4,
};
struct ValueRec {
    ValueKind kind = ValueKind::BattleSeed;
    bool present = true;        // false: the Java side had no answer
    std::int64_t number = 0;    // seeds, the identifier
    std::string text;           // the device texts
};

struct ChecksumRec {
    std::uint64_t screen = 0;
    std::uint64_t state = 0;
    double time = 0;
};

struct NoteRec {
    std::string text;
};

std::vector<std::uint8_t> encode(const FrameRec& r);
std::vector<std::uint8_t> encode(const PacketInRec& r);
std::vector<std::uint8_t> encode(const DisconnectRec& r);
std::vector<std::uint8_t> encode(const PacketOutRec& r);
std::vector<std::uint8_t> encode(const ConnectRec& r);
std::vector<std::uint8_t> encode(const TouchRec& r);
std::vector<std::uint8_t> encode(const KeyRec& r);
std::vector<std::uint8_t> encode(const TextRec& r);
std::vector<std::uint8_t> encode(const LifecycleRec& r);
std::vector<std::uint8_t> encode(const HttpRec& r);
std::vector<std::uint8_t> encode(const ValueRec& r);
std::vector<std::uint8_t> encode(const ChecksumRec& r);
std::vector<std::uint8_t> encode(const NoteRec& r);

std::optional<FrameRec> decodeFrame(std::span<const std::uint8_t> p);
std::optional<PacketInRec> decodePacketIn(std::span<const std::uint8_t> p);
std::optional<DisconnectRec> decodeDisconnect(std::span<const std::uint8_t> p);
std::optional<PacketOutRec> decodePacketOut(std::span<const std::uint8_t> p);
std::optional<ConnectRec> decodeConnect(std::span<const std::uint8_t> p);
std::optional<TouchRec> decodeTouch(std::span<const std::uint8_t> p);
std::optional<KeyRec> decodeKey(std::span<const std::uint8_t> p);
std::optional<TextRec> decodeText(std::span<const std::uint8_t> p);
std::optional<LifecycleRec> decodeLifecycle(std::span<const std::uint8_t> p);
std::optional<HttpRec> decodeHttp(std::span<const std::uint8_t> p);
std::optional<ValueRec> decodeValue(std::span<const std::uint8_t> p);
std::optional<ChecksumRec> decodeChecksum(std::span<const std::uint8_t> p);
std::optional<NoteRec> decodeNote(std::span<const std::uint8_t> p);

// One line for a record, for listings and error messages ("frame 120 packet-in 11 (4 200 bytes)").
// An undecodable payload says so.
std::string describe(std::uint8_t kind, std::uint32_t frame, std::span<const std::uint8_t> payload);

// Lowercase hex, bytes separated by blanks, at most `limit` bytes (then "...").
std::string hex(std::span<const std::uint8_t> bytes, std::size_t limit = 4096);

} // namespace rec
