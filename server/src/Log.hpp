#pragma once
// The server's log: one line per event on a sink (stderr or a log file by default). Tests swap the sink to
// look at what was logged. Passwords, the scramble table and password hashes are never passed
// here; callers log account ids and command names only.

#include <functional>
#include <string>
#include <string_view>

namespace srv {

enum class LogLevel { Debug, Info, Warn, Error };

using LogSink = std::function<void(LogLevel, std::string_view line)>;

// Replaces the sink; an empty function restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);
void setLogLevel(LogLevel minimum);

// Without a sink, lines go to this file (appended; created owner-only, an existing file loses
// the rights of others) instead of stderr. Empty on success, otherwise why it failed.
std::string logToFile(const std::string& path);
void logToStderr();

void logLine(LogLevel level, std::string_view text);

#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void logf(LogLevel level, const char* format, ...);

const char* levelName(LogLevel level) noexcept;

} // namespace srv
