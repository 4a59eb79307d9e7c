// The flight recorder's cost: one frame step of the signed-in lobby with and without the
// recorder (side by side in one run, so the ratio holds on a noisy machine), recording one
// received packet of a few sizes, the once-a-second checksums, and the ring's memory after ten
// minutes of a real session's inputs (the first day of scripts/play, recorded, fed again and
// again).

#include "BenchLobby.hpp"

#include "app/SessionRecording.hpp"
#include "record/Recorder.hpp"
#include "record/SessionFormat.hpp"
#include "platform/Director.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// arg 0: the lobby alone; arg 1: with the recorder around each step, as the game's frame entry
// calls it, checksums once a second of game time included.
void BM_LobbyFrame(benchmark::State& state)
{
    const bool recording = state.range(0) == 1;
    MainScreenLobby lobby;
    if (!lobby.start()) {
        state.SkipWithError("the main screen was not reached");
        lobby.stop();
        return;
    }
    rec::Recorder recorder;
    recorder.setChecksums(screenChecksum, sessionStateChecksum);
    for (auto _ : state) {
        if (recording) {
            recorder.frameBegin(1.0 / 60.0);
            lobby.step();
            recorder.frameEnd();
        } else {
            lobby.step();
        }
    }
    if (recording)
        state.counters["ring KiB"] = static_cast<double>(recorder.ringBytes()) / 1024.0;
    state.SetLabel(recording ? "recorded" : "plain");
    lobby.stop();
}
BENCHMARK(BM_LobbyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One received packet into the ring (the copy, the record framing, and the block sealing it
// pays its share of).
void BM_RecordPacketIn(benchmark::State& state)
{
    rec::Recorder recorder;
    std::vector<unsigned char> header(16, 1), body(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<unsigned char>((i * 131) ^ (i >> 3));
    std::size_t n = 0;
    for (auto _ : state) {
        if (++n % 8 == 0)
            recorder.frameBegin(1.0 / 60.0);   // blocks seal between frames
        recorder.packetIn(11, header.data(), header.size(), body.data(), body.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RecordPacketIn)->Arg(64)->Arg(4200)->Arg(57328)->Unit(benchmark::kMicrosecond);

// The once-a-second checks on the lobby's main screen.
void BM_Checksums(benchmark::State& state)
{
    MainScreenLobby lobby;
    if (!lobby.start()) {
        state.SkipWithError("the main screen was not reached");
        lobby.stop();
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(screenChecksum());
        benchmark::DoNotOptimize(sessionStateChecksum());
    }
    lobby.stop();
}
BENCHMARK(BM_Checksums)->Unit(benchmark::kMicrosecond);

// Ten minutes of play: the recorded first day's records fed into a recorder again and again
// (its frame steps advance the clock), with the default ring.
void BM_RingTenMinutes(benchmark::State& state)
{
    const char* src = std::getenv("NOVAREN_SOURCE_DIR");
    const rec::ReadResult session =
        rec::readSessionFile(std::string(src ? src : ".") + "/fuzz/corpus/session_file/first-day.nvs");
    if (!session) {
        state.SkipWithError(("no recorded session: " + session.error.message).c_str());
        return;
    }
    std::size_t bytes = 0, blocks = 0;
    std::uint64_t records = 0;
    for (auto _ : state) {
        nv::Director::destroyInstance();
        rec::Recorder recorder;
        double played = 0;
        while (played < 600.0) {
            for (const rec::Record& r : session.file->records) {
                switch (static_cast<rec::Kind>(r.kind)) {
                case rec::Kind::Frame: {
                    const double dt = rec::decodeFrame(r.payload)->dt;
                    recorder.frameBegin(dt);
                    nv::Director::instance().mainLoop(static_cast<float>(dt));
                    played += dt;
                    break;
                }
                case rec::Kind::PacketIn: {
                    auto p = rec::decodePacketIn(r.payload);
                    recorder.packetIn(p->command, p->header.data(), p->header.size(), p->body.data(), p->body.size());
                    break;
                }
                case rec::Kind::PacketOut:
                    recorder.packetOut(*rec::decodePacketOut(r.payload));
                    break;
                case rec::Kind::Touch: {
                    auto t = rec::decodeTouch(r.payload);
                    recorder.touch(static_cast<nv::TapTouch>(t->phase), t->id, {t->x, t->y});
                    break;
                }
                case rec::Kind::Checksum:
                    recorder.frameEnd();
                    break;
                default:
                    break;
                }
            }
        }
        bytes = recorder.ringBytes();
        blocks = recorder.blockCount();
        records = recorder.records();
        const std::size_t file = recorder.fileBytes("measured").size();
        state.counters["file KiB"] = static_cast<double>(file) / 1024.0;
    }
    nv::Director::destroyInstance();
    state.counters["ring KiB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_RingTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
