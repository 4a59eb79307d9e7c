#pragma once
// Per-thread caches of freed heap blocks of one size, for the records a list answer makes and
// drops by the hundred (a card list replaces every card it held). A class T routes its own
// operator new and delete through BlockPool<T>, taking a block when asked for exactly
// kBlockSize bytes (a larger derived class takes the plain heap).
//
// The blocks themselves are ordinary global-heap blocks, so a block released on another thread
// than the one that made it simply joins that thread's cache: no state is shared between
// threads. A cache holds at most kMaxFree blocks; the rest go straight back to the heap, and the
// whole cache goes back when its thread ends. Releases that come later still (objects destroyed
// after the thread's own clean-up ran) go straight to the heap.
//
// Under AddressSanitizer a cached block stays poisoned, so a use after release is still reported.

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define NV_BLOCKPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NV_BLOCKPOOL_ASAN 1
#endif
#endif

#ifdef NV_BLOCKPOOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace nv {

template <class T>
class BlockPool {
    static constexpr std::size_t Size = sizeof(T);
    static_assert(Size >= sizeof(void*), "a cached block holds the link to the next one");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from the plain operator new");

public:
    static constexpr std::size_t kBlockSize = Size;
    static constexpr std::size_t kMaxFree = 1024;

    static void* allocate()
    {
        Cache& c = t_cache;
        if (Block* b = c.head) {
            unpoison(b);
            c.head = b->next;
            --c.count;
            return b;
        }
        return ::operator new(Size);
    }

    static void release(void* p) noexcept
    {
        if (!p)
            return;
        Cache& c = t_cache;
        if (c.closed || c.count >= kMaxFree) {
            ::operator delete(p);
            return;
        }
        if (!c.reaperArmed)
            armReaper();
        c.head = ::new (p) Block{c.head};
        ++c.count;
        poison(p);
    }

    // Blocks cached on the calling thread.
    static std::size_t cachedOnThisThread() noexcept { return t_cache.count; }

private:
    struct Block {
        Block* next;
    };
    // Trivial, so it lives (and stays readable) for the whole life of its thread.
    struct Cache {
        Block* head = nullptr;
        std::size_t count = 0;
        bool reaperArmed = false;
        bool closed = false;
    };
    // Returns the thread's cache to the heap when the thread ends.
    struct Reaper {
        ~Reaper()
        {
            Cache& c = t_cache;
            c.closed = true;
            while (Block* b = c.head) {
                unpoison(b);
                c.head = b->next;
                ::operator delete(b);
            }
            c.count = 0;
        }
    };

    static void armReaper() noexcept
    {
        // Constructed (and its clean-up registered) on the first release of the thread.
        static thread_local Reaper reaper;
        (void)reaper;
        t_cache.reaperArmed = true;
    }

    static void poison([[maybe_unused]] void* p) noexcept
    {
#ifdef NV_BLOCKPOOL_ASAN
        ASAN_POISON_MEMORY_REGION(p, Size);
#endif
    }
    static void unpoison([[maybe_unused]] void* p) noexcept
    {
#ifdef NV_BLOCKPOOL_ASAN
        ASAN_UNPOISON_MEMORY_REGION(p, Size);
#endif
    }

    static inline thread_local Cache t_cache{};
};

} // namespace nv
