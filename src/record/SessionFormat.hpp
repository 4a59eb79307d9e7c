#pragma once
// The session file: what the flight recorder writes and the replay reads (docs/session-format.md).
//
//   file    = header, record blocks, one end block
//   header  = magic, format version, flags, build id, content hash, key table hash, first frame,
//             settings snapshot, facts; CRC-32 over all of it
//   block   = 24-byte block header (codec, kind, sizes, record count, CRC-32), then its bytes,
//             zstd-compressed when that saves room
//   record  = kind, flags, frame, payload length, payload (SessionRecords.hpp says what each holds)
//
// Writing: encodeHeader(), then sealBlock() for each run of encoded records, then endBlock().
// Reading: readSession() checks everything before it answers: every length against what is
// left, every checksum, the version, decompressed sizes, the record framing inside each block,
// and that the file ends with its end block. A file that fails answers the reason and the byte
// offset, never a partial session.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace rec {

inline constexpr std::uint8_t kMagic[8] = {'N', 'V', 'S', 'E', 'S', 'S', 0x0D, 0x0A};
inline constexpr std::uint8_t kBlockMagic[4] = {'N', 'V', 'B', 'K'};
inline constexpr std::uint16_t kFormatVersion = 1;
inline constexpr std::size_t kHeaderFixed = 16;        // magic, version, flags, body length
inline constexpr std::size_t kBlockHeaderSize = 24;
inline constexpr std::size_t kRecordHeaderSize = 10;   // kind, flags, frame, length
// Limits a reader holds a file to, whatever its fields claim: a header body, a block's stored
// and raw bytes.
inline constexpr std::size_t kMaxHeaderBody = 1u << 20;
inline constexpr std::size_t kMaxBlockBytes = 4u << 20;

// Header flags.
inline constexpr std::uint16_t kFlagStartDropped = 1;   // the ring had lost the session's beginning

enum class Codec : std::uint8_t { Stored = 0, Zstd = 1 };
enum class BlockKind : std::uint8_t { Records = 0, End = 1 };

// Record flags.
inline constexpr std::uint8_t kInFrame = 1;   // arrived during a frame step (the main queue's drain)

struct Record {
    std::uint8_t kind = 0;
    std::uint8_t flags = 0;
    std::uint32_t frame = 0;
    std::vector<std::uint8_t> payload;
};

struct Setting {
    std::string key;
    std::variant<std::int32_t, std::string> value;
    bool operator==(const Setting&) const = default;
};

struct Fact {
    std::string key;
    std::string value;
    bool operator==(const Fact&) const = default;
};

struct SessionHeader {
    std::uint16_t version = kFormatVersion;
    std::uint16_t flags = 0;
    std::string buildId;
    std::uint64_t contentHash = 0;
    std::uint64_t keyTableHash = 0;
    std::uint32_t firstFrame = 0;
    double firstTime = 0;
    std::vector<Setting> settings;
    std::vector<Fact> facts;

    const Fact* fact(const std::string& key) const;
};

struct SessionFile {
    SessionHeader header;
    std::vector<Record> records;
    std::size_t blocks = 0;   // record blocks, the end block not counted
};

struct ReadError {
    std::string message;
    std::size_t offset = 0;
};

// ---- Writing ------------------------------------------------------------------------------------

std::vector<std::uint8_t> encodeHeader(const SessionHeader& header);
// Appends one record to a block's raw bytes.
void appendRecord(std::vector<std::uint8_t>& raw, std::uint8_t kind, std::uint8_t flags, std::uint32_t frame,
                  std::span<const std::uint8_t> payload);
// A record block of `raw` (records appended by appendRecord): compressed when that makes it
// smaller, stored otherwise. `compress` false always stores (the crash path, which must not
// allocate).
std::vector<std::uint8_t> sealBlock(std::span<const std::uint8_t> raw, std::uint32_t records, bool compress = true);
// Writes a stored block into `out` (which must hold kBlockHeaderSize + raw.size() bytes) without
// allocating; answers the bytes written.
std::size_t sealStoredInto(std::span<const std::uint8_t> raw, std::uint32_t records, std::uint8_t* out);
// Only the 24-byte header of a stored block of `raw`, which then follows it unchanged.
void storedBlockHeaderInto(std::span<const std::uint8_t> raw, std::uint32_t records, std::uint8_t* out);
std::vector<std::uint8_t> endBlock(std::uint32_t blocks, std::uint64_t records, std::uint32_t lastFrame);
inline constexpr std::size_t kEndBlockSize = kBlockHeaderSize + 16;
// The end block into a fixed buffer, without allocating.
void endBlockInto(std::uint32_t blocks, std::uint64_t records, std::uint32_t lastFrame, std::uint8_t* out);

// ---- Reading ------------------------------------------------------------------------------------

struct ReadResult {
    std::optional<SessionFile> file;
    ReadError error;
    explicit operator bool() const { return file.has_value(); }
};

ReadResult readSession(std::span<const std::uint8_t> bytes);
ReadResult readSessionFile(const std::string& path);

// ---- Checksums ----------------------------------------------------------------------------------

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
// FNV-1a, 64 bits: the content, key table, screen and state hashes.
inline constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ULL;
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = kFnvBasis);
std::uint64_t fnv1a(const std::string& text, std::uint64_t hash = kFnvBasis);

} // namespace rec
