#pragma once
// Platform log: printf-style lines to the Android log on the phone, standard error on the desktop.
// Tests install a sink to capture lines.

#include <functional>
#include <string>

namespace nv {

using LogSink = std::function<void(const std::string& line)>;

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void log(const char* fmt, ...);

// Replaces where lines go; an empty sink restores the default output. Returns the previous sink.
LogSink setLogSink(LogSink sink);

} // namespace nv
