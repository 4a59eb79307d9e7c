// The lobby's main screen as a player sees it after signing in: the test harness launches the
// game, types a login, and the scripted Java side answers the whole loading chain (login, crew
// and ship lists, notice board, gift check, battle constants, status and fuel countdowns). Then
// one frame step of that screen is measured, with the heap allocations it makes.

#include "BenchLobby.hpp"
#include "CountingNew.hpp"

#include "lobby/LeagueLayer.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class SignedInLobby : public BenchLobby {
public:
    // Signs in and waits on the main screen; false when the screen was not reached.
    bool start()
    {
        signin::Account account;
        account.pushKeyKnown = 1;
        std::vector<int> cardNumbers, shipNumbers;
        for (int i = 0; i < 30; ++i)
            cardNumbers.push_back(100 + i);
        for (int i = 0; i < 3; ++i)
            shipNumbers.push_back(500 + i);
        MainMenu& lobby = signIn(account, static_cast<int32_t>(cardNumbers.size()), signin::cards(cardNumbers),
                                 static_cast<int32_t>(shipNumbers.size()), signin::ships(shipNumbers));
        return lobby.currentMenu == MainMenu::kMenuLeague && lobby.leagueLayer && !lobby.titleLayer &&
               findSprite("image/ranking_battle_main/bar_top.png") && !waiting();
    }

    void step() { frame(kFrame); }
    std::size_t nodeCount()
    {
        std::size_t n = 0;
        runningScene()->visit([&](nv::Node&, int) { ++n; return true; });
        return n;
    }
};

void BM_LobbyMainScreenFrame(benchmark::State& state)
{
    SignedInLobby lobby;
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
