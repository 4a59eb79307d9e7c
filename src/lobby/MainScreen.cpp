// The main screen: its construction, the scrolling background, the bottom-menu switch, the option
// button and the one-second countdown timer.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "auction/AuctionLayer.hpp"
#include "fleet/BattleShipLayer.hpp"
#include "fleet/CrewLayer.hpp"
#include "lobby/LeagueLayer.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/OptionLayer.hpp"
#include "lobby/RepairLayer.hpp"
#include "lobby/ResourceBar.hpp"
#include "lobby/Tutorial.hpp"
#include "fleet/TrainingLayer.hpp"
#include "net/requests/BattleRequests.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "net/requests/ShopRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "platform/Log.hpp"

#include <cstdio>

namespace {

constexpr const char* kDir = "image/ranking_battle_main/";
constexpr const char* kProductTimerKey = "checkProduct";
// The background's pieces, so a second call replaces them instead of stacking them.
constexpr int kBackgroundTag = 400;
constexpr int kBackgroundScrollTag1 = 401;
constexpr int kBackgroundScrollTag2 = 402;
// Below the screen layers (z 20): the bars frame whatever screen is shown.
constexpr int kMainScreenZ = 10;
// These labels hang on MainMenu itself at z 100, above both the bars and the screen layers, so a
// screen put into the menu layer can't cover them.
constexpr int kTimerLabelZ = 100;

std::string image(const char* name)
{
    return std::string(kDir) + name;
}

using lobbyparts::numberLabel;

// Holding the button field as a pointer to member lets one table serve both the code that builds
// the buttons and the code that clears their highlight.
struct MenuButton {
    int tag;
    const char* off;
    const char* on;
    nv::WeakRef<nv::MenuItemImage> MainMenu::*field;
};

// The row order is the order in which the buttons are handed to the bottom menu. A new row gets a
// button and highlight clearing from the loops, but it opens nothing until menuCallBack() has a
// case for its tag.
constexpr MenuButton kBottomButtons[] = {
    {MainMenu::kMenuLeague, "btn_league_off.png", "btn_league_on.png", &MainMenu::leagueButton},
    {MainMenu::kMenuBattleShip, "btn_battleship_off.png", "btn_battleship_on.png", &MainMenu::battleShipButton},
    {MainMenu::kMenuCrew, "btn_crew_off.png", "btn_crew_on.png", &MainMenu::crewButton},
    {MainMenu::kMenuRepair, "btn_repair_off.png", "btn_repair_on.png", &MainMenu::repairButton},
    {MainMenu::kMenuTraining, "btn_training_off.png", "btn_training_on.png", &MainMenu::trainingButton},
    {MainMenu::kMenuRanking, "btn_ranking_off.png", "btn_ranking_on.png", &MainMenu::rankingButton},
    {MainMenu::kMenuShop, "btn_shop_off.png", "btn_shop_on.png", &MainMenu::shopButton},
    {MainMenu::kMenuAuction, "btn_auction_off.png", "btn_auction_on.png", &MainMenu::auctionButton},
};

// Accepts null and a node without a parent, so callers can pass a weak reference's get() without
// checking whether the node still exists.
void removeNode(nv::Node* node)
{
    if (node && node->getParent())
        node->removeFromParentAndCleanup(true);
}

} // namespace

// ---- Main screen --------------------------------------------------------------------------------

void MainMenu::startMain()
{
    const float w = winSize.width, h = winSize.height;

    // A second run (the loading chain again after a reconnection) rebuilds the main screen
    // instead of stacking a second one over the first.
    removeNode(mainScreenLayer.get());
    // The three labels are children of MainMenu, not of mainScreenLayer, so removing that layer
    // doesn't take them along.
    removeNode(leagueTimerLabel.get());
    removeNode(repairTimerLabel.get());
    removeNode(damageLabel.get());
    mainScreenLayer.reset();

    // 1. The login background goes.
    removeChildByTag(kLoginBackgroundTag, true);

    // The container covers the window with its anchor at the lower left, so its children are
    // placed in window coordinates.
    auto screen = nv::Node::create();
    screen->setContentSize(winSize);
    screen->setAnchorPoint({0, 0});
    addChild(screen, kMainScreenZ);
    mainScreenLayer = screen;

    // 2. The two bars.
    auto top = nv::Sprite::create(image("bar_top.png"));
    top->setAnchorPoint({0.5f, 1.0f});
    top->setPosition({w / 2, h});
    screen->addChild(top);
    auto bottom = nv::Sprite::create(image("bar_bottom.png"));
    bottom->setAnchorPoint({0.5f, 0.0f});
    bottom->setPosition({w / 2, 0});
    screen->addChild(bottom);
    // The vertical centre of the top bar: with h = 720 and a bar 80 high, 720 - 40 = 680.
    const float topY = h - top->getContentSize().height / 2;

    // 3 to 5. The fuel bar, the resource labels and the experience bar.
    resourcebar::build(*this, *screen, topY);

    // 6. The values.
    reDrawLabelAtlas();

    // 7. The lobby music.
    if (app) {
        // The title track started by loadLogo() may still be playing, so the music is stopped
        // before the lobby track starts.
        app->Sound_Bgm_Stop();
        app->Sound_Bgm_Start("sound/bgm_main.mp3");
    }

    // 8. The eight bottom buttons.
    std::vector<nv::RefPtr<nv::MenuItem>> items;
    for (const auto& b : kBottomButtons) {
        auto item = nv::MenuItemImage::create(image(b.off), image(b.on),
                                              [this](nv::MenuItem* sender) { menuCallBack(sender); });
        item->setTag(b.tag);
        // The menu owns the item; the field only refers to it weakly, so later readers must test
        // it before use.
        this->*b.field = item;
        items.push_back(item);
    }
    auto bottomMenu = nv::Menu::create(items);
    bottomMenu->alignItemsHorizontallyWithPadding(27);
    bottomMenu->setPosition({w / 2, bottom->getContentSize().height / 2});
    screen->addChild(bottomMenu, 3);

    // 9. The option button, top right.
    auto option = nv::MenuItemImage::create(image("btn_option_off.png"), image("btn_option_on.png"),
                                            [this](nv::MenuItem* sender) { optionLayerCall(sender); });
    option->setTag(kMenuOption);
    optionButton = option;
    auto optionMenu = nv::Menu::createWithItem(option);
    nv::Size optionSize = option->getContentSize();
    // The item's centre is placed half its size plus a small margin from the corner. With w = 1280
    // and a button 60 wide, x = 1280 - 30 - 4 = 1246, which leaves 4 units free at the right edge.
    optionMenu->setPosition({w - optionSize.width / 2 - 4, h - optionSize.height / 2 - 2});
    screen->addChild(optionMenu, 3);

    // 10. The league screen opens as soon as the scene runs its actions.
    if (auto* league = leagueButton.get())
        league->runAction(nv::CallFuncN::create([this](nv::Node* sender) { menuCallBack(sender); }));

    // 11. The timer and damage labels of the league and repair screens, hidden.
    auto makeHidden = [&](nv::WeakRef<nv::LabelAtlas>& field, const char* text, nv::Vec2 at) {
        // The label is attached to MainMenu and kept in a weak field, which is how menuCallBack()
        // and checkProduct() reach it later.
        auto label = numberLabel(text);
        label->setPosition(at);
        label->setVisible(false);
        addChild(label, kTimerLabelZ);
        field = label;
    };
    // The texts given here are only starting values; the first checkProduct() call overwrites both
    // timer labels.
    makeHidden(leagueTimerLabel, "60", {w / 2 - 60, 130});
    // Under the repair screen's weapons, beside their average damage.
    makeHidden(repairTimerLabel, "60", {w / 2, 100});
    makeHidden(damageLabel, "100", {w / 2 + 60, 130});

    // 12 and 13.
    initGameStart();
    reDrawLabelAtlas();
}

// The background pieces sit at z 0 directly under MainMenu, outside mainScreenLayer, so
// startMain() can rebuild the main screen without touching them.
void MainMenu::initMainMenuBG()
{
    const float w = winSize.width, h = winSize.height;
    removeChildByTag(kBackgroundTag, true);
    removeChildByTag(kBackgroundScrollTag1, true);
    removeChildByTag(kBackgroundScrollTag2, true);

    auto bg = nv::Sprite::create(image("bg.jpg"));
    bg->setPosition({w / 2, h / 2});
    addChild(bg, 0, kBackgroundTag);

    // Two copies one screen apart scroll left at one width per 48 s; each jumps back by two
    // widths once it has left the screen, so the picture never has a seam.
    auto first = nv::Sprite::create("image/common/main.png");
    first->setAnchorPoint({0, 0});
    first->setPosition({0, 0});
    addChild(first, 0, kBackgroundScrollTag1);
    // The three moves add up to zero (-w + 2w - w), so repeating them causes no drift. With w =
    // 1280 this copy goes from 0 to -1280, jumps to 1280 and is back at 0 after 96 s.
    first->runAction(nv::RepeatForever::create(nv::Sequence::create({
        nv::MoveBy::create(48.0f, nv::Vec2{-w, 0}),
        nv::MoveBy::create(0.0f, nv::Vec2{2 * w, 0}),
        nv::MoveBy::create(48.0f, nv::Vec2{-w, 0}),
    })));

    auto second = nv::Sprite::create("image/common/main.png");
    second->setAnchorPoint({0, 0});
    second->setPosition({w, 0});
    addChild(second, 0, kBackgroundScrollTag2);
    // This copy starts one width to the right and needs its jump only once per 96 s round. With w
    // = 1280 it passes 0 at 48 s, just when the first copy jumps to 1280, and at 96 s it returns
    // from -1280 to 1280. Changing one duration without the other would pull the copies apart.
    second->runAction(nv::RepeatForever::create(nv::Sequence::create({
        nv::MoveBy::create(96.0f, nv::Vec2{-2 * w, 0}),
        nv::MoveBy::create(0.0f, nv::Vec2{2 * w, 0}),
    })));
}

void MainMenu::initGameStart()
{
    if (app)
        request::status(app->outbox());
}

// ---- Menu switch --------------------------------------------------------------------------------

void MainMenu::createMenuLayer()
{
    // An existing container is kept, so a caller that wants an empty one must call
    // removeMenuLayer() first.
    if (menuLayer)
        return;
    auto layer = nv::Layer::create();
    addChild(layer, kMenuLayerZ);
    menuLayer = layer;
}

void MainMenu::removeMenuLayer()
{
    // The local strong reference keeps the layer alive until the function ends, and the field is
    // cleared first, so code running during the removal no longer finds the old layer through
    // menuLayer.
    nv::RefPtr<nv::Layer> layer = menuLayer.lock();
    menuLayer.reset();
    if (layer && layer->getParent())
        layer->removeFromParentAndCleanup(true);
}

// Clears all the bottom buttons without asking which one was lit, so it doesn't depend on
// currentMenu being right.
void MainMenu::unSelectedMenu()
{
    for (const auto& b : kBottomButtons)
        if (auto* item = (this->*b.field).get())
            item->unselected();
}

void MainMenu::removeTableView()
{
    nv::RefPtr<nv::TableView> view = tableView.lock();
    tableView.reset();
    if (view && view->getParent())
        view->removeFromParentAndCleanup(true);
}

// Every switch tears down the old screen before looking at the tag, so choosing the current menu
// again rebuilds it from scratch. An unknown tag leaves an empty container, no lit button and
// currentMenu unchanged.
void MainMenu::menuCallBack(nv::Node* sender)
{
    if (!sender)
        return;
    const int tag = sender->getTag();
    unSelectedMenu();
    removeMenuLayer();
    createMenuLayer();
    removeTableView();
    // The labels outlive the menu layer, so they must be hidden by hand; the cases below show
    // again those their screen uses.
    for (auto* label : {repairTimerLabel.get(), damageLabel.get(), leagueTimerLabel.get()})
        if (label)
            label->setVisible(false);

    // The field is set before the screen is attached, so code that runs on attaching can already
    // find the screen through MainMenu.
    auto addScreen = [this](auto& field, const auto& screen) {
        field = screen;
        if (auto* container = menuLayer.get())
            container->addChild(screen);
    };
    // Lights the button from code, since a switch needn't come from a tap: startMain() opens the
    // league screen through an action.
    auto select = [](const nv::WeakRef<nv::MenuItemImage>& button) {
        if (auto* item = button.get())
            item->selected();
    };
    switch (tag) {
    case kMenuLeague:
        currentMenu = kMenuLeague;
        select(leagueButton);
        if (auto* l = leagueTimerLabel.get())
            l->setVisible(true);
        if (auto* l = damageLabel.get())
            l->setVisible(true);
        addScreen(leagueLayer, LeagueLayer::create());
        break;
    case kMenuBattleShip:
        currentMenu = kMenuBattleShip;
        select(battleShipButton);
        addScreen(battleShipLayer, BattleShipLayer::create());
        break;
    case kMenuCrew:
        currentMenu = kMenuCrew;
        select(crewButton);
        addScreen(crewLayer, CrewLayer::create());
        break;
    case kMenuRepair:
        if (app)
            app->Sound_Effect_Start("sound/button.mp3");
        currentMenu = kMenuRepair;
        select(repairButton);
        if (auto* l = repairTimerLabel.get())
            l->setVisible(true);
        addScreen(repairLayer, RepairLayer::create());
        break;
    case kMenuTraining:
        currentMenu = kMenuTraining;
        select(trainingButton);
        addScreen(trainingLayer, TrainingLayer::create());
        break;
    case kMenuRanking:
        if (app)
            app->Sound_Effect_Start("sound/button.mp3");
        currentMenu = kMenuRanking;
        select(rankingButton);
        // The ranking screen is built by the response.
        if (app) {
            // Until the response arrives, the new menu layer stays empty behind the network
            // dialog.
            app->showNetworkDialog();
            request::leagueRank(app->outbox());
        }
        break;
    case kMenuShop:
        currentMenu = kMenuShop;
        select(shopButton);
        // The shop screen is built by the response.
        if (app) {
            app->showNetworkDialog();
            request::shopList(app->outbox());
        }
        break;
    case kMenuAuction:
        if (app)
            app->cardNameSetting();
        currentMenu = kMenuAuction;
        select(auctionButton);
        addScreen(auctionLayer, AuctionLayer::create());
        break;
    default:
        break;
    }
    chageRepairLabel();
    // Asked last, when currentMenu and the new screen are already in place for the check to read.
    if (tutorial::due(*this))
        showTutorial();
}

// The option button isn't in kBottomButtons and its tag has no case in menuCallBack(), so this
// function repeats the same teardown itself and leaves no bottom button lit.
void MainMenu::optionLayerCall(nv::Node* /*sender*/)
{
    if (app)
        app->Sound_Effect_Start("sound/button.m4a");
    removeTableView();
    unSelectedMenu();
    removeMenuLayer();
    createMenuLayer();
    for (auto* label : {repairTimerLabel.get(), damageLabel.get(), leagueTimerLabel.get()})
        if (label)
            label->setVisible(false);
    currentMenu = kMenuOption;
    auto screen = OptionLayer::create(app);
    optionLayer = screen;
    if (auto* container = menuLayer.get())
        container->addChild(screen);
    // Asked like every menu; it answers no for the option screen, whose guide is never shown.
    if (tutorial::due(*this))
        showTutorial();
}

// ---- One-second timer ---------------------------------------------------------------------------

void MainMenu::startProductTimer()
{
    // Later calls do nothing, so the countdowns can't be started twice.
    if (productTimerStarted)
        return;
    productTimerStarted = true;
    schedule([this](float elapsed) { checkProduct(elapsed); }, 1.0f, kProductTimerKey);
}

// Counts calls, not elapsed time: each call takes one from both counters. From repairTimer = 2 the
// calls give 1, then 0, and the third falls below zero and sends the request.
void MainMenu::checkProduct(float /*elapsed*/)
{
    --repairTimer;
    --fuelTimer;
    // Sent again every second while unanswered: the answer sets the next countdown.
    if (repairTimer < 0) {
        // Back to 0 so that the label never shows a negative number; the next call drops below
        // zero again and repeats the request.
        repairTimer = 0;
        if (app)
            request::repairTick(app->outbox());
    }
    if (fuelTimer < 0) {
        fuelTimer = 0;
        if (app)
            request::fuelTick(app->outbox());
    }
    // The league and repair labels both show repairTimer. They are updated even while hidden, so
    // they are current when a menu switch reveals them.
    const std::string repair = std::to_string(repairTimer);
    if (auto* l = leagueTimerLabel.get())
        l->setString(repair);
    if (auto* l = repairTimerLabel.get())
        l->setString(repair);
    if (auto* l = fuelTimerLabel.get()) {
        char text[16];
        // Minutes and seconds, so 125 becomes "02:05". The reset above keeps fuelTimer from being
        // negative here, and from 100 minutes on the text simply grows, 6000 giving "100:00"; even
        // the largest 32-bit value fits the 16 characters.
        std::snprintf(text, sizeof text, "%02d:%02d", fuelTimer / 60, fuelTimer % 60);
        l->setString(text);
    }
}
