// The server logs every refusal; in tests only errors are worth reading.
#include "Log.hpp"

namespace {
const bool kQuiet = [] {
    srv::setLogLevel(srv::LogLevel::Error);
    return true;
}();
} // namespace
