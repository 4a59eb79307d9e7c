// Password hashing in helper processes: the frames between server and helper, and a helper
// that is the real server binary started in its helper mode.

#include "Accounts.hpp"
#include "HashHelper.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Takes ints so that characters and values such as 0xff can be mixed in one list; a braced list of
// bytes would reject a char constant that might not fit.
std::vector<unsigned char> bytes(std::initializer_list<int> list)
{
    std::vector<unsigned char> out;
    for (int b : list)
        out.push_back(static_cast<unsigned char>(b));
    return out;
}

std::vector<std::string> helperCommand() { return {NOVAREN_SERVER_BIN, "--hash-helper"}; }

// The lowest cost libsodium accepts for Argon2id, one pass over 8 KiB, which keeps these tests
// quick.
constexpr int64_t kOps = 1;
constexpr int64_t kMemKiB = 8;

// Signal 0 delivers nothing and only asks whether the process exists. The check for a positive pid
// matters because kill treats 0 and negative values as process groups. A dead child that was not
// yet waited for still counts as existing, so a false result for a child also means it was
// collected.
bool processRuns(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

// The hashes checked on this side are made with libsodium here too.
const bool kSodiumReady = sodium_init() >= 0;

} // namespace

TEST(HashFrames, RequestsAreReadAtTheirLiteralOffsetsAndNothingElseIsTaken)
{
    // 'H', length 3, "abc", opslimit 2, memlimit 65536 KiB (little-endian).
    auto h = bytes({'H', 3, 0, 0, 0, 'a', 'b', 'c', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    // One byte for the request, a four-byte length, the text and two eight-byte limits: 1 + 4 + 3
    // + 8 + 8 = 24. Comparing with literal bytes catches a layout change made to writer and reader
    // alike, which a round trip would miss.
    EXPECT_EQ(srv::hashwire::hashRequest("abc", 2, 65536), h);
    auto parsed = srv::hashwire::parseRequest(h);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->op, 'H');
    EXPECT_EQ(parsed->first, "abc");
    EXPECT_EQ(parsed->opsLimit, 2);
    EXPECT_EQ(parsed->memLimitKiB, 65536);

    // Here both texts carry their own length, so the password's length begins right after "$x", at
    // offset 7.
    auto v = bytes({'V', 2, 0, 0, 0, '$', 'x', 1, 0, 0, 0, 'p'});
    EXPECT_EQ(srv::hashwire::verifyRequest("$x", "p"), v);
    parsed = srv::hashwire::parseRequest(v);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->first, "$x");
    EXPECT_EQ(parsed->second, "p");

    struct Case {
        const char* what;
        std::vector<unsigned char> payload;
    };
    // The huge length must be compared with what is left without overflowing. The request with two
    // empty texts is complete after 9 bytes, so its tenth byte alone makes it wrong.
    const Case bad[] = {
        {"empty", {}},
        {"unknown request", bytes({'X', 0, 0, 0, 0})},
        {"hash without its limits", bytes({'H', 1, 0, 0, 0, 'a'})},
        {"text longer than the payload", bytes({'V', 0xff, 0xff, 0xff, 0xff, 'a'})},
        {"verify without the password", bytes({'V', 1, 0, 0, 0, 'a'})},
        {"bytes after the request", bytes({'V', 0, 0, 0, 0, 0, 0, 0, 0, 7})},
        {"larger than a frame", std::vector<unsigned char>(srv::hashwire::kMaxFrame + 1, 'V')},
    };
    for (const auto& c : bad)
        EXPECT_FALSE(srv::hashwire::parseRequest(c.payload)) << c.what;
}

TEST(HashHelper, HashesAndVerifiesInItsOwnProcess)
{
    ASSERT_TRUE(kSodiumReady);
    srv::HelperHasher helper(helperCommand());
    ASSERT_TRUE(processRuns(helper.helperPid()));
    std::string stored = helper.hash("secret", kOps, kMemKiB);
    // A search with rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
    EXPECT_TRUE(srv::passwords::verify(stored, "secret")) << "a hash made there verifies here";
    EXPECT_TRUE(helper.verify(stored, "secret"));
    EXPECT_FALSE(helper.verify(stored, "secreT"));
    // A stored text that is not a hash counts as a wrong password and does not throw.
    EXPECT_FALSE(helper.verify("not a hash", "secret"));
    // Characters of several bytes each, so a length counted in characters would cut the password
    // short.
    std::string hangul = "비밀번호";
    EXPECT_TRUE(helper.verify(helper.hash(hangul, kOps, kMemKiB), hangul));
}

TEST(HashHelper, AHelperThatDiedIsReplacedAndTheCallStillAnswers)
{
    srv::HelperHasher helper(helperCommand());
    // Kept to tell the replacement from the first helper and to ask about the dead one at the end:
    // waitpid gives -1 for a child already collected, but would return the pid of a zombie.
    pid_t first = helper.helperPid();
    ASSERT_TRUE(processRuns(first));
    ::kill(first, SIGKILL);
    std::string stored = helper.hash("secret", kOps, kMemKiB);
    EXPECT_TRUE(srv::passwords::verify(stored, "secret"));
    EXPECT_NE(helper.helperPid(), first);
    EXPECT_TRUE(processRuns(helper.helperPid()));
    // The dead one was collected, not left as a zombie.
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), -1);
}

TEST(HashHelper, WithoutAHelperTheCallingThreadHashes)
{
    // The program does not exist, so no helper can start; a pid of 0 stands for that, and hash and
    // verify must still give correct answers.
    srv::HelperHasher helper({"/nonexistent/novaren-server", "--hash-helper"});
    EXPECT_EQ(helper.helperPid(), 0);
    std::string stored = helper.hash("secret", kOps, kMemKiB);
    EXPECT_TRUE(helper.verify(stored, "secret"));
    EXPECT_FALSE(helper.verify(stored, "other"));
}

TEST(HashHelper, TheHelperEndsWhenTheServerClosesItsEnd)
{
    // Declared outside the block so that the pid can still be checked after the helper object is
    // destroyed.
    pid_t pid = 0;
    {
        srv::HelperHasher helper(helperCommand());
        pid = helper.helperPid();
        ASSERT_TRUE(processRuns(pid));
    }
    // The destructor waited for it: it is gone, and was collected.
    EXPECT_FALSE(processRuns(pid));
}

TEST(HashHelper, LimitsTheSystemRefusesAreAnErrorNotAHash)
{
    srv::HelperHasher helper(helperCommand());
    // 2^40 KiB is 2^50 bytes, more than can be allocated. The failure has to reach the caller as
    // an exception, so that no unusable text is stored as a hash.
    EXPECT_THROW(helper.hash("secret", kOps, int64_t{1} << 40), std::runtime_error);
    EXPECT_TRUE(processRuns(helper.helperPid())) << "the helper answered and goes on";
    // The failed request must not leave the exchange out of step: the next hash and verify get
    // their own answers.
    EXPECT_TRUE(helper.verify(helper.hash("secret", kOps, kMemKiB), "secret"));
}
