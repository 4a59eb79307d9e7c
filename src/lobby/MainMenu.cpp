// The lobby scene: creation, initialisation, the second popup layer and the close callbacks
// that popups of many screens share.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "lobby/HVHttpRequest.hpp"
#include "fleet/BattleShipLayer.hpp"
#include "fleet/TrainingLayer.hpp"
#include "platform/Actions.hpp"
#include "model/ShopInfoList.hpp"
#include "net/HVNetworkBrg.hpp"
#include "platform/Director.hpp"
#include "platform/Log.hpp"
#include "rules/Economy.hpp"
#include "ui/GenericP.hpp"

nv::RefPtr<nv::Scene> MainMenu::scene()
{
    auto scene = nv::Scene::create();
    nv::RefPtr<MainMenu> layer(new MainMenu());
    if (layer->init())
        scene->addChild(layer);
    else
        nv::log("MainMenu: the lobby could not be initialised");
    return scene;
}

MainMenu* MainMenu::fromScene(nv::Scene* scene)
{
    if (!scene)
        return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* menu = dynamic_cast<MainMenu*>(child.get()))
            return menu;
    return nullptr;
}

MainMenu::~MainMenu()
{
    if (auto board = std::move(noticeBoard))
        board->abandon();
    if (app && app->m_pMainMenu == this)
        app->m_pMainMenu = nullptr;
}

bool MainMenu::init()
{
    // 1. No overlays yet.
    popupLayer2.reset();
    exitDialogLayer.reset();

    // 2. The application and its link back to the lobby.
    app = GameApp::shared();
    if (!app) {
        nv::log("MainMenu: no application object");
        return false;
    }
    app->m_pMainMenu = this;

    // 3. The layer and the screen size all layout is relative to.
    winSize = nv::Director::instance().getWinSize();

    // 4. This scene's toasts and generic popups.
    popup = std::make_unique<GenericP>(this);

    // 5. Navigation and list state.
    loginRequested = false;
    productTimerStarted = false;
    shopToFuelCans = false;
    termsAgreed1 = false;
    currentMenu = kMenuNone;
    listKind = 1;
    repairTimer = rules::kRepairIntervalSeconds;
    fuelTimer = rules::kFuelIntervalSeconds;
    selectedRow = 0;
    giftItem.reset();

    // 6. Sound switches and the opening-story switch.
    app->LoadConfigFile();

    // 7. The logo, then input.
    loadLogo();
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

bool MainMenu::onTouchBegan(const nv::Touch& /*touch*/)
{
    return false;
}

// ---- Second popup layer -------------------------------------------------------------------------

nv::Layer* MainMenu::newPopupLayer2()
{
    if (nv::Layer* open = popupLayer2.get())
        return open;
    auto layer = nv::Layer::create();
    addChild(layer, kPopupLayer2Z);
    popupLayer2 = layer;
    // Eleven plain menus of shadow darken the screen and take the touches aimed at the ordinary
    // menus created before them.
    for (int i = 0; i < 11; ++i) {
        auto shadow = nv::MenuItemImage::create("image/popup/shadow.png", "image/popup/shadow.png");
        shadow->setOpacity(50);
        auto menu = nv::Menu::createWithItem(shadow);
        menu->setPosition({winSize.width / 2, winSize.height / 2});
        layer->addChild(menu);
    }
    return layer.get();
}

nv::Layer* MainMenu::freshPopupLayer2()
{
    hidePopup2();
    return newPopupLayer2();
}

void MainMenu::hidePopup2()
{
    nv::RefPtr<nv::Layer> layer = popupLayer2.lock();
    popupLayer2.reset();
    if (!layer)
        return;
    layer->removeAllChildrenWithCleanup(true);
    if (layer->getParent())
        layer->removeFromParentAndCleanup(true);
}

// ---- Shared close callbacks ---------------------------------------------------------------------

void MainMenu::removeHidePopup2(nv::Node* /*sender*/)
{
    hidePopup2();
}

void MainMenu::genericCloseCallBack(nv::Node* /*sender*/)
{
    popup->hideGeneric();
}

void MainMenu::networkErrorCallBack(nv::Node* /*sender*/)
{
    // Closed before reconnecting: a reconnection that fails at once shows a fresh error popup,
    // which must stay on screen for the next try.
    popup->hideGeneric();
    if (app && app->m_pNetwork)
        app->m_pNetwork->connect();
}

void MainMenu::gameCheckCB(nv::Node* /*sender*/)
{
    nv::Director::instance().end();
}

void MainMenu::removeHidepopup2(nv::Node* /*sender*/)
{
    hidePopup2();
    if (!app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    app->m_nStatUp.fill(0);

    // The screen that asked goes back to its list, from an action so this button's own
    // handling is over first.
    if (listKind == TrainingLayer::kEvolveTab) {
        // The tab rerun clears the choice; the evolved card is then picked again from the target
        // list, so the player can evolve it further.
        if (auto* training = trainingLayer.get())
            if (nv::Node* tab = training->tabButton(listKind)) {
                const int evolved = training->evolveTargetNo;
                nv::WeakRef<MainMenu> self(this);
                tab->runAction(nv::CallFuncN::create([self, evolved](nv::Node* sender) {
                    MainMenu* menu = self.get();
                    TrainingLayer* screen = menu ? menu->trainingLayer.get() : nullptr;
                    if (!screen)
                        return;
                    screen->traniningMenuCallback(sender);
                    menu->tableViewListSetting();
                    menu->selectedRow = evolved;
                    screen->moveupListCallback(nullptr);
                }));
            }
    } else if (listKind == 7 || listKind == 9) {
        if (auto* training = trainingLayer.get())
            rerunTab(training->tabButton(listKind), trainingLayer, &TrainingLayer::traniningMenuCallback);
    } else if (listKind == 3) {
        if (auto* ships = battleShipLayer.get())
            rerunTab(ships->tabButton(BattleShipLayer::kEvolveTab), battleShipLayer, &BattleShipLayer::battleShipCallBack);
    }
}
