/*
 * Replaces the program's global operator new and delete so that heap requests are counted per
 * thread. The plain and array forms of new go through two helpers, one for ordinary and one for
 * over-aligned sizes, which bump the counter and then take memory from the C heap. Deletes leave
 * the counter alone, so a reading only grows and callers compare two of them.
 */
#include "CountingNew.hpp"

#include <cstdlib>
#include <new>

namespace {
thread_local std::uint64_t t_allocations = 0;

void* allocate(std::size_t size)
{
    // Counted once per request, before the loop, so retries after a new handler add nothing and a
    // request that ends in bad_alloc still counts.
    ++t_allocations;
    // malloc(0) may return null, which the loop would take for exhaustion.
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = std::malloc(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        // The handler may free memory, install another handler or throw, so it is fetched again on
        // each round.
        handler();
    }
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    ++t_allocations;
    const auto a = static_cast<std::size_t>(align);
    // For 20 bytes at alignment 16 this gives 35 / 16 * 16 = 32; for 0 bytes it gives 0, and the
    // call below asks for one full alignment unit instead.
    const std::size_t rounded = (size + a - 1) / a * a;   // aligned_alloc wants a multiple
    for (;;) {
        if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}
} // namespace

namespace bench {
std::uint64_t allocationsOnThisThread()
{
    return t_allocations;
}
} // namespace bench

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The handler or allocate may throw, and an exception leaving a noexcept function would end
    // the program.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

// Both malloc and aligned_alloc memory is released with free, so the size and alignment arguments
// can be ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
