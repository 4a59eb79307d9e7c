#pragma once
// Counts the heap allocations of the calling thread: the benchmark programs replace the global
// operator new with one that bumps a per-thread counter. A frame step runs on the calling
// thread, so the difference of two readings around it is what that step allocated.

#include <cstdint>

namespace bench {

std::uint64_t allocationsOnThisThread();

} // namespace bench
