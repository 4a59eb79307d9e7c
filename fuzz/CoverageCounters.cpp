// Built without coverage instrumentation (fuzz/CMakeLists.txt): an instrumented file declares the
// section bounds itself, and a second declaration here would make it rename its own.

#include "CoverageCounters.hpp"

#include <cstddef>
#include <cstring>

// The linker's bounds of the counter section, where there is one.
extern "C" {
__attribute__((weak)) extern unsigned char __start___sancov_cntrs[];
__attribute__((weak)) extern unsigned char __stop___sancov_cntrs[];
}

namespace fuzzcoverage {

namespace {

std::size_t size()
{
    unsigned char* begin = __start___sancov_cntrs;
    unsigned char* end = __stop___sancov_cntrs;
    return begin && end > begin ? static_cast<std::size_t>(end - begin) : 0;
}

} // namespace

void clear()
{
    if (const std::size_t n = size())
        std::memset(__start___sancov_cntrs, 0, n);
}

Hold::Hold()
{
    if (const std::size_t n = size())
        m_saved.assign(__start___sancov_cntrs, __start___sancov_cntrs + n);
}

Hold::~Hold()
{
    if (!m_saved.empty())
        std::memcpy(__start___sancov_cntrs, m_saved.data(), m_saved.size());
}

} // namespace fuzzcoverage
