// Sizes, counts and countdowns at the edges of 32 bits. On the 32-bit phones long and size_t are
// 32 bits wide (time_t too, where the C library is old), so a value past 2^31 or 2^32 that is
// narrowed on its way wraps there and nowhere else.

#include "lobby/SignInFixture.hpp"

#include "platform/Actions.hpp"
#include "rules/Saturate.hpp"
#include "support/EngineTest.hpp"
#include "wire/PackHeader.hpp"
#include "wire/PacketReader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr int64_t k2to31 = int64_t{1} << 31;
constexpr int64_t k2to32 = int64_t{1} << 32;
constexpr std::size_t kSizeMax = std::numeric_limits<std::size_t>::max();

} // namespace

TEST(WordSizeTest, RecordCountsPastTheWordSizeAreCutToTheRecordsThatArrived)
{
    const std::vector<unsigned char> body(3 * 36 + 5, 0);
    const wire::PacketReader reader(body.data(), body.size());
    struct Case {
        int64_t claimed;
        std::size_t expected;
    };
    for (const Case& c : std::vector<Case>{{2, 2},
                                           {k2to31 - 1, 3},
                                           {k2to31, 3},
                                           {k2to32 - 1, 3},
                                           {k2to32, 3},        // 0 once narrowed to 32 bits
                                           {k2to32 + 1, 3},    // 1 once narrowed
                                           {k2to32 * 3 + 2, 3},
                                           {-1, 0},
                                           {-k2to31, 0}}) {
        SCOPED_TRACE(c.claimed);
        EXPECT_EQ(reader.fitCount(0, 36, c.claimed), c.expected);
    }
}

TEST(WordSizeTest, OffsetsNearTheTopOfTheAddressRangeReadNothing)
{
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (std::size_t offset : {kSizeMax, kSizeMax - 1, kSizeMax - 3, kSizeMax / 2 + 1}) {
        SCOPED_TRACE(offset);
        const wire::PacketReader reader(bytes, sizeof bytes);
        EXPECT_FALSE(reader.has(offset, 4));
        EXPECT_EQ(reader.whole(offset, 4), nullptr);
        EXPECT_EQ(reader.i32(offset), 0);
        EXPECT_EQ(reader.text(offset, 4), "");
        EXPECT_TRUE(reader.wasShort());
        EXPECT_EQ(reader.sub(offset, 4).size(), 0u);
        EXPECT_EQ(reader.fitCount(offset, 4, 2), 0u);
    }
    // A width that wraps the offset past the end is refused too.
    EXPECT_FALSE(wire::PacketReader(bytes, sizeof bytes).has(4, kSizeMax - 2));
}

TEST(WordSizeTest, BodyLengthsPastTheBufferAreRefusedWhateverTheirSign)
{
    struct Case {
        int64_t length;
        bool fits;
    };
    for (const Case& c : std::vector<Case>{{0, true},
                                           {static_cast<int64_t>(wire::kMaxBodySize), true},
                                           {static_cast<int64_t>(wire::kMaxBodySize) + 1, false},
                                           {k2to31 - 1, false},
                                           {k2to32 + 16, false},   // 16 once narrowed
                                           {-1, false},
                                           {-k2to31, false}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(wire::bodyLengthFits(c.length), c.fits);
    }
    // A header's length field of 0x80000010 is negative, not 2^31 + 16.
    const unsigned char header[wire::kHeaderSize] = {0, 0, 0, 0, 0x10, 0, 0, 0x80};
    EXPECT_FALSE(wire::bodyLengthFits(_PACK_HEADER::decode(header, sizeof header).nLength));
}

TEST(WordSizeTest, AmountsPast32BitsSaturateInsteadOfWrapping)
{
    struct Case {
        int32_t field;
        int64_t amount;
        int32_t expected;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    for (const Case& c : std::vector<Case>{{kMax - 1, 2, kMax},
                                           {0, k2to31, kMax},
                                           {5, k2to32 + 1, kMax},          // 6 once narrowed
                                           {0, -k2to31 - 1, kMin},
                                           {kMin, -k2to32, kMin},
                                           {100, int64_t{1} << 62, kMax}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(rules::saturatingAdd(c.field, c.amount), c.expected);
    }
    EXPECT_EQ(rules::countdown(k2to32 + 30), kMax);
    EXPECT_EQ(rules::countdown(-k2to32 + 30), 0);
}

// The lobby's countdowns arrive as 32-bit seconds: the largest is the last second of 32-bit
// time (January 2038 counted from 1970), and counting it down must neither wrap nor stall.
class CountdownEdgeTest : public SignInTest {};

TEST_F(CountdownEdgeTest, TheLargestCountdownShowsAndTicksAndNegativeOnesStopAtZero)
{
    auto& lobby = launch();
    lobby.startMain();
    frame(0);

    signin::Bytes body(4, 0);
    signin::putI32(body, 0, std::numeric_limits<int32_t>::max());
    respond(CMD_STATUS, 0, body);
    EXPECT_EQ(lobby.repairTimer, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(lobby.leagueTimerLabel->getString(), "2147483647");
    respond(CMD_FUEL_TIMER, 0, body);
    advance(1.05);
    EXPECT_EQ(lobby.fuelTimer, std::numeric_limits<int32_t>::max() - 1);

    signin::putI32(body, 0, std::numeric_limits<int32_t>::min());
    respond(CMD_STATUS, 0, body);
    EXPECT_EQ(lobby.repairTimer, 0);
    respond(CMD_FUEL_TIMER, 0, body);
    advance(2.1);
    EXPECT_EQ(lobby.fuelTimer, 0);
}

// A frame animation's frame count times its loops is past 2^31 for a long-running effect.
class LongAnimationTest : public EngineTest {};

TEST_F(LongAnimationTest, LoopCountsPast31BitsStillShowTheFirstAndLastFrames)
{
    runEmptyScene();
    auto sprite = nv::Sprite::create("image/common/r1.png");
    runningScene()->addChild(sprite);
    for (unsigned loops : {0x80000000u, 0xFFFFFFFFu, 0x55555556u}) {
        SCOPED_TRACE(loops);
        auto animation = nv::Animation::create({"a1.png", "a2.png", "a3.png"}, 0.1f, loops);
        auto animate = nv::Animate::create(animation);
        animate->startWithTarget(sprite.get());
        EXPECT_EQ(sprite->getTexturePath(), "a1.png");
        animate->step(animate->getDuration() / 2);
        EXPECT_TRUE(sprite->getTexturePath() == "a1.png" || sprite->getTexturePath() == "a2.png" ||
                    sprite->getTexturePath() == "a3.png")
            << sprite->getTexturePath();
        animate->step(animate->getDuration());
        EXPECT_EQ(sprite->getTexturePath(), "a3.png");
    }
}
