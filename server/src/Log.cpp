#include "Log.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace srv {
namespace {

std::mutex g_mutex;   // password workers log from their own threads
LogSink g_sink;
LogLevel g_minimum = LogLevel::Info;

void writeStderr(LogLevel level, std::string_view line)
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(stderr, "%s %-5s %.*s\n", stamp, levelName(level), static_cast<int>(line.size()), line.data());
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

void setLogLevel(LogLevel minimum)
{
    std::lock_guard lock(g_mutex);
    g_minimum = minimum;
}

void logLine(LogLevel level, std::string_view text)
{
    std::lock_guard lock(g_mutex);
    if (level < g_minimum)
        return;
    if (g_sink)
        g_sink(level, text);
    else
        writeStderr(level, text);
}

void logf(LogLevel level, const char* format, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0)
        return;
    logLine(level, std::string_view(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1)));
}

} // namespace srv
