/*
 * Turns a recorded session into bytes and back, and refuses input that does not fit together. On
 * the writing side, records gathered in a raw buffer are sealed into checksummed blocks,
 * compressed or stored, between an encoded header and an end block that repeats the totals. Both
 * directions share the little-endian layout and the chained CRC, so a change to either side needs
 * its twin changed too. Reading checks sizes before it slices or allocates, and checksums before
 * it interprets fields. It keeps running totals that the end block must confirm, and fills in the
 * result's file only after everything has passed.
 */
#include "record/SessionFormat.hpp"

#include "record/Bytes.hpp"

#include <zstd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace rec {
namespace {

// Entry i is what the byte i becomes after eight shifts with the reflected CRC-32 polynomial, so
// crc32() can take a byte per lookup. For i = 128, seven shifts bring the lone bit down to 1 and
// the eighth turns it into 0xEDB88320.
constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();

// Writes the low n bytes of v, lowest first, whatever the byte order of the machine: 0x1234 with n
// = 4 gives 34 12 00 00. Higher bytes are dropped silently, and n must not pass 8, the width of v.
void putLe(std::uint8_t* out, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The fixed block header with its CRC over the header's first 20 bytes and the payload.
void blockHeaderInto(std::uint8_t* out, Codec codec, BlockKind kind, std::span<const std::uint8_t> stored,
                     std::uint32_t rawLength, std::uint32_t records)
{
    std::copy(std::begin(kBlockMagic), std::end(kBlockMagic), out);
    out[4] = static_cast<std::uint8_t>(codec);
    out[5] = static_cast<std::uint8_t>(kind);
    // Two spare bytes, written as zero. The reader skips their value, but the CRC covers them.
    out[6] = out[7] = 0;
    putLe(out + 8, stored.size(), 4);
    putLe(out + 12, rawLength, 4);
    putLe(out + 16, records, 4);
    // Bytes 0 to 19 must be final by now. The inner call's result seeds the outer one, which gives
    // the same CRC as one pass over header and payload laid end to end, though they may sit in
    // different buffers.
    const std::uint32_t crc = crc32(stored, crc32({out, 20}));
    putLe(out + 20, crc, 4);
}

ReadError errorAt(std::size_t offset, std::string message)
{
    return {std::move(message), offset};
}

// Reads what encodeHeader() wrote: a count, then type byte, key and value for each entry. On
// false, out may hold the entries read so far, so the caller has to drop it.
bool readSettings(ByteReader& r, std::vector<Setting>& out)
{
    const std::uint32_t n = r.u32();
    // Each entry takes at least 3 bytes: a count beyond what is left is a lie.
    if (n > r.left() / 3)
        return false;
    // The count is bounded by now, so a damaged one cannot ask for a huge allocation: with 300
    // bytes left, at most 100 entries are reserved.
    out.reserve(n);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
        const std::uint8_t type = r.u8();
        Setting s;
        s.key = r.str16();
        if (type == 1)
            s.value = r.i32();
        else if (type == 2)
            s.value = r.str32();
        else
            return false;
        out.push_back(std::move(s));
    }
    return r.ok();
}

bool readFacts(ByteReader& r, std::vector<Fact>& out)
{
    const std::uint32_t n = r.u32();
    // An entry is at least the two 16-bit lengths of an empty key and an empty value. Dividing
    // what is left, rather than multiplying n, avoids an overflow.
    if (n > r.left() / 4)
        return false;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
        Fact f;
        f.key = r.str16();
        f.value = r.str16();
        out.push_back(std::move(f));
    }
    return r.ok();
}

// The records of one block's raw bytes; false when their framing does not add up exactly.
bool splitRecords(std::span<const std::uint8_t> raw, std::uint32_t count, std::vector<Record>& out)
{
    ByteReader r(raw);
    for (std::uint32_t i = 0; i < count; ++i) {
        Record rec;
        rec.kind = r.u8();
        rec.flags = r.u8();
        rec.frame = r.u32();
        // The inner read takes the length first, then the outer one takes that many bytes.
        auto payload = r.bytes(r.u32());
        if (!r.ok())
            return false;
        // The payload is copied because raw may be a decompression buffer that the next block
        // overwrites.
        rec.payload.assign(payload.begin(), payload.end());
        out.push_back(std::move(rec));
    }
    // Bytes left over after the last record are as wrong as missing ones. Records already appended
    // to out stay there on failure; readSession() then discards the whole file.
    return r.atEnd();
}

} // namespace

// Looks through the facts in order, so the first of several equal keys wins. The pointer goes into
// the facts vector and is good only until that changes; nullptr means there is no such key.
const Fact* SessionHeader::fact(const std::string& key) const
{
    for (const Fact& f : facts)
        if (f.key == key)
            return &f;
    return nullptr;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc)
{
    // Inverting on entry undoes the inversion on return, which lets a finished CRC be passed back
    // in to continue it: crc32(b, crc32(a)) equals the CRC of a followed by b. Empty input returns
    // crc unchanged.
    crc = ~crc;
    for (std::uint8_t b : bytes)
        crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Xor comes before the multiplication, which is what makes this FNV-1a rather than FNV-1. The
// product wraps at 64 bits by design, and passing an earlier result as hash continues it over more
// bytes.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash)
{
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t fnv1a(const std::string& text, std::uint64_t hash)
{
    // Goes by size, so zero bytes inside the text count and no terminator is hashed.
    return fnv1a({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, hash);
}

// ---- Writing ------------------------------------------------------------------------------------

std::vector<std::uint8_t> encodeHeader(const SessionHeader& header)
{
    // The body is built on its own first, because its length stands in front of it in the file.
    std::vector<std::uint8_t> body;
    ByteWriter b(body);
    b.str16(header.buildId);
    b.u64(header.contentHash);
    b.u64(header.keyTableHash);
    b.u32(header.firstFrame);
    b.f64(header.firstTime);
    b.u32(static_cast<std::uint32_t>(header.settings.size()));
    for (const Setting& s : header.settings) {
        // The type byte tells readSettings() which value follows the key: 1 for an integer, 2 for
        // a string. Both sides must agree on these numbers.
        if (const auto* i = std::get_if<std::int32_t>(&s.value)) {
            b.u8(1);
            b.str16(s.key);
            b.i32(*i);
        } else {
            b.u8(2);
            b.str16(s.key);
            b.str32(std::get<std::string>(s.value));
        }
    }
    b.u32(static_cast<std::uint32_t>(header.facts.size()));
    for (const Fact& f : header.facts) {
        b.str16(f.key);
        b.str16(f.value);
    }

    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    ByteWriter w(out);
    w.u16(header.version);
    w.u16(header.flags);
    w.u32(static_cast<std::uint32_t>(body.size()));
    w.bytes(body);
    // The argument is computed before its four bytes are appended, so the CRC covers everything
    // from the magic to the end of the body but not itself.
    w.u32(crc32(out));
    return out;
}

// Adds the 10-byte frame and the payload, so a 5-byte payload grows raw by 15. The number of
// records is not kept in raw; the caller counts them and passes the count when sealing.
void appendRecord(std::vector<std::uint8_t>& raw, std::uint8_t kind, std::uint8_t flags, std::uint32_t frame,
                  std::span<const std::uint8_t> payload)
{
    ByteWriter w(raw);
    w.u8(kind);
    w.u8(flags);
    w.u32(frame);
    w.blob32(payload);
}

// Here raw is only read for its size and CRC. It has to reach the file exactly as it was at this
// call, or the checksum will not match.
void storedBlockHeaderInto(std::span<const std::uint8_t> raw, std::uint32_t records, std::uint8_t* out)
{
    blockHeaderInto(out, Codec::Stored, BlockKind::Records, raw, static_cast<std::uint32_t>(raw.size()), records);
}

std::size_t sealStoredInto(std::span<const std::uint8_t> raw, std::uint32_t records, std::uint8_t* out)
{
    // The payload goes in first, as the CRC is then taken over the copy in out. The destination
    // must not begin inside raw.
    std::copy(raw.begin(), raw.end(), out + kBlockHeaderSize);
    blockHeaderInto(out, Codec::Stored, BlockKind::Records, {out + kBlockHeaderSize, raw.size()},
                    static_cast<std::uint32_t>(raw.size()), records);
    return kBlockHeaderSize + raw.size();
}

std::vector<std::uint8_t> sealBlock(std::span<const std::uint8_t> raw, std::uint32_t records, bool compress)
{
    if (compress) {
        // ZSTD_compressBound() gives the worst-case size, so the output cannot run short of room
        // even when the data does not shrink.
        std::vector<std::uint8_t> out(kBlockHeaderSize + ZSTD_compressBound(raw.size()));
        // Level 3: most of the gain of the higher levels (packets repeat their layouts) at a
        // fraction of their time, which the frame pays.
        const std::size_t n = ZSTD_compress(out.data() + kBlockHeaderSize, out.size() - kBlockHeaderSize, raw.data(),
                                            raw.size(), 3);
        // A compression error or a result that saves nothing falls through to the stored form.
        // With 1000 raw bytes, 400 compressed ones make a block of 424, while 1000 or more end as
        // a stored block of 1024.
        if (!ZSTD_isError(n) && n < raw.size()) {
            out.resize(kBlockHeaderSize + n);
            blockHeaderInto(out.data(), Codec::Zstd, BlockKind::Records, {out.data() + kBlockHeaderSize, n},
                            static_cast<std::uint32_t>(raw.size()), records);
            return out;
        }
    }
    std::vector<std::uint8_t> out(kBlockHeaderSize + raw.size());
    sealStoredInto(raw, records, out.data());
    return out;
}

// Fills kEndBlockSize bytes: block count at payload offset 0, record total at 4, last frame at 12.
// The payload precedes the header because the header's CRC covers it. The totals must match what
// readSession() counts, and a session without records has to give the header's firstFrame as
// lastFrame.
void endBlockInto(std::uint32_t blocks, std::uint64_t records, std::uint32_t lastFrame, std::uint8_t* out)
{
    std::uint8_t* p = out + kBlockHeaderSize;
    putLe(p, blocks, 4);
    putLe(p + 4, records, 8);
    putLe(p + 12, lastFrame, 4);
    blockHeaderInto(out, Codec::Stored, BlockKind::End, {p, 16}, 16, 0);
}

std::vector<std::uint8_t> endBlock(std::uint32_t blocks, std::uint64_t records, std::uint32_t lastFrame)
{
    std::vector<std::uint8_t> out(kEndBlockSize);
    endBlockInto(blocks, records, lastFrame, out.data());
    return out;
}

// ---- Reading ------------------------------------------------------------------------------------

ReadResult readSession(std::span<const std::uint8_t> bytes)
{
    ReadResult result;
    // Moves result out with only its error set. Since result.file is assigned at the very end, a
    // failure carries no session.
    auto failAt = [&](std::size_t offset, std::string message) {
        result.error = errorAt(offset, std::move(message));
        return std::move(result);
    };

    // Input shorter than the magic is called truncated if it matches as far as it goes, which
    // includes an empty file. The size test comes first in both conditions and keeps the
    // comparisons inside the shorter range.
    if (bytes.size() < sizeof kMagic || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()))
        return failAt(0, bytes.size() < sizeof kMagic && std::equal(bytes.begin(), bytes.end(), std::begin(kMagic))
                             ? "truncated: the file ends inside its header"
                             : "not a session file (no session file marker at its start)");
    ByteReader r(bytes);
    r.bytes(sizeof kMagic);
    SessionFile file;
    file.header.version = r.u16();
    file.header.flags = r.u16();
    const std::uint32_t bodyLength = r.u32();
    if (!r.ok())
        return failAt(r.offset(), "truncated: the file ends inside its header");
    // The version decides how the rest reads, so it is judged before anything else: a newer
    // file's header may already be laid out differently.
    if (file.header.version > kFormatVersion)
        return failAt(8, "the file is of format version " + std::to_string(file.header.version) +
                             "; this build reads versions up to " + std::to_string(kFormatVersion) +
                             " (open it with a newer build)");
    if (file.header.version == 0)
        return failAt(8, "format version 0 does not exist: the header is damaged");
    // Besides capping the size, this keeps the 32-bit sum bodyLength + 4 below from wrapping:
    // 0xFFFFFFFE would otherwise become 2 and pass.
    if (bodyLength > kMaxHeaderBody)
        return failAt(12, "the header claims " + std::to_string(bodyLength) + " bytes; at most " +
                              std::to_string(kMaxHeaderBody) + " are allowed: the header is damaged");
    if (bodyLength + 4 > r.left())
        return failAt(r.offset(), "truncated: the file ends inside its header");
    // Where the header's CRC starts. With a body of 100 bytes it takes offsets 116 to 119, and the
    // first block begins at 120.
    const std::size_t headerEnd = kHeaderFixed + bodyLength;
    const std::uint32_t stated = static_cast<std::uint32_t>(bytes[headerEnd]) |
                                 static_cast<std::uint32_t>(bytes[headerEnd + 1]) << 8 |
                                 static_cast<std::uint32_t>(bytes[headerEnd + 2]) << 16 |
                                 static_cast<std::uint32_t>(bytes[headerEnd + 3]) << 24;
    if (crc32(bytes.first(headerEnd)) != stated)
        return failAt(0, "the header's checksum does not match: the header is damaged");

    // A reader confined to the body, so that a wrong string length cannot run on into the checksum
    // or the blocks.
    ByteReader h(bytes.subspan(kHeaderFixed, bodyLength));
    SessionHeader& hd = file.header;
    hd.buildId = h.str16();
    hd.contentHash = h.u64();
    hd.keyTableHash = h.u64();
    hd.firstFrame = h.u32();
    hd.firstTime = h.f64();
    // The calls run left to right and must keep the written order, settings before facts. Offsets
    // in h count from the start of the body, hence the added kHeaderFixed in the error.
    if (!h.ok() || !readSettings(h, hd.settings) || !readFacts(h, hd.facts) || !h.atEnd())
        return failAt(kHeaderFixed + h.offset(), "the header's fields do not add up to its length");

    std::size_t pos = headerEnd + 4;
    std::vector<std::uint8_t> raw;
    std::uint64_t recordCount = 0;
    // Starting from the header's first frame also holds the very first record to the order check
    // below.
    std::uint32_t lastFrame = hd.firstFrame;
    while (true) {
        const std::size_t blockNo = file.blocks + 1;
        const std::string which = "block " + std::to_string(blockNo);
        // Only an end block leaves the loop successfully, so running out of bytes exactly between
        // two blocks is still an error.
        if (pos == bytes.size())
            return failAt(pos, "truncated: the file ends after " + std::to_string(file.blocks) +
                                   " blocks without its end block (cut short, or still being written)");
        // pos never passes bytes.size(), so the subtraction cannot wrap; this test in turn covers
        // the one for storedLength below.
        if (bytes.size() - pos < kBlockHeaderSize)
            return failAt(pos, "truncated: the file ends inside the header of " + which);
        const std::uint8_t* b = bytes.data() + pos;
        if (!std::equal(std::begin(kBlockMagic), std::end(kBlockMagic), b))
            return failAt(pos, which + " has no block marker: the file is damaged");
        ByteReader bh(bytes.subspan(pos + 4, kBlockHeaderSize - 4));
        const auto codec = static_cast<Codec>(bh.u8());
        const auto kind = static_cast<BlockKind>(bh.u8());
        bh.u16();
        const std::uint32_t storedLength = bh.u32();
        const std::uint32_t rawLength = bh.u32();
        const std::uint32_t records = bh.u32();
        const std::uint32_t crc = bh.u32();
        if (storedLength > kMaxBlockBytes || rawLength > kMaxBlockBytes)
            return failAt(pos, which + " claims more than " + std::to_string(kMaxBlockBytes) +
                                   " bytes: the file is damaged");
        if (storedLength > bytes.size() - pos - kBlockHeaderSize)
            return failAt(pos, "truncated: the file ends inside " + which);
        const auto stored = bytes.subspan(pos + kBlockHeaderSize, storedLength);
        // Has to mirror blockHeaderInto(): the first 20 header bytes, then the payload as stored,
        // before any decompression.
        if (crc32(stored, crc32(bytes.subspan(pos, 20))) != crc)
            return failAt(pos, which + "'s checksum does not match: the file is damaged");
        // Past the checksum a wrong field is no accident of storage but a writer's fault or a
        // forgery; it is still refused, never trusted.
        if (kind == BlockKind::End) {
            if (codec != Codec::Stored || storedLength != 16)
                return failAt(pos, "the end block is malformed");
            ByteReader e(stored);
            const std::uint32_t blocks = e.u32();
            const std::uint64_t total = e.u64();
            const std::uint32_t frame = e.u32();
            // A block lost whole from the middle leaves each remaining checksum intact. These
            // totals are what reveals it.
            if (blocks != file.blocks || total != recordCount || frame != lastFrame)
                return failAt(pos, "the end block counts " + std::to_string(blocks) + " blocks and " +
                                       std::to_string(total) + " records, the file holds " +
                                       std::to_string(file.blocks) + " and " + std::to_string(recordCount));
            pos += kBlockHeaderSize + storedLength;
            if (pos != bytes.size())
                return failAt(pos, std::to_string(bytes.size() - pos) + " bytes follow the end block");
            break;
        }
        if (kind != BlockKind::Records)
            return failAt(pos + 5, which + " is of an unknown kind");
        // Every record takes its 10-byte frame: a count beyond what the bytes hold is a lie.
        if (records > rawLength / kRecordHeaderSize)
            return failAt(pos, which + " claims more records than its bytes hold");
        std::span<const std::uint8_t> body;
        if (codec == Codec::Stored) {
            if (storedLength != rawLength)
                return failAt(pos, which + " is stored but its two lengths differ");
            body = stored;
        } else if (codec == Codec::Zstd) {
            // rawLength was capped above, which bounds this buffer. It is also the capacity given
            // to zstd, so data that expands further is an error, and data that expands to less
            // fails the comparison with n.
            raw.resize(rawLength);
            const std::size_t n = ZSTD_decompress(raw.data(), raw.size(), stored.data(), stored.size());
            if (ZSTD_isError(n) || n != rawLength)
                return failAt(pos, which + " does not decompress to its stated size");
            body = raw;
        } else {
            return failAt(pos + 4, which + " uses an unknown compression");
        }
        // Marks where this block's records start, so that only the new ones are checked for order.
        const std::size_t before = file.records.size();
        if (!splitRecords(body, records, file.records))
            return failAt(pos, which + "'s records do not add up to its length");
        // Several records may share a frame, so equal numbers pass: after frame 120, another 120
        // is accepted and 119 is refused. lastFrame carries over from block to block.
        for (std::size_t i = before; i < file.records.size(); ++i) {
            if (file.records[i].frame < lastFrame)
                return failAt(pos, which + " goes back in time (frame " + std::to_string(file.records[i].frame) +
                                       " after " + std::to_string(lastFrame) + ")");
            lastFrame = file.records[i].frame;
        }
        recordCount += records;
        ++file.blocks;
        pos += kBlockHeaderSize + storedLength;
    }
    result.file = std::move(file);
    return result;
}

ReadResult readSessionFile(const std::string& path)
{
    // Binary mode matters: newline translation on some platforms would alter the bytes, starting
    // with the 0D 0A in the magic.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReadResult r;
        r.error = errorAt(0, "cannot open " + path);
        return r;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. The whole file is held in memory, but the result owns copies of its data and
    // outlives bytes.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readSession(bytes);
}

} // namespace rec
