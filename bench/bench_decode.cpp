// Decoding the largest crew list a server sends (409 card records of 140 bytes), against a
// memcpy of the same bytes measured in the same iteration: the decoder alone (record::readCard
// into the list), and the whole receive path (NativeCReadCB, the dispatcher and the card-list
// handler) of the signed-in lobby. The counters give each side's time and their ratio.

#include "BenchLobby.hpp"
#include "CountingNew.hpp"

#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/RecordReaders.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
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

// Every iteration copies `body` with memcpy, then runs `work`, each timed apart; the iteration's
// time is the work's alone.
template <class Work>
SideBySide againstMemcpy(benchmark::State& state, const Bytes& body, Work&& work)
{
    std::vector<unsigned char> copy(body.size());
    SideBySide t;
    for (auto _ : state) {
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

void BM_CardListDecodeVsMemcpy(benchmark::State& state)
{
    const Bytes body = cardListBody();
    const GameContent content =
        GameContent::loadFromDirectory(std::string(std::getenv("NOVAREN_SOURCE_DIR") ? std::getenv("NOVAREN_SOURCE_DIR") : ".") + "/assets");
    nv::RefArray<CardInfo> list;
    const SideBySide t = againstMemcpy(state, body, [&] {
        const wire::PacketReader reader(body.data(), body.size());
        list.clear();
        const std::size_t n = reader.fitCount(0, kCardSize, kCards);
        for (std::size_t i = 0; i < n; ++i)
            list.add(record::readCard(reader, i * kCardSize, content.cardNames));
        benchmark::DoNotOptimize(list.count());
    });
    report(state, t.copyNs, t.workNs, "decode_ns");
}
BENCHMARK(BM_CardListDecodeVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
