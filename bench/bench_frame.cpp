// One engine frame step (main queue, timers, actions, scene changes) over a lobby-sized scene:
// a few hundred sprites, labels and menu items, most of them animated, plus timers and a list.
// Also one tap through a stack of menus, the way every button press reaches the game; the heap
// allocations of a frame step; and the removal of a layer of animated, timed nodes.

#include "CountingNew.hpp"

#include "platform/Engine.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Paths.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

class BenchList : public nv::Layer, public nv::TableViewDataSource {
public:
    static nv::RefPtr<BenchList> create() { return nv::RefPtr<BenchList>(new BenchList()); }
    nv::Size cellSizeForTable(nv::TableView*) override { return {220, 50}; }
    std::size_t numberOfCellsInTableView(nv::TableView*) override { return 400; }
    nv::RefPtr<nv::TableViewCell> tableCellAtIndex(nv::TableView* table, std::size_t idx) override
    {
        auto cell = table->dequeueCell();
        if (!cell) {
            cell = nv::TableViewCell::create();
            cell->addChild(nv::Sprite::create("image/common/bar_unsc.png"), 0, 1);
            cell->addChild(nv::Label::create("", "Helvetica", 18), 1, 2);
        }
        cell->getChildByTag<nv::Label>(2)->setString("row " + std::to_string(idx));
        return cell;
    }

private:
    BenchList() = default;
};

void startEngine()
{
    nv::Director::destroyInstance();
    nv::MainQueue::destroyInstance();
    if (const char* src = std::getenv("NOVAREN_SOURCE_DIR"))
        nv::Paths::setAssetDir(std::string(src) + "/assets");
    nv::Director::instance().setDesignResolutionSize(800, 480, nv::ResolutionPolicy::ExactFit);
}

// Builds the scene: `groups` groups of one animated sprite, one label, one menu with two items;
// every fourth group has a timer. 300 groups are about 1500 nodes.
nv::TableView* buildScene(int groups, int& timerCalls)
{
    auto& director = nv::Director::instance();
    auto scene = nv::Scene::create();
    auto layer = nv::Layer::create();
    scene->addChild(layer, 20);
    for (int i = 0; i < groups; ++i) {
        const float x = static_cast<float>((i * 37) % 800);
        const float y = static_cast<float>((i * 53) % 480);
        auto sprite = nv::Sprite::create("image/common/r1.png");
        sprite->setPosition({x, y});
        layer->addChild(sprite, i % 7);
        switch (i % 3) {
        case 0: sprite->runAction(nv::RepeatForever::create(nv::RotateBy::create(1.0f, 360))); break;
        case 1:
            sprite->runAction(nv::RepeatForever::create(nv::Sequence::create(
                {nv::MoveBy::create(0.5f, {0, -2}), nv::MoveBy::create(0.5f, {0, 2})})));
            break;
        default:
            sprite->runAction(nv::RepeatForever::create(
                nv::Sequence::create({nv::FadeTo::create(0.8f, 80), nv::FadeTo::create(0.8f, 255)})));
        }
        auto label = nv::Label::create("label " + std::to_string(i), "Helvetica", 18);
        label->setPosition({x, y - 20});
        layer->addChild(label, 8);
        auto a = nv::MenuItemImage::create("image/common/btn_ok_off.png", "image/common/btn_ok_on.png");
        auto b = nv::MenuItemImage::create("image/common/btn_no_off.png", "image/common/btn_no_on.png");
        auto menu = nv::Menu::create({a, b});
        menu->alignItemsHorizontallyWithPadding(20);
        menu->setPosition({x, y});
        layer->addChild(menu, 9);
        if (i % 4 == 0)
            label->schedule([&timerCalls](float) { ++timerCalls; }, 0.1f * static_cast<float>(1 + i % 10),
                            "tick");
    }
    auto list = BenchList::create();
    scene->addChild(list);
    auto table = nv::TableView::create(list.get(), {220, 188});
    table->setPosition({560, 200});
    scene->addChild(table, 100);
    table->reloadData();
    director.runWithScene(scene);
    director.mainLoop(0);
    return table.get();
}

void BM_FrameStep(benchmark::State& state)
{
    startEngine();
    int timerCalls = 0;
    nv::TableView* table = buildScene(static_cast<int>(state.range(0)), timerCalls);
    const nv::Vec2 top = table->getContentOffset();
    int frame = 0;
    const std::uint64_t before = bench::allocationsOnThisThread();
    for (auto _ : state) {
        // The list scrolls a little every frame, bringing rows in and out.
        table->setContentOffset(top + nv::Vec2{0, static_cast<float>((frame++ * 3) % 19000)});
        nv::Director::instance().mainLoop(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(timerCalls);
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocationsOnThisThread() - before) / static_cast<double>(frame);
    state.counters["actions"] = static_cast<double>(nv::Director::instance().getActionManager().targetCount());
    state.counters["timers"] = static_cast<double>(nv::Director::instance().getScheduler().count());
    nv::Director::destroyInstance();
}
BENCHMARK(BM_FrameStep)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

// The same scene standing still (no scrolling, so no row changes its text): its actions and
// timers run but none starts or ends. "allocs/frame" is what one frame step allocated.
void BM_FrameAllocations(benchmark::State& state)
{
    startEngine();
    int timerCalls = 0;
    buildScene(static_cast<int>(state.range(0)), timerCalls);
    for (int i = 0; i < 10; ++i)
        nv::Director::instance().mainLoop(1.0f / 60.0f);   // settle: first-frame work is done
    std::uint64_t allocations = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocationsOnThisThread();
        nv::Director::instance().mainLoop(1.0f / 60.0f);
        allocations += bench::allocationsOnThisThread() - before;
        ++frames;
    }
    benchmark::DoNotOptimize(timerCalls);
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["actions"] = static_cast<double>(nv::Director::instance().getActionManager().targetCount());
    state.counters["timers"] = static_cast<double>(nv::Director::instance().getScheduler().count());
    nv::Director::destroyInstance();
}
BENCHMARK(BM_FrameAllocations)->Arg(300)->Unit(benchmark::kMicrosecond);

// A layer of n sprites, each with a running action and a timer, on the running scene.
nv::RefPtr<nv::Layer> animatedLayer(int n, int& timerCalls)
{
    auto layer = nv::Layer::create();
    for (int i = 0; i < n; ++i) {
        auto sprite = nv::Sprite::create("image/common/r1.png");
        sprite->setPosition({static_cast<float>(i % 800), static_cast<float>(i % 480)});
        sprite->runAction(nv::RepeatForever::create(nv::Sequence::create(
            {nv::MoveBy::create(0.5f, {0, -2}), nv::MoveBy::create(0.5f, {0, 2})})));
        sprite->schedule([&timerCalls](float) { ++timerCalls; }, 0.25f, "tick");
        layer->addChild(sprite, i * 5 / n);   // in drawing order: the set-up stays short
    }
    nv::Director::instance().getRunningScene()->addChild(layer, 50);
    nv::Director::instance().mainLoop(1.0f / 60.0f);
    return layer;
}

// The layer removed from the running scene (with clean-up) and freed, plus the frame step after
// it. The scene keeps a lobby's worth of other animated, timed nodes, so the clean-up also has
// entries of others to get past.
void BM_LayerTeardown(benchmark::State& state)
{
    startEngine();
    int timerCalls = 0;
    buildScene(100, timerCalls);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto layer = animatedLayer(n, timerCalls);
        state.ResumeTiming();

        layer->removeFromParent();
        layer.reset();
        nv::Director::instance().mainLoop(0);
    }
    benchmark::DoNotOptimize(timerCalls);
    state.SetComplexityN(n);
    nv::Director::destroyInstance();
}
BENCHMARK(BM_LayerTeardown)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

// The same layer emptied in place (removeAllChildren: each child leaves with clean-up, one by one).
void BM_LayerRemoveAllChildren(benchmark::State& state)
{
    startEngine();
    int timerCalls = 0;
    buildScene(100, timerCalls);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto layer = animatedLayer(n, timerCalls);
        state.ResumeTiming();

        layer->removeAllChildren();
        nv::Director::instance().mainLoop(0);

        state.PauseTiming();
        layer->removeFromParent();
        layer.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(timerCalls);
    state.SetComplexityN(n);
    nv::Director::destroyInstance();
}
BENCHMARK(BM_LayerRemoveAllChildren)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_TapThroughMenus(benchmark::State& state)
{
    startEngine();
    int timerCalls = 0;
    buildScene(static_cast<int>(state.range(0)), timerCalls);
    auto& touches = nv::Director::instance().getTouchDispatcher();
    for (auto _ : state)
        benchmark::DoNotOptimize(touches.tap({-500, -500}));   // no item there: every menu is asked
    nv::Director::destroyInstance();
}
BENCHMARK(BM_TapThroughMenus)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
