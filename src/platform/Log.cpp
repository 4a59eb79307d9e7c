/*
 * Formats printf-style messages and hands each line to the installed sink, or to the Android log
 * or stderr when there is none. One mutex guards both the output and the change of sink.
 */
#include "platform/Log.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace nv {
namespace {
std::mutex g_logMutex;
LogSink g_sink;
} // namespace

void log(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    // This first pass only measures the length and uses up ap, so the real formatting needs the
    // copy.
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, ap2);
        line.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(ap2);

    std::lock_guard lock(g_logMutex);
    if (g_sink) {
        // Runs with g_logMutex held, so a sink must not call log() or setLogSink() itself.
        g_sink(line);
        return;
    }
#if defined(__ANDROID__)
    __android_log_print(ANDROID_LOG_DEBUG, "novaren", "%s", line.c_str());
#else
    std::fprintf(stderr, "%s\n", line.c_str());
#endif
}

LogSink setLogSink(LogSink sink)
{
    std::lock_guard lock(g_logMutex);
    // Returns the previous sink so that the caller can put it back later.
    return std::exchange(g_sink, std::move(sink));
}

} // namespace nv
