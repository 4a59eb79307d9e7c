// The director: scene stack, pausing the covered scene, frame step, application end, screen size.

#include "support/EngineTest.hpp"

#include "platform/MainQueue.hpp"

#include <gmock/gmock.h>

#include <thread>

namespace {

class DirectorTest : public EngineTest {
protected:
    std::vector<std::string> events;
    // Call this before the scene changes to be recorded, since only later events reach the list.
    void listen()
    {
        director().addSceneListener([this](nv::SceneEvent e, nv::Scene*) { events.push_back(nv::sceneEventName(e)); });
    }
};

TEST_F(DirectorTest, SceneChangesTakeEffectAtTheNextFrame)
{
    listen();
    auto lobby = nv::Scene::create();
    director().runWithScene(lobby);
    // Running, pushing and popping only record a request. The running scene stays the same until
    // the next frame carries it out, so code may ask for a change from inside a callback.
    EXPECT_EQ(director().getRunningScene(), nullptr);
    frame();
    EXPECT_EQ(director().getRunningScene(), lobby.get());
    EXPECT_TRUE(lobby->isRunning());

    auto battle = nv::Scene::create();
    director().pushScene(battle);
    EXPECT_EQ(director().getRunningScene(), lobby.get());
    frame();
    EXPECT_EQ(director().getRunningScene(), battle.get());
    EXPECT_FALSE(lobby->isRunning());
    // The covered lobby stays on the stack, though it no longer runs; that is how popScene can
    // return to it.
    EXPECT_EQ(director().getSceneStack().size(), 2u);

    director().popScene();
    frame();
    EXPECT_EQ(director().getRunningScene(), lobby.get());
    EXPECT_TRUE(lobby->isRunning());
    EXPECT_THAT(events, testing::ElementsAre("run", "push", "pop"));
}

TEST_F(DirectorTest, CoveredSceneIsPausedAndResumesWhereItWas)
{
    // The lobby's one-second timer and its scrolling background stop during a battle.
    auto lobby = nv::Scene::create();
    runScene(lobby);
    int ticks = 0;
    lobby->schedule([&](float) { ++ticks; }, 1.0f, "checkProduct");
    auto cloud = nv::Sprite::create("image/common/main.png");
    cloud->setPosition({0, 0});
    lobby->addChild(cloud);
    // 800 points in 48 s make 200 points in the first 12 s.
    cloud->runAction(nv::MoveBy::create(48.0f, {-800, 0}));
    advance(12.0);
    EXPECT_EQ(ticks, 12);

    director().pushScene(nv::Scene::create());
    frame();
    advance(60.0);
    EXPECT_EQ(ticks, 12);
    // The frame that carries out the push still steps the lobby once, moving the cloud by 800 / 48
    // / 60, about 0.28 points. The 60 s after it must add nothing.
    EXPECT_NEAR(cloud->getPosition().x, -200.0f - 800.0f / 48 / 60, 0.01f);   // the push frame still ran

    director().popScene();
    frame();
    advance(3.0);
    // Twelve ticks before the battle and three after it; the covered minute is not made up for.
    EXPECT_EQ(ticks, 15);
}

TEST_F(DirectorTest, PoppedAndReplacedScenesAreCleanedUp)
{
    runEmptyScene();
    auto battle = nv::Scene::create();
    int battleTicks = 0;
    battle->schedule([&](float) { ++battleTicks; }, 0.5f, "gameTimer");
    director().pushScene(battle);
    frame();
    advance(1.0);
    EXPECT_EQ(battleTicks, 2);
    director().popScene();
    frame();
    // The local pointer keeps the popped scene alive, so it can be asked whether its timer is
    // gone.
    EXPECT_FALSE(battle->isScheduled("gameTimer"));

    auto next = nv::Scene::create();
    auto replaced = runningScene();
    // runningScene gives a plain pointer, and replacing the scene may drop its last owner. This
    // reference keeps it valid for the check at the end.
    nv::RefPtr<nv::Scene> keep(replaced);
    replaced->schedule([](float) {}, 1.0f, "x");
    director().replaceScene(next);
    frame();
    EXPECT_EQ(runningScene(), next.get());
    EXPECT_FALSE(replaced->isScheduled("x"));
}

TEST_F(DirectorTest, PoppingTheLastSceneOrEndingStopsTheApplication)
{
    listen();
    auto scene = nv::Scene::create();
    runScene(scene);
    int ticks = 0;
    // An interval of 0 makes the timer fire on each frame.
    scene->schedule([&](float) { ++ticks; }, 0.0f, "every");
    director().end();
    // Ending is also put off until the next frame, so the current one can finish.
    EXPECT_FALSE(director().hasEnded());
    frame();
    EXPECT_TRUE(director().hasEnded());
    EXPECT_EQ(director().getRunningScene(), nullptr);
    // Noted after the ending frame, so a tick within that frame does not matter.
    const int before = ticks;
    frames(10);
    EXPECT_EQ(ticks, before);
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(events.back(), "end");

    // A director that has ended is thrown away, so the second half starts with a fresh one.
    // Popping its only scene must end the application just as end() does.
    nv::Director::destroyInstance();
    runEmptyScene();
    director().popScene();
    frame();
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(DirectorTest, StoppedAnimationFreezesAndRestartDropsTheGap)
{
    runEmptyScene();
    int ticks = 0;
    runningScene()->schedule([&](float) { ++ticks; }, 1.0f, "t");
    director().stopAnimation();
    // Five seconds pass while stopped; counted, they would give five ticks.
    frame(5.0f);
    EXPECT_EQ(ticks, 0);
    director().startAnimation();
    frame(100.0f);   // the host's first delta after resuming covers the whole pause
    EXPECT_EQ(ticks, 0);
    // One tick after exactly one second shows that neither the stopped time nor the long first
    // delta was added to the timer.
    advance(1.0);
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorTest, FrameStepDrainsTheMainQueueBeforeTimers)
{
    runEmptyScene();
    std::vector<std::string> order;
    runningScene()->schedule([&](float) { order.push_back("timer"); }, 0.0f, "t");
    std::thread worker([&] { nv::MainQueue::instance().post([&] { order.push_back("posted"); }); });
    // Joining makes sure the function is queued before the frame runs. The worker only posts it;
    // the vector itself is touched on the main thread alone.
    worker.join();
    EXPECT_TRUE(order.empty());   // nothing runs outside the main thread's frame step
    frame();
    EXPECT_THAT(order, testing::ElementsAre("posted", "timer"));
}

TEST_F(DirectorTest, DesignResolutionAndPixelConversion)
{
    auto& d = director();
    d.setFrameSize({1600, 1200});
    // ExactFit scales each axis by itself: 1600 / 800 = 2 across and 1200 / 480 = 2.5 down.
    d.setDesignResolutionSize(800, 480, nv::ResolutionPolicy::ExactFit);
    EXPECT_EQ(d.getWinSize(), nv::Size(800, 480));
    EXPECT_EQ(d.getVisibleSize(), nv::Size(800, 480));
    // Window pixels start at the top-left corner; design points at the bottom-left.
    const nv::Vec2 p = d.convertFramePixelsToDesign({400, 300});
    EXPECT_FLOAT_EQ(p.x, 200.0f);
    EXPECT_FLOAT_EQ(p.y, 360.0f);
    const nv::Vec2 back = d.convertDesignToFramePixels(p);
    EXPECT_FLOAT_EQ(back.x, 400.0f);
    EXPECT_FLOAT_EQ(back.y, 300.0f);

    d.setAnimationInterval(1.0 / 60);
    d.setDisplayStats(false);
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(d.isDisplayStats());
}

TEST_F(DirectorTest, DestroyInstanceLeavesNothingBehind)
{
    runEmptyScene();
    auto held = nv::Sprite::create("image/common/r1.png");
    runningScene()->addChild(held);
    held->runAction(nv::RotateBy::create(10.0f, 360));
    held->schedule([](float) {}, 1.0f, "t");
    // The sprite is still held here, so tearing down the director must stop it and remove its
    // timer without relying on its destructor.
    nv::Director::destroyInstance();
    EXPECT_EQ(nv::Director::existing(), nullptr);
    EXPECT_FALSE(held->isRunning());
    EXPECT_FALSE(held->isScheduled("t"));
    held.reset();   // dying after the director is gone is fine
    // Asked through existing(), which does not create a director: the sprite's end must not have
    // brought one back.
    EXPECT_EQ(nv::Director::existing(), nullptr);
    EXPECT_EQ(director().getRunningScene(), nullptr);   // a fresh one starts empty
    EXPECT_EQ(director().getScheduler().count(), 0u);
}

TEST_F(DirectorTest, ApplicationLaunchesOnce)
{
    struct App : nv::Application {
        int launches = 0;
        bool applicationDidFinishLaunching() override { ++launches; return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    };
    auto& app = makeApp<App>();
    EXPECT_EQ(nv::Application::instance(), &app);
    // Both runs report success, but the launch hook may run just once.
    EXPECT_TRUE(app.run());
    EXPECT_TRUE(app.run());
    // Read before destroyApp, since app refers to the object that call ends.
    EXPECT_EQ(app.launches, 1);
    destroyApp();
    EXPECT_EQ(nv::Application::instance(), nullptr);
}

} // namespace
