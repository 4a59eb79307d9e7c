// Decoding the largest crew list a server sends (409 card records of 140 bytes), against a
// memcpy of the same bytes measured in the same iteration: the list decoder alone
// (record::readCardList, its old cards free for reuse or all held by a screen), the floor of
// plain writes under it, and the whole receive path (NativeCReadCB, the dispatcher and the
// card-list handler) of the signed-in lobby. The counters give each side's time and their ratio.

#include "BenchLobby.hpp"
#include "CountingNew.hpp"

#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/RecordReaders.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using signin::Bytes;

constexpr int kCards = 409;
constexpr std::size_t kCardSize = 140;

using Clock = std::chrono::steady_clock;

// 409 card records at literal offsets, every field set.
Bytes cardListBody()
{
    Bytes b(kCards * kCardSize, 0);
    for (int i = 0; i < kCards; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * kCardSize;
        signin::putI32(b, at + 0, 1000 + i);
        signin::putI32(b, at + 4, 1 + i % 50);
        signin::putI32(b, at + 8, 1 + i % 8);
        signin::putI32(b, at + 12, 1 + i % 15);
        signin::putI32(b, at + 16, i < 15 ? 1 + i : 0);
        signin::putI32(b, at + 20, 1 + i % 2);
        for (std::size_t f = 44; f < 68; f += 4)
            signin::putI32(b, at + f, 10 + i % 20);
        for (std::size_t s = 0; s < 18; ++s)
            signin::putI32(b, at + 68 + 4 * s, 5 + static_cast<int>(s) + i % 30);
    }
    return b;
}

double nanos(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::nano>(b - a).count();
}

// Sets the counters of a side-by-side run: both totals per iteration and their ratio.
void report(benchmark::State& state, double copyNs, double workNs, const char* work)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["memcpy_ns"] = copyNs / n;
    state.counters[work] = workNs / n;
    state.counters["ratio"] = copyNs > 0 ? workNs / copyNs : 0;
}

struct SideBySide {
    double copyNs = 0;
    double workNs = 0;
};

// Every iteration runs `prepare` untimed, copies `body` with memcpy, then runs `work`, the last
// two timed apart; the iteration's time is the work's alone.
template <class Work, class Prepare>
SideBySide againstMemcpy(benchmark::State& state, const Bytes& body, Work&& work, Prepare&& prepare)
{
    std::vector<unsigned char> copy(body.size());
    SideBySide t;
    for (auto _ : state) {
        prepare();
        const auto t0 = Clock::now();
        std::memcpy(copy.data(), body.data(), body.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        work();
        const auto t2 = Clock::now();
        t.copyNs += nanos(t0, t1);
        t.workNs += nanos(t1, t2);
        state.SetIterationTime(nanos(t1, t2) * 1e-9);
    }
    return t;
}

template <class Work>
SideBySide againstMemcpy(benchmark::State& state, const Bytes& body, Work&& work)
{
    return againstMemcpy(state, body, std::forward<Work>(work), [] {});
}

GameContent assetContent()
{
    const char* source = std::getenv("NOVAREN_SOURCE_DIR");
    return GameContent::loadFromDirectory(std::string(source ? source : ".") + "/assets");
}

// The list answer sent again (as the loading chain and every refresh do): each card of the old
// list, held by the list alone, is overwritten in place.
void BM_CardListDecodeVsMemcpy(benchmark::State& state)
{
    const Bytes body = cardListBody();
    const GameContent content = assetContent();
    nv::RefArray<CardInfo> list;
    const SideBySide t = againstMemcpy(state, body, [&] {
        const wire::PacketReader reader(body.data(), body.size());
        benchmark::DoNotOptimize(record::readCardList(list, reader, 0, kCards, content.cardNames));
    });
    report(state, t.copyNs, t.workNs, "decode_ns");
}
BENCHMARK(BM_CardListDecodeVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same answer while a screen holds every card of the old list (untimed, before each
// iteration, the holder takes the list's cards and lets go of the ones it held): no card can be
// reused, each becomes a new one.
void BM_CardListDecodeAllHeldVsMemcpy(benchmark::State& state)
{
    const Bytes body = cardListBody();
    const GameContent content = assetContent();
    nv::RefArray<CardInfo> list;
    nv::RefArray<CardInfo> screen;
    const SideBySide t = againstMemcpy(
        state, body,
        [&] {
            const wire::PacketReader reader(body.data(), body.size());
            benchmark::DoNotOptimize(record::readCardList(list, reader, 0, kCards, content.cardNames));
        },
        [&] { screen.items() = list.items(); });
    report(state, t.copyNs, t.workNs, "decode_ns");
}
BENCHMARK(BM_CardListDecodeAllHeldVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor under the decode: 409 objects of a card's size, side by side in one array, each
// written in place with its record's 140 bytes and the rest cleared, and nothing else (no
// field order, no name, no cost, no list). The rest is copied from a buffer of zeros: g++ turns
// a memset of that size into a string instruction whose start-up would dominate.
void BM_CardSizedWritesVsMemcpy(benchmark::State& state)
{
    const Bytes body = cardListBody();
    struct alignas(alignof(CardInfo)) Slot {
        unsigned char bytes[sizeof(CardInfo)];
    };
    static_assert(sizeof(Slot) == sizeof(CardInfo) && sizeof(CardInfo) >= kCardSize);
    constexpr std::size_t kRest = sizeof(Slot) - kCardSize;
    std::vector<Slot> slots(kCards);
    const std::vector<unsigned char> zeros(kRest, 0);
    const SideBySide t = againstMemcpy(state, body, [&] {
        for (std::size_t i = 0; i < kCards; ++i) {
            std::memcpy(slots[i].bytes, body.data() + i * kCardSize, kCardSize);
            std::memcpy(slots[i].bytes + kCardSize, zeros.data(), kRest);
        }
        benchmark::DoNotOptimize(slots.data());
        benchmark::ClobberMemory();
    });
    report(state, t.copyNs, t.workNs, "writes_ns");
}
BENCHMARK(BM_CardSizedWritesVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The signed-in lobby, from the test harness, answering its own card-list requests.
class SignedInLobby : public BenchLobby {
public:
    bool start()
    {
        signin::Account account;
        account.pushKeyKnown = 1;
        account.crewMax = 500;
        signIn(account, kCards, cardListBody(), 1, signin::ships({500}));
        return gameApp().m_pCardList && gameApp().m_pCardList->count() == static_cast<std::size_t>(kCards);
    }
    void answer(const Bytes& body) { respond(CMD_CARD_LIST, kCards, body); }
    std::size_t cards() { return gameApp().m_pCardList->count(); }
};

void BM_CardListReceivePathVsMemcpy(benchmark::State& state)
{
    SignedInLobby lobby;
    if (!lobby.start()) {
        state.SkipWithError("the lobby was not reached");
        lobby.stop();
        return;
    }
    const Bytes body = cardListBody();
    const SideBySide t = againstMemcpy(state, body, [&] { lobby.answer(body); });
    if (lobby.cards() != static_cast<std::size_t>(kCards))
        state.SkipWithError("the card list did not arrive");
    report(state, t.copyNs, t.workNs, "receive_ns");
    lobby.stop();
}
BENCHMARK(BM_CardListReceivePathVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
