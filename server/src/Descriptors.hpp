#pragma once
// Raises the soft limit of open files to what `sockets` connections need (and a few more for the
// database, the log and the like), as far as the hard limit allows: the usual soft limit of 1024
// would refuse connections long before a crowd of 2,000. Header-only, so the load tool shares it
// without linking the server.

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

namespace srv {

// The soft limit now in force; compare with `sockets + 64` to know whether it was enough.
inline uint64_t raiseDescriptorLimit(int sockets)
{
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0)
        return 0;
    const rlim_t want = static_cast<rlim_t>(std::max(sockets, 0)) + 64;
    if (lim.rlim_cur < want) {
        lim.rlim_cur = std::min(want, lim.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &lim) != 0)
            getrlimit(RLIMIT_NOFILE, &lim);
    }
    return static_cast<uint64_t>(lim.rlim_cur);
}

} // namespace srv
