/*
 * Turns each tap callback into an encoded record, collects the records in an open block, and
 * writes the blocks out as a session file. Callbacks go through add(), except frameBegin(), which
 * builds its record by hand and is also where a full block is sealed and old ones are trimmed.
 * There are two ways out: writeTo() assembles the file in memory and renames it into place, while
 * writeFromSignal() sends the existing buffers straight to a descriptor. The second relies on
 * m_headerBytes being encoded ahead of time, so whatever changes the start of the ring must call
 * refreshHeaderBytes().
 */
#include "record/Recorder.hpp"

#include "platform/Director.hpp"
#include "platform/Log.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace rec {
namespace {

// Set by install() and cleared by the destructor or by the handler itself; uninstall() leaves it
// set, so the ring can still be written at a crash.
Recorder* g_crashRecorder = nullptr;
pthread_t g_mainThread;

// The largest payload a record takes; beyond it a note says what was left out. A block may
// grow past its target by one record, and must stay within what a reader accepts.
constexpr std::size_t kMaxPayload = kMaxBlockBytes / 2;

// Continues after partial writes and interrupted calls. It is used by the signal handler too, so
// it may call nothing that allocates or locks.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Decimal digits without the C library's formatting (not safe in a signal handler).
std::size_t putNumber(char* out, std::uint64_t v) noexcept
{
    char digits[24];
    std::size_t n = 0;
    // Digits come out lowest first and are reversed below: 305 is collected as 5, 0, 3. The test
    // at the end of the loop makes zero give one digit. No terminating zero is written; the caller
    // uses the returned count.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return n;
}

extern "C" void onFatalSignal(int signal, siginfo_t* info, void*)
{
    // A signal sent from outside (kill) lands on any thread; the ring is the main thread's, so
    // the main thread takes it and writes between its own changes to the ring.
    if (info && info->si_code == SI_USER && !pthread_equal(pthread_self(), g_mainThread)) {
        pthread_kill(g_mainThread, signal);
        return;
    }
    if (Recorder* r = g_crashRecorder) {
        g_crashRecorder = nullptr;   // a fault while writing must not write again
        r->writeFromSignal(signal);
    }
    // Then the signal does what it would have done without us.
    struct sigaction dfl {};
    // The signal is blocked while its handler runs, so the raise below stays pending and takes
    // effect, with the default action, once this function returns.
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signal, &dfl, nullptr);
    ::raise(signal);
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

} // namespace

Recorder::Recorder(RecorderOptions options) : m_options(options)
{
    // A block is sealed only at a frame start, after it has reached its target, so the spare 1024
    // bytes let it overshoot a little without reallocating. seal() empties the buffer with
    // clear(), which keeps this capacity.
    m_open.reserve(m_options.blockBytes + 1024);
    refreshHeaderBytes();
}

Recorder::~Recorder()
{
    uninstall();
    if (g_crashRecorder == this)
        g_crashRecorder = nullptr;
}

void Recorder::setHeader(SessionHeader header)
{
    // The version, flags, first frame and first time in the given header are replaced when it is
    // encoded.
    m_header = std::move(header);
    refreshHeaderBytes();
}

void Recorder::install()
{
    nv::setSessionTap(this);
    m_installed = true;
    g_crashRecorder = this;
}

void Recorder::uninstall()
{
    // Another recorder may have become the tap since; its registration must stay.
    if (m_installed && nv::sessionTap() == this)
        nv::setSessionTap(nullptr);
    m_installed = false;
}

// Either function may be empty: its hash is then recorded as 0, and with both empty no checksum
// records are made.
void Recorder::setChecksums(Hash screen, Hash state)
{
    m_screenHash = std::move(screen);
    m_stateHash = std::move(state);
}

void Recorder::setCrashPath(const std::string& path)
{
    m_crashPath = path;
}

void Recorder::installCrashHandlers()
{
    // Its own stack: a stack overflow is one of the crashes worth a file.
    static std::uint8_t altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);
    // The alternate stack belongs to the calling thread, and that same thread is remembered here
    // as the one that takes signals sent from outside.
    g_mainThread = pthread_self();
    struct sigaction sa {};
    sa.sa_sigaction = onFatalSignal;
    // SA_SIGINFO supplies the si_code the handler tests; SA_ONSTACK makes it run on the stack
    // above.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int s : kFatalSignals)
        ::sigaction(s, &sa, nullptr);
}

double Recorder::gameTime() const
{
    nv::Director* d = nv::Director::existing();
    return d ? d->getTotalTime() : 0.0;
}

// Encodes the header in advance, because the signal handler cannot allocate. The start is taken
// from the oldest sealed block, else from the open block, else from the present moment when the
// ring is empty.
void Recorder::refreshHeaderBytes()
{
    SessionHeader h = m_header;
    h.version = kFormatVersion;
    h.flags = static_cast<std::uint16_t>(m_dropped ? kFlagStartDropped : 0);
    if (!m_blocks.empty()) {
        h.firstFrame = m_blocks.front().firstFrame;
        h.firstTime = m_blocks.front().firstTime;
    } else {
        h.firstFrame = m_openRecords > 0 ? m_openFirstFrame : m_frame;
        h.firstTime = m_openRecords > 0 ? m_openFirstTime : gameTime();
    }
    m_headerBytes = encodeHeader(h);
}

// ---- Recording ----------------------------------------------------------------------------------

void Recorder::add(Kind kind, const std::vector<std::uint8_t>& payload)
{
    if (payload.size() > kMaxPayload) {
        // The note comes back through add(), but it is short, so it passes the size test and the
        // recursion ends there.
        note(std::string("a ") + kindName(kind) + " record of " + std::to_string(payload.size()) +
             " bytes was too large to keep");
        return;
    }
    // Must be read before the counters change. The first record of an empty ring fixes the file's
    // start; sealing the open block later keeps that start, so only trim() has to refresh the
    // header again.
    const bool firstOfFile = m_blocks.empty() && m_openRecords == 0;
    if (m_openRecords == 0) {
        m_openFirstFrame = m_frame;
        m_openFirstTime = gameTime();
    }
    appendRecord(m_open, static_cast<std::uint8_t>(kind), m_inFrame ? kInFrame : 0, m_frame, payload);
    ++m_openRecords;
    ++m_totalRecords;
    m_lastFrame = m_frame;
    if (firstOfFile)
        refreshHeaderBytes();
}

void Recorder::seal()
{
    if (m_openRecords == 0)
        return;
    Block b;
    b.bytes = sealBlock(m_open, m_openRecords);
    b.records = m_openRecords;
    b.firstFrame = m_openFirstFrame;
    b.lastFrame = m_lastFrame;
    b.firstTime = m_openFirstTime;
    // The time of sealing, not of the last record; trim() measures age by it.
    b.lastTime = gameTime();
    m_sealedBytes += b.bytes.size();
    m_blocks.push_back(std::move(b));
    m_open.clear();
    m_openRecords = 0;
    trim();
}

// Drops whole blocks from the old end, but never the newest one. Age is the distance between the
// end times of the oldest and newest blocks: with 30 minutes the window is 1800 s, so a block that
// ended at 100 s stays while the newest ended at 1895 s and goes once one ends at 1905 s. The open
// buffer counts against the byte cap with its full capacity, not just its used part.
void Recorder::trim()
{
    const double window = m_options.minutes * 60.0;
    bool dropped = false;
    while (m_blocks.size() > 1 && (m_blocks.back().lastTime - m_blocks.front().lastTime > window ||
                                   m_sealedBytes + m_open.capacity() > m_options.byteCap)) {
        m_sealedBytes -= m_blocks.front().bytes.size();
        m_blocks.pop_front();
        dropped = true;
    }
    if (dropped) {
        // Never reset: once the beginning is gone, every later file carries the flag.
        m_dropped = true;
        refreshHeaderBytes();
    }
}

void Recorder::frameBegin(double dt)
{
    // Blocks end between frames, so each begins with a whole frame.
    if (m_open.size() >= m_options.blockBytes ||
        (m_openRecords > 0 && gameTime() - m_openFirstTime >= m_options.blockSeconds))
        seal();
    // Comes after the sealing, so the new number belongs to the next block. The first step is
    // frame 1; records made before it carry 0.
    ++m_frame;
    m_inFrame = false;
    // Every frame pays for this record: written in place, without a payload of its own.
    if (m_openRecords == 0) {
        m_openFirstFrame = m_frame;
        m_openFirstTime = gameTime();
    }
    const bool firstOfFile = m_blocks.empty() && m_openRecords == 0;
    std::uint8_t bytes[kRecordHeaderSize + 8];
    std::uint64_t bits;
    std::memcpy(&bits, &dt, sizeof bits);
    // The record header by hand: kind, flags, frame number in bytes 2 to 5, payload length 8 in
    // bytes 6 to 9, then the bits of dt from byte 10. Frame 300 is stored as 2C 01 00 00. A change
    // to the record layout must be repeated here and in writeFromSignal().
    bytes[0] = static_cast<std::uint8_t>(Kind::Frame);
    bytes[1] = 0;
    for (int i = 0; i < 4; ++i) {
        bytes[2 + i] = static_cast<std::uint8_t>(m_frame >> (8 * i));
        bytes[6 + i] = static_cast<std::uint8_t>(8u >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        bytes[10 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    m_open.insert(m_open.end(), bytes, bytes + sizeof bytes);
    // The same bookkeeping as in add(), which this record bypasses; the two must stay in step.
    ++m_openRecords;
    ++m_totalRecords;
    m_lastFrame = m_frame;
    if (firstOfFile)
        refreshHeaderBytes();
    // Set after the frame record, whose own flag is 0, so that only what follows within the step
    // is marked as inside it.
    m_inFrame = true;
}

void Recorder::frameEnd()
{
    const double second = std::floor(gameTime());
    // At most one checksum per whole second of game time: frames ending at 4.98, 5.01 and 5.03 s
    // give one at 5.01 for second 5. The starting value of -1 lets second 0 have one too. The
    // record is added before m_inFrame is cleared, so it counts as part of the step.
    if (second > m_lastChecksumSecond && (m_screenHash || m_stateHash)) {
        m_lastChecksumSecond = second;
        add(Kind::Checksum, encode(ChecksumRec{m_screenHash ? m_screenHash() : 0, m_stateHash ? m_stateHash() : 0,
                                               gameTime()}));
    }
    m_inFrame = false;
}

void Recorder::touch(nv::TapTouch phase, int id, nv::Vec2 at)
{
    // The phase is converted by its number, so both enums must keep the same values; the same
    // holds for the key, text and lifecycle casts below.
    add(Kind::Touch, encode(TouchRec{static_cast<TouchPhase>(phase), id, at.x, at.y}));
}

void Recorder::key(nv::TapKey k)
{
    add(Kind::Key, encode(KeyRec{static_cast<KeyCode>(k)}));
}

void Recorder::text(nv::TapText op, bool masked, const std::string& utf8, std::size_t characters)
{
    TextRec r;
    r.op = static_cast<TextOp>(op);
    r.masked = masked;
    // Masked text is never stored, only its number of characters.
    if (masked)
        r.length = static_cast<std::uint32_t>(characters);
    else
        r.text = utf8;
    add(Kind::Text, encode(r));
}

void Recorder::lifecycle(nv::TapLifecycle event, int width, int height)
{
    add(Kind::Lifecycle, encode(LifecycleRec{static_cast<LifecycleEvent>(event), width, height}));
}

void Recorder::packetIn(int command, const unsigned char* header, std::size_t headerLength, const unsigned char* body,
                        std::size_t bodyLength)
{
    PacketInRec r;
    r.command = command;
    // A null header or body leaves that part of the record empty, whatever its length says.
    if (header)
        r.header.assign(header, header + headerLength);
    if (body)
        r.body.assign(body, body + bodyLength);
    add(Kind::PacketIn, encode(r));
}

void Recorder::disconnect(int result)
{
    add(Kind::Disconnect, encode(DisconnectRec{result}));
}

void Recorder::httpAnswer(const nv::HttpResponse& response)
{
    HttpRec r{response.url, response.tag, static_cast<std::int32_t>(response.status), response.error, response.body};
    add(Kind::Http, encode(r));
}

std::int64_t Recorder::drawn(nv::TapValue kind, std::int64_t v)
{
    (void)kind;   // the battle seed is the only drawn value so far
    value(ValueRec{ValueKind::BattleSeed, true, v, {}});
    // Handed back unchanged, so recording does not affect the game's draw.
    return v;
}

void Recorder::packetOut(const PacketOutRec& r)
{
    add(Kind::PacketOut, encode(r));
}

void Recorder::connectResult(const ConnectRec& r)
{
    add(Kind::Connect, encode(r));
}

void Recorder::value(const ValueRec& r)
{
    add(Kind::Value, encode(r));
}

void Recorder::note(const std::string& text)
{
    add(Kind::Note, encode(NoteRec{text}));
}

void Recorder::gameLoopError(const std::string& what)
{
    // Noted before the file is written, so the file contains the error. Without a crash path the
    // note still stays in the ring.
    note("an error escaped the game loop during frame " + std::to_string(m_frame) + ": " + what);
    if (m_crashPath.empty())
        return;
    std::string error;
    if (writeTo(m_crashPath, "error in the game loop", error))
        nv::log("Recorder: the session up to the error is in %s", m_crashPath.c_str());
    else
        nv::log("Recorder: the session could not be written: %s", error.c_str());
}

// ---- Writing ------------------------------------------------------------------------------------

std::vector<std::uint8_t> Recorder::fileBytes(const std::string& reason)
{
    // Works on a copy of the open block, so the closing note goes into this file only and
    // recording carries on undisturbed.
    std::vector<std::uint8_t> open = m_open;
    std::uint32_t openRecords = m_openRecords;
    if (!reason.empty()) {
        appendRecord(open, static_cast<std::uint8_t>(Kind::Note), 0, m_frame, encode(NoteRec{"written: " + reason}));
        ++openRecords;
    }
    // An empty ring has no record to fix its start, so the header is brought up to the present
    // frame and time.
    if (m_blocks.empty() && m_openRecords == 0)
        refreshHeaderBytes();
    std::vector<std::uint8_t> out = m_headerBytes;
    for (const Block& b : m_blocks)
        out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    std::uint32_t blocks = static_cast<std::uint32_t>(m_blocks.size());
    if (openRecords > 0) {
        const auto sealed = sealBlock(open, openRecords);
        out.insert(out.end(), sealed.begin(), sealed.end());
        ++blocks;
    }
    // Records of blocks the ring dropped are not in the file.
    std::uint64_t records = openRecords;
    for (const Block& b : m_blocks)
        records += b.records;
    // The end block names the last record's frame (the header's first frame when there is none).
    std::uint32_t last = m_blocks.empty() ? m_frame : m_blocks.back().lastFrame;
    // A higher count than the ring's means the closing note was added, and that note carries
    // m_frame. Otherwise the newest open record decides, and failing that the last sealed block.
    if (openRecords > m_openRecords)
        last = m_frame;
    else if (m_openRecords > 0)
        last = m_lastFrame;
    const auto end = endBlock(blocks, records, last);
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

bool Recorder::writeTo(const std::string& path, const std::string& reason, std::string& error)
{
    namespace fs = std::filesystem;
    const std::vector<std::uint8_t> bytes = fileBytes(reason);
    const fs::path target(path);
    std::error_code ec;
    // A failure here is not reported by itself; creating the file below then fails and gives the
    // reason.
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // Placed beside the target, so the rename stays within one file system and replaces an older
    // file in one step.
    const std::string temp = path + ".part";
    // Owner-only: the file holds what the player did and what the server told them.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    // Flushed to disk before the rename, so the final name does not come to stand for contents
    // that were never stored.
    const bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved because close() may overwrite errno before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        error = "cannot write " + temp + ": " + std::strerror(savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        error = "cannot rename " + temp + " to " + path + ": " + ec.message();
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void Recorder::writeFromSignal(int signal) noexcept
{
    if (m_crashPath.empty())
        return;
    // Opens the final path directly, without a temporary file: a crash that cuts the writing short
    // leaves a partial file there.
    const int fd = ::open(m_crashPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // After the first failed write, ok skips all later ones, so nothing is appended behind a gap.
    bool ok = writeAll(fd, m_headerBytes.data(), m_headerBytes.size());
    std::uint32_t blocks = 0;
    std::uint64_t records = 0;
    for (const Block& b : m_blocks) {
        ok = ok && writeAll(fd, b.bytes.data(), b.bytes.size());
        ++blocks;
        records += b.records;
    }
    std::uint8_t blockHeader[kBlockHeaderSize];
    if (m_openRecords > 0) {
        // The open block goes out uncompressed, straight from m_open, with only its header built
        // on the stack.
        storedBlockHeaderInto(m_open, m_openRecords, blockHeader);
        ok = ok && writeAll(fd, blockHeader, sizeof blockHeader) && writeAll(fd, m_open.data(), m_open.size());
        ++blocks;
        records += m_openRecords;
    }
    // The note, built in place: "crash: signal N during frame F".
    char text[96];
    // The text fits its buffer: two fixed parts of 14 characters, at most 20 digits for the signal
    // and 10 for the frame make 58 of 96.
    std::size_t n = 0;
    const char* a = "crash: signal ";
    std::memcpy(text, a, std::strlen(a));
    n += std::strlen(a);
    n += putNumber(text + n, static_cast<std::uint64_t>(signal));
    const char* b = " during frame ";
    std::memcpy(text + n, b, std::strlen(b));
    n += std::strlen(b);
    n += putNumber(text + n, m_frame);
    std::uint8_t note[kRecordHeaderSize + 4 + sizeof text];
    note[0] = static_cast<std::uint8_t>(Kind::Note);
    note[1] = m_inFrame ? kInFrame : 0;
    // Frame number, payload length and text length, the payload being a 4-byte length plus the
    // text. "crash: signal 11 during frame 305" has 33 characters, so the fields are 305, 37 and
    // 33 and the whole record takes 47 bytes.
    const std::uint32_t fields[] = {m_frame, static_cast<std::uint32_t>(4 + n), static_cast<std::uint32_t>(n)};
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 4; ++i)
            note[2 + f * 4 + i] = static_cast<std::uint8_t>(fields[f] >> (8 * i));
    std::memcpy(note + 14, text, n);
    const std::span<const std::uint8_t> noteRaw(note, 14 + n);
    // The note gets a block of its own, so the open block's buffer and record count need no change
    // during the signal.
    storedBlockHeaderInto(noteRaw, 1, blockHeader);
    ok = ok && writeAll(fd, blockHeader, sizeof blockHeader) && writeAll(fd, note, noteRaw.size());
    ++blocks;
    ++records;
    std::uint8_t end[kEndBlockSize];
    // The note is the last record and carries m_frame, so that is the frame the end block names.
    endBlockInto(blocks, records, m_frame, end);
    ok = ok && writeAll(fd, end, sizeof end);
    (void)ok;
    ::close(fd);
}

} // namespace rec
