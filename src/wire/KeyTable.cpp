/*
 * Reads the shared table from its file and writes a fresh one. Loading checks path, file type and
 * size before opening, then reads into a local buffer and hands out a table only when exactly
 * kSize bytes came and nothing follows them. Generating takes bytes from the caller's source,
 * writes them to a temporary file and renames that over the target. Both report these failures as
 * text and wipe the local buffer after use.
 */
#include "wire/KeyTable.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace wire {
namespace {

// Clears a buffer that held table bytes in a way the optimiser keeps.
void wipe(unsigned char* p, std::size_t n) noexcept
{
    // Writes through a volatile pointer have to be carried out; a plain memset of a buffer about
    // to go out of scope could be dropped.
    volatile unsigned char* v = p;
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 0;
}

std::string inQuotes(const std::string& path)
{
    return "\"" + path + "\"";
}

} // namespace

KeyTableLoad KeyTable::load(const std::string& path)
{
    KeyTableLoad result;
    if (path.empty()) {
        result.error = "key table: no file configured";
        return result;
    }
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        result.error = "key table file " + inQuotes(path) + " is missing";
        return result;
    }
    if (!std::filesystem::is_regular_file(status)) {
        result.error = "key table " + inQuotes(path) + " is not a regular file";
        return result;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.error = "key table file " + inQuotes(path) + " cannot be read: " + ec.message();
        return result;
    }
    if (size != kSize) {
        result.error = "key table file " + inQuotes(path) + " has " + std::to_string(size) +
                       " bytes, expected " + std::to_string(kSize);
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, kSize> bytes{};
    // read sets the fail state when fewer than kSize bytes come, as when the file shrank after the
    // size check.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(kSize)) ||
        in.gcount() != static_cast<std::streamsize>(kSize)) {
        wipe(bytes.data(), bytes.size());
        result.error = "key table file " + inQuotes(path) + " cannot be read";
        return result;
    }
    // The file may have grown between the size check and the read.
    if (in.peek() != std::char_traits<char>::eof()) {
        wipe(bytes.data(), bytes.size());
        result.error = "key table file " + inQuotes(path) + " is longer than " + std::to_string(kSize) + " bytes";
        return result;
    }
    // The table takes its own copy, so the local buffer can be cleared next.
    result.table.emplace(bytes);
    wipe(bytes.data(), bytes.size());
    return result;
}

std::string KeyTable::generate(const std::string& path, const RandomFill& fill)
{
    if (path.empty())
        return "key table: no file given";
    if (!fill)
        return "key table: no random source";

    std::error_code ec;
    std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec)
            return "key table: cannot create folder for " + inQuotes(path) + ": " + ec.message();
    }

    std::array<unsigned char, kSize> bytes{};
    fill(bytes.data(), bytes.size());

    // Placed beside the target because rename cannot cross file systems; the process id keeps two
    // processes from sharing one temporary file.
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        int err = errno;
        wipe(bytes.data(), bytes.size());
        return "key table: cannot create " + inQuotes(tmp) + ": " + std::strerror(err);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part: after 200 of 320 bytes the next call starts at 200 and asks
        // for 120.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    wipe(bytes.data(), bytes.size());
    // Flushed before the rename, so that after a crash the final name does not point at data that
    // never reached the disk.
    bool ok = done == bytes.size() && ::fsync(fd) == 0;
    // Kept now because close and unlink may change errno.
    int err = errno;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        return "key table: cannot write " + inQuotes(tmp) + ": " + std::strerror(err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return "key table: cannot replace " + inQuotes(path) + ": " + std::strerror(err);
    }
    return {};
}

} // namespace wire
