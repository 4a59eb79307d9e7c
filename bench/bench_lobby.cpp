// The lobby's main screen as a player sees it after signing in: the test harness launches the
// game, types a login, and the scripted Java side answers the whole loading chain (login, crew
// and ship lists, notice board, gift check, battle constants, status and fuel countdowns). Then
// one frame step of that screen is measured, with the heap allocations it makes.

#include "BenchLobby.hpp"
#include "CountingNew.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_LobbyMainScreenFrame(benchmark::State& state)
{
    MainScreenLobby lobby;
    if (!lobby.start()) {
        state.SkipWithError("the main screen was not reached");
        lobby.stop();
        return;
    }
    std::uint64_t allocations = 0, frames = 0, framesThatAllocated = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocationsOnThisThread();
        lobby.step();
        const std::uint64_t made = bench::allocationsOnThisThread() - before;
        allocations += made;
        framesThatAllocated += made > 0 ? 1 : 0;
        ++frames;
    }
    state.counters["nodes"] = static_cast<double>(lobby.nodeCount());
    state.counters["actions"] = static_cast<double>(nv::Director::instance().getActionManager().targetCount());
    state.counters["timers"] = static_cast<double>(nv::Director::instance().getScheduler().count());
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocating frames"] =
        static_cast<double>(framesThatAllocated) / static_cast<double>(frames);
    lobby.stop();
}
BENCHMARK(BM_LobbyMainScreenFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
