// The per-thread block caches behind the records that lists make and drop by the hundred.

#include "platform/BlockPool.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Probe {
    char bytes[72];
};
using Pool = nv::BlockPool<Probe>;

// Gives back what the calling thread's cache holds, so each test starts from an empty cache.
void drain()
{
    std::vector<void*> taken;
    while (Pool::cachedOnThisThread() > 0)
        taken.push_back(Pool::allocate());
    for (void* p : taken)
        ::operator delete(p);
}

TEST(BlockPool, AReleasedBlockIsTheNextOneHandedOutOnItsThread)
{
    drain();
    void* a = Pool::allocate();
    void* b = Pool::allocate();
    Pool::release(a);
    Pool::release(b);
    EXPECT_EQ(Pool::cachedOnThisThread(), 2u);
    EXPECT_EQ(Pool::allocate(), b);
    EXPECT_EQ(Pool::allocate(), a);
    EXPECT_EQ(Pool::cachedOnThisThread(), 0u);
    Pool::release(nullptr);
    EXPECT_EQ(Pool::cachedOnThisThread(), 0u);
    Pool::release(a);
    Pool::release(b);
    drain();
}

TEST(BlockPool, TheCacheHoldsAtMostItsLimitAndTheRestGoesBackToTheHeap)
{
    drain();
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < Pool::kMaxFree + 10; ++i)
        blocks.push_back(Pool::allocate());
    for (void* p : blocks)
        Pool::release(p);
    EXPECT_EQ(Pool::cachedOnThisThread(), Pool::kMaxFree);
    drain();
}

TEST(BlockPool, ABlockReleasedOnAnotherThreadJoinsThatThreadsCache)
{
    drain();
    void* made = Pool::allocate();
    std::size_t cachedThere = 0;
    std::thread([&] {
        Pool::release(made);
        cachedThere = Pool::cachedOnThisThread();
        // The thread's end gives its cache back to the heap (the leak checker would see it kept).
    }).join();
    EXPECT_EQ(cachedThere, 1u);
    EXPECT_EQ(Pool::cachedOnThisThread(), 0u);
}

// Objects of a thread destroyed after its cache was given back release straight to the heap.
struct LateRelease {
    void* block = nullptr;
    std::size_t* cachedAfter = nullptr;
    ~LateRelease()
    {
        Pool::release(block);
        *cachedAfter = Pool::cachedOnThisThread();
    }
};

TEST(BlockPool, ReleasesAfterTheThreadsCleanUpGoToTheHeap)
{
    std::size_t cachedAfter = 99;
    std::thread([&] {
        // Constructed before the cache's clean-up is armed, so destroyed after it ran.
        thread_local LateRelease late;
        late.cachedAfter = &cachedAfter;
        late.block = Pool::allocate();
        Pool::release(Pool::allocate());
    }).join();
    EXPECT_EQ(cachedAfter, 0u);
}

} // namespace
