// The flight recorder's ring and its crash path: through a long session the ring stays under its
// cap and keeps the latest minutes; a fatal signal writes a file that holds everything up to it.

#include "record/Recorder.hpp"
#include "platform/Director.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

struct DirectorGuard {
    ~DirectorGuard() { nv::Director::destroyInstance(); }
};

// One frame as a host makes it: the step, with what arrived during it.
void frame(rec::Recorder& r, std::mt19937& rng, int n)
{
    r.frameBegin(1.0 / 60.0);
    nv::Director::instance().mainLoop(1.0f / 60.0f);
    if (n % 10 == 0) {
        // A list answer's worth of bytes now and then, partly random so it does not all compress.
        std::vector<unsigned char> header(16, 0), body(n % 600 == 0 ? 20000 : 300);
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<unsigned char>(i % 7 == 0 ? rng() : i);
        r.packetIn(11, header.data(), header.size(), body.data(), body.size());
    }
    r.frameEnd();
}

TEST(Recorder, TheRingKeepsItsCapAndTheLatestMinutesThroughALongSession)
{
    DirectorGuard guard;
    rec::RecorderOptions options;
    options.minutes = 2;
    options.byteCap = 256 * 1024;
    rec::Recorder r(options);
    r.setChecksums([] { return 1u; }, [] { return 2u; });
    std::mt19937 rng(3);
    std::size_t most = 0;
    const int frames = 10 * 60 * 60;   // ten minutes
    for (int n = 1; n <= frames; ++n) {
        frame(r, rng, n);
        most = std::max(most, r.ringBytes());
    }
    EXPECT_LE(most, options.byteCap + options.blockBytes);
    EXPECT_TRUE(r.startDropped());

    const rec::ReadResult read = rec::readSession(r.fileBytes("asked"));
    ASSERT_TRUE(read) << read.error.message;
    const rec::SessionFile& f = *read.file;
    EXPECT_TRUE(f.header.flags & rec::kFlagStartDropped);
    ASSERT_FALSE(f.records.empty());
    EXPECT_EQ(f.header.firstFrame, f.records.front().frame);
    EXPECT_EQ(f.records.back().frame, static_cast<std::uint32_t>(frames));
    // What is kept is the end of the session, whole from its first frame on.
    EXPECT_EQ(f.records.front().kind, static_cast<std::uint8_t>(rec::Kind::Frame));
    std::uint32_t expected = f.records.front().frame;
    for (const rec::Record& rr : f.records) {
        if (rr.kind == static_cast<std::uint8_t>(rec::Kind::Frame)) {
            ASSERT_EQ(rr.frame, expected++);
        }
    }
    // A checksum once a second of game time.
    std::size_t checksums = 0;
    for (const rec::Record& rr : f.records)
        checksums += rr.kind == static_cast<std::uint8_t>(rec::Kind::Checksum);
    const double seconds = (frames - f.header.firstFrame) / 60.0;
    EXPECT_NEAR(static_cast<double>(checksums), seconds, 2.0);
}

TEST(Recorder, ASessionWithinItsLimitsIsKeptFromTheStart)
{
    DirectorGuard guard;
    rec::Recorder r;
    std::mt19937 rng(5);
    for (int n = 1; n <= 600; ++n)
        frame(r, rng, n);
    const rec::ReadResult read = rec::readSession(r.fileBytes("end of the session"));
    ASSERT_TRUE(read) << read.error.message;
    EXPECT_FALSE(read.file->header.flags & rec::kFlagStartDropped);
    EXPECT_EQ(read.file->records.front().frame, 1u);
    EXPECT_EQ(read.file->records.size(), r.records() + 1);   // and the note saying why it was written
    auto note = rec::decodeNote(read.file->records.back().payload);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "written: end of the session");
}

TEST(Recorder, AFatalSignalWritesEverythingUpToTheFrameItHitIn)
{
    const fs::path dir = fs::temp_directory_path() / ("novaren-crash-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "crash.nvs").string();
    constexpr int kCrashFrame = 700;   // past the first sealed blocks, so both kinds are written

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rec::Recorder r;
        r.setCrashPath(path);
        r.install();
        rec::Recorder::installCrashHandlers();
        std::mt19937 rng(9);
        for (int n = 1; n < kCrashFrame; ++n)
            frame(r, rng, n);
        r.frameBegin(1.0 / 60.0);
        std::vector<unsigned char> header(16, 1), body(40, 2);
        r.packetIn(13, header.data(), header.size(), body.data(), body.size());
        std::raise(SIGSEGV);
        ::_exit(0);   // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was to die of its signal, status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const rec::ReadResult read = rec::readSessionFile(path);
    ASSERT_TRUE(read) << read.error.message;
    const auto& records = read.file->records;
    EXPECT_GT(read.file->blocks, 2u);
    ASSERT_GE(records.size(), 3u);
    auto note = rec::decodeNote(records.back().payload);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "crash: signal 11 during frame " + std::to_string(kCrashFrame));
    // The packet that arrived in the frame that crashed is there, right before the note.
    const rec::Record& last = records[records.size() - 2];
    EXPECT_EQ(last.kind, static_cast<std::uint8_t>(rec::Kind::PacketIn));
    EXPECT_EQ(last.frame, static_cast<std::uint32_t>(kCrashFrame));
    std::uint32_t frames = 0;
    for (const rec::Record& r : records)
        frames += r.kind == static_cast<std::uint8_t>(rec::Kind::Frame);
    EXPECT_EQ(frames, static_cast<std::uint32_t>(kCrashFrame));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
