#pragma once
// The flight recorder: while the game runs it keeps what entered the game from outside and what
// the game sent, in a ring of the last minutes in memory, and writes it as a session file
// (SessionFormat.hpp) on request, at a crash signal and after an error in the game loop.
//
//   rec::Recorder recorder({.minutes = 30, .byteCap = 32 << 20});
//   recorder.setHeader(header);          // build, content, settings snapshot
//   recorder.install();                  // becomes the session tap; inputs are recorded
//   ...
//   recorder.writeTo(path, "asked", error);
//
// The ring is a list of sealed blocks (compressed when a block passes 64 KiB or spans 10 s of
// game time) and the open block being filled. Whole blocks leave from the old end when the ring
// spans more than its minutes or holds more than its bytes; the file then says its beginning was
// dropped, and a replay refuses it (it cannot rebuild the state the session had reached).
//
// Crash path: installCrashHandlers() catches the fatal signals; the handler writes the header,
// the sealed blocks, the open block (stored), a note naming the signal and the end block with
// write(2) only, then lets the signal take its course. It allocates nothing.
//
// Frames: a record carries the number of frame steps begun before it; a record made during a
// step is flagged as such (a replay delivers it within that step, through the main queue).
// Main thread only, except the crash handler.

#include "record/SessionFormat.hpp"
#include "record/SessionRecords.hpp"
#include "platform/SessionTap.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace rec {

struct RecorderOptions {
    double minutes = 30;                       // the ring keeps this much game time
    std::size_t byteCap = std::size_t{32} << 20;   // and at most this many bytes of blocks
    std::size_t blockBytes = std::size_t{64} << 10;
    double blockSeconds = 10;
};

class Recorder : public nv::SessionTap {
public:
    explicit Recorder(RecorderOptions options = {});
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The header every file of this recording starts with (its first frame and flags are the
    // recorder's). Call before install().
    void setHeader(SessionHeader header);
    const SessionHeader& header() const { return m_header; }
    // Becomes the process's session tap (and stops being it at destruction or uninstall()).
    void install();
    void uninstall();

    // What a replay checks against once a second of game time.
    using Hash = std::function<std::uint64_t()>;
    void setChecksums(Hash screen, Hash state);

    // Records the game makes through the Java side (RecordingJavaSide) and the host.
    void packetOut(const PacketOutRec& r);
    void connectResult(const ConnectRec& r);
    void value(const ValueRec& r);
    void note(const std::string& text);

    // Writes the ring to `path` (atomically: a temporary file renamed over it). False with the
    // reason when it could not.
    bool writeTo(const std::string& path, const std::string& reason, std::string& error);
    // The whole ring as a file's bytes.
    std::vector<std::uint8_t> fileBytes(const std::string& reason);

    // Where the crash handler and gameLoopError write; empty: nowhere.
    void setCrashPath(const std::string& path);
    // Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that write this
    // recorder's ring to the crash path (the recorder installed last). Call on the main thread:
    // a signal another process sends is handed to it.
    static void installCrashHandlers();

    std::uint32_t frame() const { return m_frame; }
    std::size_t ringBytes() const { return m_sealedBytes + m_open.capacity(); }
    std::size_t blockCount() const { return m_blocks.size(); }
    bool startDropped() const { return m_dropped; }
    std::uint64_t records() const { return m_totalRecords; }

    // nv::SessionTap
    void frameBegin(double dt) override;
    void frameEnd() override;
    void touch(nv::TapTouch phase, int id, nv::Vec2 at) override;
    void key(nv::TapKey key) override;
    void text(nv::TapText op, bool masked, const std::string& utf8, std::size_t characters) override;
    void lifecycle(nv::TapLifecycle event, int width, int height) override;
    void packetIn(int command, const unsigned char* header, std::size_t headerLength, const unsigned char* body,
                  std::size_t bodyLength) override;
    void disconnect(int result) override;
    void httpAnswer(const nv::HttpResponse& response) override;
    std::int64_t drawn(nv::TapValue kind, std::int64_t value) override;
    void gameLoopError(const std::string& what) override;

    // Writes during a fatal signal (the handler's body); public for the handler only.
    void writeFromSignal(int signal) noexcept;

private:
    struct Block {
        std::vector<std::uint8_t> bytes;
        std::uint32_t records = 0;
        std::uint32_t firstFrame = 0;
        std::uint32_t lastFrame = 0;
        double firstTime = 0;
        double lastTime = 0;
    };

    void add(Kind kind, const std::vector<std::uint8_t>& payload);
    void seal();
    void trim();
    double gameTime() const;
    void refreshHeaderBytes();

    RecorderOptions m_options;
    SessionHeader m_header;
    std::vector<std::uint8_t> m_headerBytes;   // ready for the crash handler
    std::deque<Block> m_blocks;
    std::size_t m_sealedBytes = 0;
    std::vector<std::uint8_t> m_open;
    std::uint32_t m_openRecords = 0;
    std::uint32_t m_openFirstFrame = 0;
    double m_openFirstTime = 0;
    std::uint32_t m_lastFrame = 0;
    std::uint64_t m_totalRecords = 0;
    bool m_dropped = false;

    std::uint32_t m_frame = 0;
    bool m_inFrame = false;
    double m_lastChecksumSecond = -1;
    Hash m_screenHash;
    Hash m_stateHash;
    bool m_installed = false;
    std::string m_crashPath;
};

} // namespace rec
