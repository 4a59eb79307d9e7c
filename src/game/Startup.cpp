// The hosts' start and frame entry points. The process keeps one GameApp from the first
// surface start on; a later start (the drawing context was lost and rebuilt) keeps it and its
// session.

#include "game/Startup.hpp"

#include "app/GameApp.hpp"
#include "lobby/GameScreens.hpp"
#include "platform/Content.hpp"
#include "platform/Director.hpp"
#include "platform/Log.hpp"
#include "platform/Notifications.hpp"
#include "platform/SessionTap.hpp"

#include <exception>
#include <memory>

namespace {

std::unique_ptr<GameApp> g_startedApp;

} // namespace

void novarenStartApplication(int width, int height)
{
    if (nv::SessionTap* tap = nv::sessionTap())
        tap->lifecycle(nv::TapLifecycle::SurfaceStart, width, height);
    auto& director = nv::Director::instance();
    if (GameApp::shared()) {
        // The drawing context was lost: what the engine drew with is read again and every part
        // that keeps drawing state of its own hears of it. Nothing of the session is touched.
        nv::log("novarenStartApplication: surface restarted (%d x %d); keeping the session", width, height);
        nv::Content::reset();
        director.setNextDeltaTimeZero(true);
        nv::Notifications::instance().post(nv::kComeToForegroundNotice);
        return;
    }
    director.setFrameSize(nv::Size{static_cast<float>(width), static_cast<float>(height)});
    g_startedApp = std::make_unique<GameApp>();
    installScreens(*g_startedApp);
    g_startedApp->run();
}

void novarenStepFrame(double seconds)
{
    nv::SessionTap* tap = nv::sessionTap();
    if (!tap) {
        nv::Director::instance().mainLoop(static_cast<float>(seconds));
        return;
    }
    tap->frameBegin(seconds);
    try {
        nv::Director::instance().mainLoop(static_cast<float>(seconds));
    } catch (const std::exception& e) {
        // The recording of what led here is the one thing worth keeping now.
        tap->gameLoopError(e.what());
        throw;
    } catch (...) {
        tap->gameLoopError("an unknown error");
        throw;
    }
    tap->frameEnd();
}

void novarenEnterBackground()
{
    if (nv::SessionTap* tap = nv::sessionTap())
        tap->lifecycle(nv::TapLifecycle::Background, 0, 0);
    if (GameApp* app = GameApp::shared())
        app->applicationDidEnterBackground();
}

void novarenEnterForeground()
{
    if (nv::SessionTap* tap = nv::sessionTap())
        tap->lifecycle(nv::TapLifecycle::Foreground, 0, 0);
    if (GameApp* app = GameApp::shared())
        app->applicationWillEnterForeground();
}

GameApp* novarenStartedApplication()
{
    return g_startedApp.get();
}

void novarenShutdownApplication()
{
    g_startedApp.reset();
}
