#pragma once
// Lossless PNG pictures of the renderer's 32-bit ARGB surfaces, written fast.
//
// The runner takes a picture at every screen change, some in the middle of a battle; a general
// purpose encoder at its default compression spent most of a scripted session's time there.
// These write every row with the "up" filter at zlib's fastest level: a screen of flat
// placeholders and text compresses nearly as well, several times faster.
//
//   PngStream    rows written band by band (a contact sheet never holds its whole picture)
//   writePng     one picture at once
//   PictureQueue pictures encoded and written on a thread of their own; the caller only copies
//                the pixels, so the game's frames are not held up

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nv::render {

class PngStream {
public:
    // Creates `path` (and its folder) and writes the header of a width x height picture.
    static std::unique_ptr<PngStream> open(const std::string& path, int width, int height, std::string& error);
    ~PngStream();
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    // The next `rows` rows, top-down; `argb` holds `pitch` pixels a row, in the surface's
    // ARGB8888 values. False (with the reason) once more rows arrive than the header says or a
    // write fails.
    bool writeRows(const std::uint32_t* argb, int rows, int pitch, std::string& error);
    // Ends the picture; every row must have been written.
    bool finish(std::string& error);

private:
    PngStream() = default;
    bool deflateChunk(int flush, std::string& error);
    bool writeChunk(const char type[4], const std::uint8_t* data, std::size_t size, std::string& error);

    struct Z;
    std::unique_ptr<Z> m_z;
    std::FILE* m_file = nullptr;
    std::string m_path;
    int m_width = 0, m_height = 0, m_written = 0;
    std::vector<std::uint8_t> m_row, m_previous, m_out;
};

bool writePng(const std::string& path, const std::uint32_t* argb, int width, int height, int pitch,
              std::string& error);

// One thread that writes the pictures it is handed, in order. At most `maxPending` pictures wait
// or are being written (their pixels are copies, kept for reuse within the same count); a caller
// that gets ahead waits for a free slot instead of growing the memory without bound. Four: a
// screen change's picture and a script's own picture often come within a millisecond.
class PictureQueue {
public:
    explicit PictureQueue(std::size_t maxPending = 4);
    // Writes what is still waiting.
    ~PictureQueue();
    PictureQueue(const PictureQueue&) = delete;
    PictureQueue& operator=(const PictureQueue&) = delete;

    // Copies the pixels and returns; the file exists (empty) at return, so a path that cannot
    // be written fails here with the reason, and later ones at flush().
    bool submit(const std::string& path, const std::uint32_t* argb, int width, int height, int pitch,
                std::string& error);
    // Waits until everything handed over is written; the first failure since the last flush.
    std::string flush();
    // The first failure so far, without waiting (empty if none).
    std::string takeError();

private:
    struct Job {
        std::unique_ptr<PngStream> png;
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    std::vector<std::vector<std::uint32_t>> m_spare;   // pixel buffers to reuse
    std::size_t m_maxPending;
    std::size_t m_busy = 0;                            // jobs taken but not yet written
    std::string m_error;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace nv::render
