// Touch dispatch: priorities, swallowing, menus' pressed looks and activation, layers, back key.

#include "support/EngineTest.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Checks who gets a touch when several delegates compete, by driving taps through the whole engine
// and reading back which callbacks ran. The fixture starts an empty scene, fills it with menus
// whose items append to a shared list of presses, and compares that list after each gesture. Lower
// priority numbers are asked first, so -129 here goes ahead of the menus' default of -128. One
// test leaves the engine out and runs a bare dispatcher against a simple sorted list for 3000
// pseudo-random steps. The rest cover pressed and disabled looks, layers that take touches, the
// back key and menu alignment.
constexpr int kPriorityMenu = -129;

class TouchTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before a scene is run on it; the tests then hang their
        // nodes on that scene through runningScene().
        EngineTest::SetUp();
        runEmptyScene();
    }

    // A full-screen menu of one item at the centre that records its presses.
    nv::RefPtr<nv::Menu> wallMenu(const std::string& name, nv::Node* parent, int priority = nv::Menu::kDefaultTouchPriority)
    {
        // The callback outlives this call, so it takes its own copy of the name. It also holds the
        // fixture pointer, which stays valid because the presses are made while the test runs.
        auto item = nv::MenuItemImage::create("image/common/pop_bg.png", "image/common/pop_bg.png",
                                              [this, name](nv::MenuItem*) { presses.push_back(name); });
        auto menu = nv::Menu::create({item});
        parent->addChild(menu);
        if (priority != nv::Menu::kDefaultTouchPriority) {
            // What the game's priority menu does once it is on the running scene.
            auto& d = director().getTouchDispatcher();
            // Being added to the running scene has already registered the menu at its default
            // priority. Taking it out and adding it again replaces that entry, so this must come
            // after addChild.
            d.removeDelegate(menu.get());
            d.addTargetedDelegate(menu.get(), priority, true);
        }
        return menu;
    }

    // Names in the order their items fired, so a test sees both who won and whether anyone else
    // fired as well.
    std::vector<std::string> presses;
    const nv::Vec2 centre{400, 240};
};

TEST_F(TouchTest, PriorityMenuCreatedFirstBeatsOrdinaryMenuCreatedLater)
{
    // Added first on purpose: among equals the later menu is asked first, so this one can only win
    // through its lower priority number.
    wallMenu("priority", runningScene(), kPriorityMenu);
    wallMenu("ordinary", runningScene());
    EXPECT_TRUE(tap(centre));
    EXPECT_THAT(presses, testing::ElementsAre("priority"));
}

TEST_F(TouchTest, AtEqualPriorityTheLaterMenuIsAskedFirstAndSwallows)
{
    // Both menus cover the centre and would accept the tap, so a single entry in the list shows
    // that the first one asked kept it from the other.
    wallMenu("earlier", runningScene());
    wallMenu("later", runningScene());
    tap(centre);
    EXPECT_THAT(presses, testing::ElementsAre("later"));
    const auto handlers = director().getTouchDispatcher().handlers();
    ASSERT_EQ(handlers.size(), 2u);
    EXPECT_EQ(handlers[0].priority, -128);
    EXPECT_TRUE(handlers[0].swallows);
}

TEST_F(TouchTest, PopupShadowAbsorbsTouchesAimedAtEarlierMenus)
{
    auto screen = nv::Layer::create();
    runningScene()->addChild(screen, 20);
    auto button = nv::MenuItemImage::create("image/ranking_battle_main/btn_league_off.png",
                                            "image/ranking_battle_main/btn_league_on.png",
                                            [this](nv::MenuItem*) { presses.push_back("button"); });
    auto menu = nv::Menu::create({button});
    screen->addChild(menu);
    // A first tap without the popup proves that the button works, so its later silence can only
    // come from the shadow.
    ASSERT_TRUE(tapNode(button.get()));
    EXPECT_THAT(presses, testing::ElementsAre("button"));

    auto popup = nv::Layer::create();
    runningScene()->addChild(popup, 10000);
    auto shadow = nv::MenuItemImage::create("image/popup/shadow.png", "image/popup/shadow.png");   // no action
    // This menu has the same default priority as the button's. It is asked first because it was
    // registered later, not because its layer has the higher z-order of 10000.
    popup->addChild(nv::Menu::create({shadow}));
    EXPECT_TRUE(tapNode(button.get()));   // claimed by the shadow, which does nothing
    EXPECT_THAT(presses, testing::ElementsAre("button"));

    // Removing the layer also takes its menu out of the dispatcher, so the same tap reaches the
    // button again and adds the second press.
    popup->removeFromParent();
    tapNode(button.get());
    EXPECT_THAT(presses, testing::ElementsAre("button", "button"));
}

TEST_F(TouchTest, ItemLooksSelectedWhilePressedAndFiresOnReleaseInside)
{
    nv::MenuItem* sender = nullptr;
    auto ok = nv::MenuItemImage::create("image/common/btn_ok_off.png", "image/common/btn_ok_on.png",
                                        [&](nv::MenuItem* s) { sender = s; });
    ok->setTag(2);
    runningScene()->addChild(nv::Menu::create({ok}));
    auto* normal = ok->getNormalImage();
    auto* pressed = ok->getSelectedImage();

    touchDown(centre);
    EXPECT_TRUE(ok->isSelected());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    touchMove({799, 479});   // slid off: unselected, and releasing there does nothing
    EXPECT_FALSE(ok->isSelected());
    touchUp({799, 479});
    EXPECT_EQ(sender, nullptr);

    // A move of two points stays inside the item, so the release still counts as a press.
    touchDown(centre);
    touchMove(centre + nv::Vec2{2, 2});
    touchUp(centre + nv::Vec2{2, 2});
    ASSERT_EQ(sender, ok.get());
    EXPECT_EQ(sender->getTag(), 2);
    EXPECT_TRUE(normal->isVisible());
}

TEST_F(TouchTest, HiddenDisabledOrInvisibleAncestorItemsTakeNoTouch)
{
    auto parent = nv::Layer::create();
    runningScene()->addChild(parent);
    auto item = nv::MenuItemImage::create("image/common/btn_yes_off.png", "image/common/btn_yes_on.png",
                                          [this](nv::MenuItem*) { presses.push_back("yes"); });
    auto menu = nv::Menu::create({item});
    parent->addChild(menu);

    struct Case {
        const char* what;
        // Each case has to restore what it changed; otherwise a later case could pass only because
        // of an earlier one.
        std::function<void()> apply, undo;
    };
    // A scale of zero leaves no area to hit and a transform that cannot be inverted. Flattening
    // one axis is enough, which is why the menu case sets only the Y scale.
    const Case cases[] = {
        {"item scaled to nothing", [&] { item->setScale(0); }, [&] { item->setScale(1); }},
        {"menu scaled to nothing", [&] { menu->setScaleY(0); }, [&] { menu->setScaleY(1); }},
        {"item hidden", [&] { item->setVisible(false); }, [&] { item->setVisible(true); }},
        {"item disabled", [&] { item->setEnabled(false); }, [&] { item->setEnabled(true); }},
        {"menu disabled", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"ancestor hidden", [&] { parent->setVisible(false); }, [&] { parent->setVisible(true); }},
    };
    for (const auto& c : cases) {
        c.apply();
        EXPECT_FALSE(tap(centre)) << c.what;
        c.undo();
    }
    EXPECT_TRUE(presses.empty());
    // With everything undone the same tap works, so the refusals above came from the states and
    // not from a menu that never answered.
    EXPECT_TRUE(tap(centre));
    EXPECT_THAT(presses, testing::ElementsAre("yes"));
}

TEST_F(TouchTest, DisabledItemShowsItsDisabledLook)
{
    auto item = nv::MenuItemImage::create("image/common/btn_ok_off.png", "image/common/btn_ok_on.png",
                                          "image/common/btn_ok_dis.png");
    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
}

TEST_F(TouchTest, MenuLeavesTheDispatcherWithItsSceneAndKeepsItsRaisedPriority)
{
    auto lobby = runningScene();
    // A strong reference keeps the scene alive while another one is on top of it, whatever the
    // director itself holds.
    nv::RefPtr<nv::Scene> keepLobby(lobby);
    auto raised = wallMenu("raised", lobby, kPriorityMenu);
    auto& d = director().getTouchDispatcher();
    EXPECT_EQ(d.priorityOf(raised.get()), kPriorityMenu);

    director().pushScene(nv::Scene::create());
    frame();
    EXPECT_FALSE(d.isRegistered(raised.get()));
    EXPECT_FALSE(tap(centre));

    director().popScene();
    frame();
    // The menu is back with the -129 it was given by hand, not the default -128, so the menu added
    // next loses although it is newer.
    EXPECT_EQ(d.priorityOf(raised.get()), kPriorityMenu);
    wallMenu("ordinary", lobby);
    tap(centre);
    EXPECT_THAT(presses, testing::ElementsAre("raised"));

    raised->removeFromParent();
    EXPECT_FALSE(d.isRegistered(raised.get()));
}

TEST_F(TouchTest, CallbackThatRemovesItsOwnMenuIsSafe)
{
    auto popup = nv::Layer::create();
    runningScene()->addChild(popup);
    nv::WeakRef<nv::Layer> weak(popup);
    // The callback reaches the popup through a weak reference. A strong one would close a ring
    // from popup to menu to item to callback and back, and the popup would never be destroyed.
    auto close = nv::MenuItemImage::create("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                           [&](nv::MenuItem*) { weak->removeFromParent(); });
    popup->addChild(nv::Menu::create({close}));
    // With both local references dropped only the scene keeps the popup alive, so the callback
    // destroys the very menu and item that are handling the touch.
    close.reset();
    popup.reset();
    EXPECT_TRUE(tap(centre));
    EXPECT_FALSE(weak);
    EXPECT_TRUE(director().getTouchDispatcher().handlers().empty());
}

// Registering, moving and removing in a long mixed run keeps the asking order a plain ordered
// list gives: targeted before standard, lower priorities first, the latest first among equals.
TEST(TouchDispatcherOrder, MixedRegistrationsKeepTheAskingOrderOfAPlainOrderedList)
{
    struct Delegate : nv::TouchDelegate {};
    // One line of the reference list, which is kept in asking order with at most one entry for
    // each delegate.
    struct Entry {
        const nv::TouchDelegate* delegate;
        int priority;
        bool targeted;
        bool swallows;
    };
    std::vector<Entry> model;
    auto modelRemove = [&](const nv::TouchDelegate* d) {
        std::erase_if(model, [d](const Entry& e) { return e.delegate == d; });
    };
    auto modelAdd = [&](const nv::TouchDelegate* d, int priority, bool targeted, bool swallows) {
        modelRemove(d);
        // Finds the first entry the new one must precede. A targeted entry stops at the first
        // standard one, while a standard entry skips all targeted ones. Within its own kind it
        // stops at the first priority that is not lower, which puts it ahead of its equals: adding
        // -128 to targeted entries -129, -128, 0 gives place 1.
        auto pos = std::find_if(model.begin(), model.end(), [&](const Entry& o) {
            return o.targeted != targeted ? !o.targeted : o.priority >= priority;
        });
        // A standard delegate is recorded as not swallowing, whatever was passed in.
        model.insert(pos, {d, priority, targeted, targeted && swallows});
    };

    nv::TouchDispatcher dispatcher;
    // Declared after the dispatcher and therefore destroyed before it, so the delegates can still
    // sign off from a living dispatcher.
    std::vector<std::unique_ptr<Delegate>> delegates(40);
    for (auto& d : delegates)
        d = std::make_unique<Delegate>();
    const int priorities[] = {-130, -129, -128, 0, 7};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        // The fixed seed makes every run identical, so a reported step can be reproduced. Unsigned
        // arithmetic wraps at 32 bits, and the upper half is used because the low bits of such a
        // generator repeat quickly. The first call yields 3554416254, shifted to 54236, and 54236
        // % 40 picks delegate 36.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 3000; ++step) {
        const std::size_t i = next(40);
        nv::TouchDelegate* d = delegates[i].get();
        switch (next(6)) {
        case 5: {
            // Again with what it has: the same place as a removal and a new registration.
            auto e = std::find_if(model.begin(), model.end(), [d](const Entry& m) { return m.delegate == d; });
            if (e == model.end())
                break;
            // Must be a copy: modelAdd erases the entry that the iterator points to before it
            // inserts the new one.
            const Entry again = *e;
            if (again.targeted)
                dispatcher.addTargetedDelegate(d, again.priority, again.swallows);
            else
                dispatcher.addStandardDelegate(d, again.priority);
            modelAdd(d, again.priority, again.targeted, again.swallows);
            break;
        }
        case 0:
        case 1: {
            const int priority = priorities[next(5)];
            const bool swallows = next(2) == 1;
            dispatcher.addTargetedDelegate(d, priority, swallows);
            modelAdd(d, priority, true, swallows);
            break;
        }
        case 2: {
            const int priority = priorities[next(5)];
            dispatcher.addStandardDelegate(d, priority);
            modelAdd(d, priority, false, false);
            break;
        }
        case 3:
            // The delegate may not be registered at this point; then both sides must stay as they
            // were.
            dispatcher.removeDelegate(d);
            modelRemove(d);
            break;
        default:
            // A delegate that dies leaves on its own.
            delegates[i] = std::make_unique<Delegate>();
            // The old address is only compared here. The entry has to go, because a delegate
            // created later may be given the same address and would match it.
            modelRemove(d);
            break;
        }
        const auto handlers = dispatcher.handlers();
        // The sizes are asserted first, so the loop below cannot index past the end of the shorter
        // list.
        ASSERT_EQ(handlers.size(), model.size()) << "step " << step;
        for (std::size_t k = 0; k < model.size(); ++k) {
            ASSERT_EQ(handlers[k].delegate, model[k].delegate) << "step " << step << " place " << k;
            ASSERT_EQ(handlers[k].priority, model[k].priority);
            ASSERT_EQ(handlers[k].targeted, model[k].targeted);
            ASSERT_EQ(handlers[k].swallows, model[k].swallows);
        }
        const nv::TouchDelegate* probe = delegates[next(40)].get();
        auto inModel = std::find_if(model.begin(), model.end(), [&](const Entry& e) { return e.delegate == probe; });
        ASSERT_EQ(dispatcher.isRegistered(probe), inModel != model.end()) << "step " << step;
        // An unregistered delegate reports priority 0, which is also one of the priorities in use,
        // so only isRegistered tells the two apart.
        ASSERT_EQ(dispatcher.priorityOf(probe), inModel != model.end() ? inModel->priority : 0);
        ASSERT_EQ(dispatcher.swallows(probe), inModel != model.end() && inModel->swallows);
    }
}

TEST_F(TouchTest, LayerTouchesSeeWhatNoMenuSwallowed)
{
    struct TouchLayer : nv::Layer {
        std::vector<std::string> seen;
        bool onTouchBegan(const nv::Touch& t) override
        {
            seen.push_back("began " + std::to_string(static_cast<int>(t.getLocation().x)));
            return true;
        }
        void onTouchMoved(const nv::Touch&) override { seen.push_back("moved"); }
        void onTouchEnded(const nv::Touch&) override { seen.push_back("ended"); }
    };
    nv::RefPtr<TouchLayer> battle(new TouchLayer());
    battle->setTouchEnabled(true);
    runningScene()->addChild(battle);
    auto small = nv::MenuItemImage::create("image/game/btn_skip_off.png", "image/game/btn_skip_on.png",
                                           [this](nv::MenuItem*) { presses.push_back("skip"); });
    small->setPosition({300, 200});   // menu space: screen (700, 440)
    runningScene()->addChild(nv::Menu::create({small}));

    // This touch lands far from the skip button and goes to the layer. The tap on the button
    // afterwards is swallowed by its menu, so the layer's list stays at three entries.
    touchDown({100, 100});
    touchMove({110, 100});
    touchUp({110, 100});
    tapNode(small.get());
    EXPECT_THAT(battle->seen, testing::ElementsAre("began 100", "moved", "ended"));
    EXPECT_THAT(presses, testing::ElementsAre("skip"));
}

TEST_F(TouchTest, OneByOneLayerClaimsAndSwallowsAtItsPriority)
{
    struct Wall : nv::Layer {
        int began = 0;
        bool onTouchBegan(const nv::Touch&) override { ++began; return true; }
    };
    nv::RefPtr<Wall> wall(new Wall());
    // Mode, priority and swallowing are set before touch is enabled, so the test does not depend
    // on changing them on a registered layer.
    wall->setTouchMode(nv::TouchMode::OneByOne);
    wall->setTouchPriority(-200);
    wall->setSwallowsTouches(true);
    wall->setTouchEnabled(true);
    runningScene()->addChild(wall);
    wallMenu("menu", runningScene());
    // The wall was added before the menu and would lose at equal priority; -200 puts it ahead of
    // -128.
    tap(centre);
    EXPECT_EQ(wall->began, 1);
    EXPECT_TRUE(presses.empty());
    wall->setTouchEnabled(false);
    tap(centre);
    EXPECT_THAT(presses, testing::ElementsAre("menu"));
}

TEST_F(TouchTest, BackKeyReachesKeypadLayersOnTheRunningSceneOnly)
{
    struct BackLayer : nv::Layer {
        int backs = 0;
        void keyBackClicked() override { ++backs; }
    };
    nv::RefPtr<BackLayer> lobby(new BackLayer());
    lobby->setKeypadEnabled(true);
    runningScene()->addChild(lobby);
    EXPECT_EQ(pressBack(), 1u);
    EXPECT_EQ(lobby->backs, 1);

    director().pushScene(nv::Scene::create());
    frame();
    EXPECT_EQ(pressBack(), 0u);
    director().popScene();
    frame();
    pressBack();
    // Two and not three: the press made while the other scene was on top was neither delivered nor
    // kept for later.
    EXPECT_EQ(lobby->backs, 2);
    lobby->setKeypadEnabled(false);
    EXPECT_EQ(pressBack(), 0u);
}

TEST_F(TouchTest, AlignmentCentresItemsOnTheMenuWithPadding)
{
    auto a = nv::MenuItemImage::create("image/log_in/btn_join_off.png", "image/log_in/btn_join_on.png");
    auto b = nv::MenuItemImage::create("image/log_in/btn_login_off.png", "image/log_in/btn_login_on.png");
    auto menu = nv::Menu::create({a, b});
    menu->alignItemsHorizontallyWithPadding(50);
    const float wa = a->getContentSize().width, wb = b->getContentSize().width;
    // The row, padding included, is centred on the menu's origin. With widths 100 and 60 it is 210
    // wide and starts at -105, so the first centre is at -55 and the second at 75.
    EXPECT_FLOAT_EQ(a->getPosition().x, -(wa + wb + 50) / 2 + wa / 2);
    EXPECT_FLOAT_EQ(b->getPosition().x - a->getPosition().x, wa / 2 + 50 + wb / 2);
    menu->alignItemsVerticallyWithPadding(10);
    // Aligning vertically also resets the x offsets left by the horizontal pass. The first item
    // ends up on top, as y grows upwards.
    EXPECT_FLOAT_EQ(a->getPosition().x, 0.0f);
    EXPECT_GT(a->getPosition().y, b->getPosition().y);
    EXPECT_FLOAT_EQ(a->getPosition().y - b->getPosition().y,
                    a->getContentSize().height / 2 + 10 + b->getContentSize().height / 2);
}

} // namespace
