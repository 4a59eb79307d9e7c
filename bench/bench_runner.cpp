// How fast the runner's script mode plays a league battle: game seconds per real second, from
// the start popup's touch to the result popup, the way a play script waits for it (`until image
// ...text_topresult.png`) and, for comparison, with a plain `wait` of the same game time. The
// battle is the real scene on the test harness (fixed seed, a full crew on each side), the
// result request answered at once, so the figure is the runner's and the game's work alone.
//
//   scripts/bench --benchmark_filter=Battle --benchmark_repetitions=15

#include "Events.hpp"
#include "ScreenIndex.hpp"
#include "Script.hpp"

#include "battle/BattleFixture.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

namespace {

constexpr const char* kUntilResult = "until image image/game/text_topresult.png 90";

class BattleRun : public BattleTest, public host::ScriptHost {
public:
    void TestBody() override {}

    // The battle's start popup touched and its countdown run: the fight is on.
    void begin()
    {
        SetUp();
        account();
        startBattle();
        side->onSend = [this](const ScriptedJavaSide::SentPacket& p) {
            if (p.header.nCommand == CMD_BATTLE_RESULT)
                m_answer = true;
        };
        touchToStart();
    }
    void end() { TearDown(); }

    // Runs one script line; the game seconds it took, or -1 when it failed.
    double run(const std::string& line)
    {
        std::ostringstream out;
        host::EventLog events(host::EventFormat::Text, out);
        host::ScriptRunner runner(*this, events, host::ScriptRunner::Options{90.0});
        host::ParsedLine parsed = host::parseScriptLine(line, 1);
        const double start = now();
        if (!parsed.command || runner.run(*parsed.command).status != host::ScriptOutcome::Status::Done)
            return -1;
        return now() - start;
    }

    // ScriptHost: the harness's virtual clock; the server's answer comes before the next frame.
    void step() override
    {
        if (m_answer) {
            m_answer = false;
            side->deliverResponse(CMD_BATTLE_RESULT, 1, battletest::battleResultBody({}));
        }
        frame();
    }
    double now() const override { return const_cast<BattleRun*>(this)->EngineTest::now(); }
    bool ended() const override { return false; }

private:
    bool m_answer = false;
};

void measure(benchmark::State& state, bool withUntil)
{
    // The game time the fight takes, for the `wait` variant.
    static double s_battleSeconds = [] {
        BattleRun probe;
        probe.begin();
        const double t = probe.run(kUntilResult);
        probe.end();
        return t;
    }();
    if (s_battleSeconds <= 0) {
        state.SkipWithError("the battle did not reach its result popup");
        return;
    }
    const std::string line = withUntil ? kUntilResult : "wait " + std::to_string(s_battleSeconds);
    double game = 0, real = 0;
    const std::size_t rebuildsBefore = host::ScreenIndex::instance().rebuilds();
    for (auto _ : state) {
        BattleRun battle;
        battle.begin();
        const auto t0 = std::chrono::steady_clock::now();
        const double took = battle.run(line);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        battle.end();
        if (took < 0) {
            state.SkipWithError("the script line failed");
            return;
        }
        state.SetIterationTime(seconds);
        game += took;
        real += seconds;
    }
    state.counters["game_s"] = s_battleSeconds;
    state.counters["x_real_time"] = real > 0 ? game / real : 0;
    // How often the screen index collected the battle scene again (its tree changed).
    state.counters["index_rebuilds"] = benchmark::Counter(
        static_cast<double>(host::ScreenIndex::instance().rebuilds() - rebuildsBefore), benchmark::Counter::kAvgIterations);
}

void BM_BattleFastForwardUntil(benchmark::State& state) { measure(state, true); }
void BM_BattleFastForwardWait(benchmark::State& state) { measure(state, false); }

BENCHMARK(BM_BattleFastForwardUntil)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BattleFastForwardWait)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
