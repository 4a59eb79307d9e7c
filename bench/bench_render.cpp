// One frame of the lobby's main screen (the league screen open, a full crew, the resource bar
// and the bottom buttons) drawn off-screen at 800 x 480 with placeholders and the Korean font,
// as the runner's pictures and the desktop window draw it.

#include "app/AppConfig.hpp"
#include "app/GameApp.hpp"
#include "game/Startup.hpp"
#include "lobby/MainMenu.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "net/JavaSide.hpp"
#include "support/ScriptedJavaSide.hpp"
#include "platform/Engine.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Paths.hpp"
#include "platform/TextMetrics.hpp"
#include "platform/render/Fonts.hpp"
#include "platform/render/PngWriter.hpp"
#include "platform/render/Renderer.hpp"

#include <SDL_image.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>

namespace {

struct Lobby {
    std::filesystem::path dataDir;
    bool ok = false;

    Lobby()
    {
        dataDir = std::filesystem::temp_directory_path() / ("novaren-bench-render-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir);
        nv::Paths::setDataDir(dataDir.string());
        if (const char* src = std::getenv("NOVAREN_SOURCE_DIR"))
            nv::Paths::setAssetDir(std::string(src) + "/assets");
        // Any table will do: nothing goes to a server.
        std::ofstream keys(dataDir / "keytable.bin", std::ios::binary);
        for (int i = 0; i < 320; ++i)
            keys.put(static_cast<char>((i * 37 + 11) & 0xFF));
        keys.close();
        AppConfig::destroyInstance();
        setJavaSide(std::make_shared<ScriptedJavaSide>());

        std::string error;
        if (const std::string font = nv::render::findKoreanFont(); !font.empty())
            if (auto fonts = nv::render::Fonts::open(font, error))
                nv::setTextMetrics(std::make_shared<nv::render::FontMetrics>(fonts));

        novarenStartApplication(800, 480);
        novarenStepFrame(0);
        MainMenu* lobby = MainMenu::fromScene(nv::Director::instance().getRunningScene());
        GameApp* app = GameApp::shared();
        if (!lobby || !app)
            return;
        // The title phase over, as the loading chain finds the lobby.
        lobby->stopAllActions();
        lobby->unscheduleAllCallbacks();
        lobby->removeAllChildrenWithCleanup(true);
        novarenStepFrame(0);
        app->m_strCaptainName = "벤치선장";
        app->m_nLevel = 12;
        app->m_nGold = 123456;
        app->m_nMineral = 78;
        app->m_nFuel = 40;
        app->m_nFuelMax = 60;
        for (int i = 0; i < 15; ++i) {
            CardInfo::Stats stats{};
            stats[0] = 10 + i;
            app->m_pCardList->add(nv::makeRef<CardInfo>(100 + i, 1 + i % 9, 1 + i % 5, 1 + i % 15, 1 + i % 6, 1,
                                                        "선원" + std::to_string(i), 5, 0, 0, 50, 3, 0, stats));
        }
        app->m_pShipList->add(nv::makeRef<BattleShipInfo>(1, 2, "함선", 1, BattleShipInfo::Triple{100, 100, 100},
                                                          BattleShipInfo::Triple{10, 10, 10}, 0, 0, 0, 0));
        lobby->initMainMenuBG();   // as the title left it
        lobby->startMain();
        for (int i = 0; i < 60; ++i)   // the league screen opens through an action
            novarenStepFrame(1.0 / 60.0);
        ok = true;
    }

    ~Lobby()
    {
        novarenShutdownApplication();
        nv::Director::destroyInstance();
        nv::MainQueue::destroyInstance();
        setJavaSide(nullptr);
        AppConfig::destroyInstance();
        nv::setTextMetrics(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};

// An off-screen renderer that has drawn the lobby once (its placeholders and texts are made on
// the first frame, then drawn every frame); null, with the benchmark skipped, when either fails.
std::unique_ptr<nv::render::Renderer> drawnLobby(benchmark::State& state, const Lobby& lobby)
{
    if (!lobby.ok) {
        state.SkipWithError("the lobby did not start");
        return nullptr;
    }
    std::string error;
    auto renderer = nv::render::Renderer::createOffscreen(800, 480, {}, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    renderer->drawFrame();
    return renderer;
}

void BM_DrawLobbyMainScreen(benchmark::State& state)
{
    Lobby lobby;
    auto renderer = drawnLobby(state, lobby);
    if (!renderer)
        return;
    for (auto _ : state) {
        renderer->drawFrame();
        benchmark::DoNotOptimize(renderer->pixelAt(400, 240));
    }
    state.counters["text"] = renderer->hasText() ? 1 : 0;
}
BENCHMARK(BM_DrawLobbyMainScreen)->Unit(benchmark::kMillisecond);

// One picture of that screen, three ways side by side: the general encoder at its default
// compression (what the runner used), our fast lossless writer, and what the game's thread
// still pays when the picture is handed to the writer's thread (the copy; the encode runs
// elsewhere). Bytes: the file's size, the price of the faster compression.
enum class PictureWay { General, Fast, HandedOver };

void pictureOfTheLobby(benchmark::State& state, PictureWay way)
{
    Lobby lobby;
    auto renderer = drawnLobby(state, lobby);
    if (!renderer)
        return;
    std::string error;
    const std::string file = (lobby.dataDir / "picture.png").string();
    nv::render::PictureQueue queue;
    for (auto _ : state) {
        bool ok = true;
        switch (way) {
        case PictureWay::General:
            ok = IMG_SavePNG(renderer->surface(), file.c_str()) == 0;
            break;
        case PictureWay::Fast:
            ok = renderer->savePng(file, error);
            break;
        case PictureWay::HandedOver:
            ok = renderer->savePngLater(queue, file, error);
            state.PauseTiming();
            error = queue.flush();
            ok = ok && error.empty();
            state.ResumeTiming();
            break;
        }
        if (!ok) {
            state.SkipWithError("the picture was not written");
            return;
        }
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file, ec));
}

void BM_LobbyPictureGeneralEncoder(benchmark::State& state) { pictureOfTheLobby(state, PictureWay::General); }
void BM_LobbyPictureFastEncoder(benchmark::State& state) { pictureOfTheLobby(state, PictureWay::Fast); }
void BM_LobbyPictureHandedOver(benchmark::State& state) { pictureOfTheLobby(state, PictureWay::HandedOver); }
BENCHMARK(BM_LobbyPictureGeneralEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LobbyPictureFastEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LobbyPictureHandedOver)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
