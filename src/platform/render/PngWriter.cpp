/*
 * Turns 32-bit ARGB pixels into PNG files row by row through zlib, either directly or on a worker
 * thread. A stream goes through open(), which writes the header and starts the compressor, then
 * writeRows() until the promised height is reached, then finish(), which drains the compressor and
 * closes the file. PictureQueue::submit() opens the stream and copies the pixels on the caller's
 * thread, and run() does the compressing on its own. The jobs, spare buffers, busy count and first
 * error are shared between the two under one mutex, and one condition variable signals every
 * change.
 */
#include "platform/render/PngWriter.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace nv::render {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kOutChunk = 64 * 1024;
constexpr std::uint8_t kFilterUp = 2;

void putBig32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

} // namespace

struct PngStream::Z {
    z_stream s{};
    // True only between a successful deflateInit2 and deflateEnd, so finish() and the destructor
    // together end the compressor exactly once.
    bool live = false;
};

std::unique_ptr<PngStream> PngStream::open(const std::string& path, int width, int height, std::string& error)
{
    // The width limit of 4194304 keeps a filtered row at 16777217 bytes at most, which fits the
    // compressor's input count.
    if (width <= 0 || height <= 0 || width > (1 << 24) / 4 || height > (1 << 24)) {
        error = "no picture of " + std::to_string(width) + " x " + std::to_string(height) + " can be written";
        return nullptr;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::unique_ptr<PngStream> png(new PngStream);
    png->m_path = path;
    png->m_file = std::fopen(path.c_str(), "wb");
    if (!png->m_file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    png->m_width = width;
    png->m_height = height;
    // A filter byte goes before the four bytes of each pixel: 800 pixels make 3201 bytes.
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(width) * 4;
    png->m_row.resize(rowBytes);
    // PNG takes the row above the first one as all zeros, so the first row passes through the "up"
    // filter unchanged.
    png->m_previous.assign(rowBytes, 0);
    png->m_out.resize(kOutChunk);
    png->m_z = std::make_unique<Z>();
    // Run-length matching finds the long zero runs the "up" filter leaves under flat areas at
    // a fraction of the full matcher's cost.
    if (deflateInit2(&png->m_z->s, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
        error = "cannot write " + path + ": no memory for the compressor";
        return nullptr;
    }
    png->m_z->live = true;
    png->m_z->s.next_out = png->m_out.data();
    png->m_z->s.avail_out = static_cast<uInt>(png->m_out.size());

    std::uint8_t ihdr[13];
    putBig32(ihdr, static_cast<std::uint32_t>(width));
    putBig32(ihdr + 4, static_cast<std::uint32_t>(height));
    ihdr[8] = 8;    // bits per channel
    ihdr[9] = 6;    // red, green, blue, alpha
    // Zero selects deflate, one filter byte per row, and no interlacing.
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    if (std::fwrite(kSignature.data(), 1, kSignature.size(), png->m_file) != kSignature.size() ||
        !png->writeChunk("IHDR", ihdr, sizeof ihdr, error)) {
        // writeChunk() gives its own reason; a failed signature write has none yet and gets it
        // here.
        if (error.empty())
            error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return png;
}

// A stream dropped before finish() still releases its compressor and its file; the incomplete
// picture stays on disk.
PngStream::~PngStream()
{
    if (m_z && m_z->live)
        deflateEnd(&m_z->s);
    if (m_file)
        std::fclose(m_file);
}

// A chunk is its big-endian length, type, data and checksum. The length counts the data alone,
// while the checksum covers type and data.
bool PngStream::writeChunk(const char type[4], const std::uint8_t* data, std::size_t size, std::string& error)
{
    std::uint8_t head[8];
    putBig32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // Left out for an empty chunk such as IEND: crc32() on a null buffer returns its starting
    // value, which would lose the checksum of the type.
    if (size)
        crc = crc32(crc, data, static_cast<uInt>(size));
    std::uint8_t tail[4];
    putBig32(tail, static_cast<std::uint32_t>(crc));
    if (std::fwrite(head, 1, sizeof head, m_file) != sizeof head ||
        (size && std::fwrite(data, 1, size, m_file) != size) || std::fwrite(tail, 1, sizeof tail, m_file) != sizeof tail) {
        error = "cannot write " + m_path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Runs the compressor over what it was given and writes every full output buffer as a chunk.
bool PngStream::deflateChunk(int flush, std::string& error)
{
    z_stream& s = m_z->s;
    for (;;) {
        const int rc = deflate(&s, flush);
        // Only this result is fatal. A call that finds nothing to do after a full buffer answers
        // Z_BUF_ERROR, which the tests below handle as finished input.
        if (rc == Z_STREAM_ERROR) {
            error = "cannot write " + m_path + ": the compressor failed";
            return false;
        }
        const std::size_t produced = m_out.size() - s.avail_out;
        const bool full = s.avail_out == 0;
        // A partly filled buffer is held back until the end, so each IDAT chunk but the last
        // carries 65536 bytes.
        if (full || (flush == Z_FINISH && produced > 0)) {
            if (!writeChunk("IDAT", m_out.data(), produced, error))
                return false;
            s.next_out = m_out.data();
            s.avail_out = static_cast<uInt>(m_out.size());
        }
        // A full buffer may leave output waiting inside the compressor, so the loop goes round
        // again even when all input is taken.
        if (flush == Z_FINISH ? rc == Z_STREAM_END : (s.avail_in == 0 && !full))
            return true;
    }
}

// `pitch` counts pixels, not bytes. The previous row is kept in the stream between calls, so a
// picture may be cut into bands at any row.
bool PngStream::writeRows(const std::uint32_t* argb, int rows, int pitch, std::string& error)
{
    if (rows < 0 || rows > m_height - m_written) {
        error = "cannot write " + m_path + ": more rows than the picture has";
        return false;
    }
    z_stream& s = m_z->s;
    for (int y = 0; y < rows; ++y) {
        const std::uint32_t* src = argb + static_cast<std::ptrdiff_t>(y) * pitch;
        std::uint8_t* out = m_row.data() + 1;
        // The previous row's plain bytes, which this row's filter subtracts and then replaces.
        std::uint8_t* up = m_previous.data() + 1;
        m_row[0] = kFilterUp;
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t v = src[x];
            // PNG wants red, green, blue, alpha, whatever the byte order of the machine, hence
            // shifts instead of a copy.
            const std::uint8_t plain[4] = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                           static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)};
            for (int c = 0; c < 4; ++c) {
                // The difference wraps at 256: 10 below 250 is stored as 16, and a reader adding
                // 16 to 250 gets 10 back.
                out[x * 4 + c] = static_cast<std::uint8_t>(plain[c] - up[x * 4 + c]);
                up[x * 4 + c] = plain[c];
            }
        }
        s.next_in = m_row.data();
        s.avail_in = static_cast<uInt>(m_row.size());
        if (!deflateChunk(Z_NO_FLUSH, error))
            return false;
        ++m_written;
    }
    return true;
}

bool PngStream::finish(std::string& error)
{
    if (m_written != m_height) {
        error = "cannot write " + m_path + ": " + std::to_string(m_height - m_written) + " rows missing";
        return false;
    }
    z_stream& s = m_z->s;
    s.next_in = nullptr;
    s.avail_in = 0;
    if (!deflateChunk(Z_FINISH, error) || !writeChunk("IEND", nullptr, 0, error))
        return false;
    deflateEnd(&s);
    m_z->live = false;
    // fclose() writes out what is still buffered, so a full disk may show only here. The pointer
    // is cleared even on failure because the file may not be closed twice.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed) {
        error = "cannot write " + m_path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const std::uint32_t* argb, int width, int height, int pitch,
              std::string& error)
{
    auto png = PngStream::open(path, width, height, error);
    return png && png->writeRows(argb, height, pitch, error) && png->finish(error);
}

// ---- PictureQueue ------------------------------------------------------------------------------

PictureQueue::PictureQueue(std::size_t maxPending)
    : m_maxPending(std::max<std::size_t>(1, maxPending)), m_thread([this] { run(); })
{
}

PictureQueue::~PictureQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // run() leaves only once the queue is empty, so the join waits for every picture already
    // handed over.
    m_changed.notify_all();
    m_thread.join();
}

bool PictureQueue::submit(const std::string& path, const std::uint32_t* argb, int width, int height, int pitch,
                          std::string& error)
{
    Job job;
    job.png = PngStream::open(path, width, height, error);
    if (!job.png)
        return false;
    job.width = width;
    job.height = height;
    std::unique_lock lock(m_mutex);
    // A picture being written still holds its slot, so it counts along with the waiting ones.
    m_changed.wait(lock, [this] { return m_jobs.size() + m_busy < m_maxPending; });
    if (!m_spare.empty()) {
        job.pixels = std::move(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    // Copied outside the lock: the writer may be compressing meanwhile.
    job.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(job.pixels.data() + static_cast<std::size_t>(y) * width, argb + static_cast<std::ptrdiff_t>(y) * pitch,
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    lock.lock();
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

std::string PictureQueue::flush()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && m_busy == 0; });
    // Taking the error also clears it, so the next call reports only later failures.
    return std::exchange(m_error, {});
}

std::string PictureQueue::takeError()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_error, {});
}

void PictureQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;   // stopped with nothing left
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Counted while the lock is still held; otherwise flush() could see an empty queue and no
        // busy job while a picture is being written.
        ++m_busy;
        lock.unlock();
        std::string error;
        // submit() packed the rows without padding, so the pitch here is simply the width.
        const bool ok = job.png->writeRows(job.pixels.data(), job.height, job.width, error) && job.png->finish(error);
        // Closes the file of a failed picture too, before flush() can be told that the job is
        // over.
        job.png.reset();
        lock.lock();
        if (!ok && m_error.empty())
            m_error = error;
        --m_busy;
        // Waiting, busy and spare copies together stay within maxPending pictures of memory.
        if (m_spare.size() + m_jobs.size() + m_busy < m_maxPending)
            m_spare.push_back(std::move(job.pixels));
        m_changed.notify_all();
    }
}

} // namespace nv::render
