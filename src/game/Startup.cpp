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

#include <memory>

namespace {

std::unique_ptr<GameApp> g_startedApp;

} // namespace

void novarenStartApplication(int width, int height)
{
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
    nv::Director::instance().mainLoop(static_cast<float>(seconds));
}

GameApp* novarenStartedApplication()
{
    return g_startedApp.get();
}

void novarenShutdownApplication()
{
    g_startedApp.reset();
}
