// The session file: what is written reads back whole, and every way a file can be broken
// (cut, a flipped byte, a newer version, not a session file) is refused with its reason.

#include "record/SessionFormat.hpp"
#include "record/SessionRecords.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The values are fixed because WhatIsWrittenReadsBackWhole compares several of them with what the
// reader returns. The settings mix an integer with strings, so both value types go through the
// encoder. firstFrame is 3 to agree with the first record sampleFile writes.
rec::SessionHeader sampleHeader()
{
    rec::SessionHeader h;
    h.buildId = "novaren test";
    h.contentHash = 0x1122334455667788ULL;
    h.keyTableHash = 42;
    h.firstFrame = 3;
    h.firstTime = 0.05;
    h.settings = {{"music", std::int32_t{0}}, {"id", std::string("u1234567")}, {"pass", std::string("********")}};
    h.facts = {{"text-metrics", "fixed"}};
    return h;
}

// The file's bytes together with what went into them, so a test can damage or cut the bytes at a
// known place and compare the rest record by record. Block k runs from blockStarts[k] up to
// blockStarts[k + 1].
struct Built {
    Bytes bytes;
    std::vector<std::size_t> blockStarts;   // offsets of every block, the end block last
    std::vector<rec::Record> records;
};

// Three record blocks: two of repetitive frames (they compress), one packet of noise (it is
// stored), then the end block.
Built sampleFile()
{
    Built b;
    b.bytes = rec::encodeHeader(sampleHeader());
    // A fixed seed gives the same noise on each run, so block offsets and any failure are
    // repeatable.
    std::mt19937 noise(7);
    std::uint32_t frame = 3;
    for (int block = 0; block < 3; ++block) {
        Bytes raw;
        std::uint32_t count = 0;
        const int records = block == 2 ? 1 : 40;
        // The frame number runs on from block to block: frames 3 to 42, then 43 to 82, then 83 for
        // the packet. Starting over in a block would make frames go back, which the reader
        // refuses.
        for (int i = 0; i < records; ++i, ++frame) {
            rec::Record r;
            r.frame = frame;
            if (block == 2) {
                r.kind = static_cast<std::uint8_t>(rec::Kind::PacketIn);
                rec::PacketInRec p{11, Bytes(16, 1), {}};
                for (int k = 0; k < 4000; ++k)
                    p.body.push_back(static_cast<std::uint8_t>(noise()));
                r.payload = rec::encode(p);
            } else {
                r.kind = static_cast<std::uint8_t>(rec::Kind::Frame);
                r.payload = rec::encode(rec::FrameRec{1.0 / 60.0});
            }
            r.flags = rec::kInFrame;
            rec::appendRecord(raw, r.kind, r.flags, r.frame, r.payload);
            b.records.push_back(r);
            ++count;
        }
        // The offset is taken before the block is appended, so it points at the block's first
        // byte.
        b.blockStarts.push_back(b.bytes.size());
        const Bytes sealed = rec::sealBlock(raw, count);
        b.bytes.insert(b.bytes.end(), sealed.begin(), sealed.end());
    }
    b.blockStarts.push_back(b.bytes.size());
    // The end block repeats the totals: 3 blocks, 81 records (40 + 40 + 1) and last frame 83. The
    // loop leaves frame one past the last record, at 84, hence the minus one.
    const Bytes end = rec::endBlock(3, b.records.size(), frame - 1);
    b.bytes.insert(b.bytes.end(), end.begin(), end.end());
    return b;
}

TEST(SessionFile, WhatIsWrittenReadsBackWhole)
{
    const Built b = sampleFile();
    const rec::ReadResult r = rec::readSession(b.bytes);
    ASSERT_TRUE(r) << r.error.message;
    EXPECT_EQ(r.file->blocks, 3u);
    EXPECT_EQ(r.file->header.settings, sampleHeader().settings);
    EXPECT_EQ(r.file->header.facts, sampleHeader().facts);
    EXPECT_EQ(r.file->header.buildId, "novaren test");
    EXPECT_EQ(r.file->header.contentHash, 0x1122334455667788ULL);
    EXPECT_EQ(r.file->header.firstFrame, 3u);
    ASSERT_EQ(r.file->records.size(), b.records.size());
    for (std::size_t i = 0; i < b.records.size(); ++i) {
        EXPECT_EQ(r.file->records[i].kind, b.records[i].kind) << i;
        EXPECT_EQ(r.file->records[i].frame, b.records[i].frame) << i;
        EXPECT_EQ(r.file->records[i].payload, b.records[i].payload) << i;
    }
    // The frames compress, the noise does not: both codecs were used.
    EXPECT_EQ(b.bytes[b.blockStarts[0] + 4], static_cast<std::uint8_t>(rec::Codec::Zstd));
    // The codec is the byte at offset 4 of a block. Random bytes do not shrink, so the third block
    // has to fall back to storing them as they are.
    EXPECT_EQ(b.bytes[b.blockStarts[2] + 4], static_cast<std::uint8_t>(rec::Codec::Stored));
}

// The cut at the start of the end block matters most: all three record blocks are whole there, and
// only the absent end block shows that the file is incomplete.
TEST(SessionFile, ACutFileIsTruncatedWhereverItIsCut)
{
    const Built b = sampleFile();
    std::vector<std::size_t> cuts = b.blockStarts;   // at every block boundary
    std::mt19937 rng(11);
    // The remainder is at most size - 1, so no cut leaves the file whole.
    for (int i = 0; i < 200; ++i)
        cuts.push_back(rng() % b.bytes.size());
    for (std::size_t i = 0; i < 8; ++i)
        cuts.push_back(i);   // inside the marker
    for (std::size_t cut : cuts) {
        const rec::ReadResult r = rec::readSession(std::span(b.bytes).first(cut));
        ASSERT_FALSE(r) << "cut at " << cut;
        EXPECT_NE(r.error.message.find("truncated"), std::string::npos) << "cut at " << cut << ": " << r.error.message;
        // The reported offset must lie within the bytes the reader was given.
        EXPECT_LE(r.error.offset, cut);
    }
}

TEST(SessionFile, AFlippedByteIsFoundInTheBlockItHit)
{
    const Built b = sampleFile();
    std::vector<std::size_t> starts = b.blockStarts;
    // The bound leaves out the last start, the end block's, so starts[k + 1] exists for each k.
    // The end block gets its own check below.
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        // The block's own header and a byte in the middle of its payload.
        for (std::size_t at : {starts[k] + 6, starts[k] + 20, (starts[k] + starts[k + 1]) / 2, starts[k + 1] - 1}) {
            // A fresh copy for each position keeps it to one fault at a time, so the block named
            // in the message can only be the one hit.
            Bytes damaged = b.bytes;
            damaged[at] ^= 0x40;
            const rec::ReadResult r = rec::readSession(damaged);
            ASSERT_FALSE(r) << "byte " << at;
            EXPECT_NE(r.error.message.find("block " + std::to_string(k + 1)), std::string::npos)
                << "byte " << at << ": " << r.error.message;
            // Messages count blocks from 1, but the offset is where the damaged block starts, not
            // the damaged byte itself.
            EXPECT_EQ(r.error.offset, starts[k]);
        }
    }
    // The header: its checksum catches a changed setting.
    Bytes damaged = b.bytes;
    damaged[30] ^= 1;
    const rec::ReadResult r = rec::readSession(damaged);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.message.find("header"), std::string::npos) << r.error.message;
    // The end block too.
    damaged = b.bytes;
    damaged[b.bytes.size() - 3] ^= 1;
    EXPECT_FALSE(rec::readSession(damaged));
}

TEST(SessionFile, ANewerVersionOrAnotherFileIsRefusedByName)
{
    rec::SessionHeader newer = sampleHeader();
    // Only a header is encoded, with no blocks after it. The reader has to judge the version
    // before it looks for blocks, or the complaint would be about a truncated file. The expected
    // text spells out 2 and 1, so raising kFormatVersion means changing it too.
    newer.version = rec::kFormatVersion + 1;
    Bytes bytes = rec::encodeHeader(newer);
    const rec::ReadResult r = rec::readSession(bytes);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.message.find("format version 2; this build reads versions up to 1"), std::string::npos)
        << r.error.message;

    const std::string png = "\x89PNG\r\n\x1a\n and more";
    const rec::ReadResult other = rec::readSession({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
    ASSERT_FALSE(other);
    EXPECT_NE(other.error.message.find("not a session file"), std::string::npos);
}

TEST(SessionFile, FramingThatDoesNotAddUpIsRefusedPastTheChecksum)
{
    // A writer's fault: a block whose record count claims one record more than it holds, or
    // whose frames go back. The checksums are right; the contents are still refused.
    const Bytes header = rec::encodeHeader(sampleHeader());
    // The same count goes into the block and the end block, so the two agree with each other and
    // only the records inside can contradict them.
    auto fileOf = [&](const Bytes& raw, std::uint32_t count) {
        Bytes out = header;
        const Bytes block = rec::sealBlock(raw, count, false);
        out.insert(out.end(), block.begin(), block.end());
        const Bytes end = rec::endBlock(1, count, 9);
        out.insert(out.end(), end.begin(), end.end());
        return out;
    };
    Bytes raw;
    rec::appendRecord(raw, 1, 0, 9, rec::encode(rec::FrameRec{0.1}));
    // The control case: the same bytes with the true count are accepted, so the next refusal is
    // due to the count alone.
    EXPECT_TRUE(rec::readSession(fileOf(raw, 1)));
    EXPECT_FALSE(rec::readSession(fileOf(raw, 2)));
    // The second record joins the same buffer, which makes a count of 2 true. What remains wrong
    // is the order, frame 4 after frame 9.
    rec::appendRecord(raw, 1, 0, 4, rec::encode(rec::FrameRec{0.1}));
    const rec::ReadResult back = rec::readSession(fileOf(raw, 2));
    ASSERT_FALSE(back);
    EXPECT_NE(back.error.message.find("back in time"), std::string::npos) << back.error.message;
}

TEST(SessionRecords, PayloadsDecodeOnlyWhenExact)
{
    // A redacted packet carries no body, only the length and hash of what was left out; the
    // decoded copy is checked for that further down.
    rec::PacketOutRec login;
    login.header = Bytes(16, 2);
    login.redacted = true;
    login.bodyLength = 192;
    login.bodyHash = 99;
    const std::vector<std::pair<rec::Kind, Bytes>> payloads = {
        {rec::Kind::PacketOut, rec::encode(login)},
        {rec::Kind::Text, rec::encode(rec::TextRec{rec::TextOp::Insert, true, "", 8})},
        {rec::Kind::Touch, rec::encode(rec::TouchRec{rec::TouchPhase::Moved, 0, 1.5f, 2.5f})},
        {rec::Kind::Http, rec::encode(rec::HttpRec{"http://x/a.png", "1", 200, "", Bytes(10, 3)})},
        {rec::Kind::Value, rec::encode(rec::ValueRec{rec::ValueKind::BattleSeed, true, 1234, ""})},
    };
    // describe reports a payload it cannot decode in its text, so one call reaches the decoder of
    // each kind. The exact bytes must decode, while one byte more or one byte less must not.
    for (const auto& [kind, payload] : payloads) {
        const auto k = static_cast<std::uint8_t>(kind);
        const std::string whole = rec::describe(k, 1, payload);
        EXPECT_EQ(whole.find("undecodable"), std::string::npos) << whole;
        Bytes longer = payload;
        longer.push_back(0);
        EXPECT_NE(rec::describe(k, 1, longer).find("undecodable"), std::string::npos) << rec::kindName(kind);
        EXPECT_NE(rec::describe(k, 1, std::span(payload).first(payload.size() - 1)).find("undecodable"),
                  std::string::npos)
            << rec::kindName(kind);
    }
    const auto decoded = rec::decodePacketOut(rec::encode(login));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->redacted);
    EXPECT_EQ(decoded->bodyLength, 192u);
    EXPECT_TRUE(decoded->body.empty());
    // An enumeration past its last value is refused, not cast.
    Bytes touch = rec::encode(rec::TouchRec{});
    // The phase is the payload's first byte. The length stays right, so the refusal comes from the
    // value.
    touch[0] = 9;
    EXPECT_FALSE(rec::decodeTouch(touch));
}

} // namespace
