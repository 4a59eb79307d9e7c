#include "platform/SessionTap.hpp"

namespace nv {
namespace {
SessionTap* g_tap = nullptr;
}

void setSessionTap(SessionTap* tap)
{
    g_tap = tap;
}

SessionTap* sessionTap()
{
    return g_tap;
}

} // namespace nv
