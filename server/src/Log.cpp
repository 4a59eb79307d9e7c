/*
 * Filters log lines by level and passes the rest to a replaceable sink, or else writes them with a
 * UTC time stamp to a log file or stderr. logf formats and then goes through logLine, where a
 * single mutex guards the sink, the file descriptor and the output itself.
 */
#include "Log.hpp"

#include "PrivateFile.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace srv {
namespace {

std::mutex g_mutex;   // password workers log from their own threads
LogSink g_sink;
// Read without the lock so a line below the level costs neither the formatting nor the lock.
std::atomic<LogLevel> g_minimum{LogLevel::Info};
int g_file = -1;      // the log file of logToFile, or -1 for stderr

// The caller must hold g_mutex, because g_file could otherwise be closed by logToFile or
// logToStderr during the write.
void writeDefault(LogLevel level, std::string_view line)
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    char head[48];
    int n = std::snprintf(head, sizeof head, "%s %-5s ", stamp, levelName(level));
    std::string out(head, static_cast<std::size_t>(std::max(n, 0)));
    out.append(line);
    out.push_back('\n');
    // One write per line: on the O_APPEND log file, lines of other writers never interleave.
    const int fd = g_file >= 0 ? g_file : STDERR_FILENO;
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
        // A write may take only part of the line, so the loop continues from where it stopped. On
        // an error the rest of the line is dropped.
        ssize_t w = ::write(fd, p, left);
        if (w <= 0)
            return;
        p += w;
        left -= static_cast<std::size_t>(w);
    }
}

} // namespace

const char* levelName(LogLevel level) noexcept
{
    switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
    }
    return "?";
}

LogSink setLogSink(LogSink sink)
{
    std::lock_guard lock(g_mutex);
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

std::string logToFile(const std::string& path)
{
    std::string error;
    int fd = openPrivateForAppend(path, error);
    // The new file is opened before anything changes, so after a failure logging goes on where it
    // went before.
    if (fd < 0)
        return error;
    std::lock_guard lock(g_mutex);
    if (g_file >= 0)
        ::close(g_file);
    g_file = fd;
    return "";
}

void logToStderr()
{
    std::lock_guard lock(g_mutex);
    if (g_file >= 0)
        ::close(g_file);
    g_file = -1;
}

void setLogLevel(LogLevel minimum)
{
    // Relaxed order is enough because the level guards no other data; another thread may just log
    // by the old level for a moment.
    g_minimum.store(minimum, std::memory_order_relaxed);
}

void logLine(LogLevel level, std::string_view text)
{
    if (level < g_minimum.load(std::memory_order_relaxed))
        return;
    // The sink runs with the lock held, so it must not log or replace the sink itself: the mutex
    // is not recursive.
    std::lock_guard lock(g_mutex);
    if (g_sink)
        g_sink(level, text);
    else
        writeDefault(level, text);
}

void logf(LogLevel level, const char* format, ...)
{
    if (level < g_minimum.load(std::memory_order_relaxed))
        return;
    char buf[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf returns the length the full text would need, not what it stored. A text of 3000
    // characters is therefore cut to the 1023 that fit in the buffer.
    logLine(level, std::string_view(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1)));
}

} // namespace srv
