// The first-visit guides: the first time a menu of the main screen is opened, a picture that
// explains the screen is laid over it. The league, battleship, crew and repair guides then let the
// player press a copy of the screen's main button; those guides count as seen only at their last
// step, so a guide left half-way comes back on the next visit. Training, ranking and shop count as
// seen as soon as they are shown.

#include "lobby/MainMenu.hpp"
#include "lobby/LeagueLayer.hpp"

#include "app/GameApp.hpp"
#include "fleet/CrewLayer.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "net/requests/BattleRequests.hpp"
#include "net/requests/FleetRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "ui/GenericP.hpp"

namespace {

constexpr int kTutoZ = 90000000;
// Plain menus that take every touch that reaches them, so the screen below cannot be used while
// the guide is up.
constexpr int kTouchBlockers = 11;
// Above every screen's menus, popup menus (-129) included; the guide's own buttons above its
// blockers.
constexpr int kBlockerPriority = -130;
constexpr int kGuideButtonPriority = -131;
// Where the copies of the real buttons sit (the same places as on the screens themselves).
constexpr float kLeagueStartRight = 150, kLeagueStartY = 135;
constexpr float kActionRight = 140, kActionY = LobbyScreen::kLowestButtonY;   // battleship change, crew put-in
constexpr float kRepairX = 660, kRepairBelowCentre = 50;
constexpr float kCrewCardX = CrewLayer::kLeftFrameX, kCrewCardY = CrewLayer::kFrameY;   // the crew screen's left frame
constexpr int kFrontGun = 5;

void removeNode(nv::Node* node)
{
    if (node && node->getParent())
        node->removeFromParentAndCleanup(true);
}

nv::RefPtr<nv::Menu> buttonAt(nv::RefPtr<nv::MenuItem> item, nv::Vec2 at)
{
    auto menu = nv::Menu::createWithPriority({item}, kGuideButtonPriority);
    menu->setPosition(at);
    return menu;
}

} // namespace

bool MainMenu::guideDue()
{
    // Not over a popup (the network error's retry would be out of reach); the guide then comes on
    // the next visit.
    if (popup && popup->isGenericShown())
        return false;
    return app && app->tutorialMode(0);
}

void MainMenu::newTutoLayer()
{
    if (tutoLayer)
        return;
    auto layer = nv::Layer::create();
    addChild(layer, kTutoZ);
    tutoLayer = layer;
    for (int i = 0; i < kTouchBlockers; ++i) {
        auto shadow = nv::MenuItemImage::create("image/popup/shadow.png", "image/popup/shadow.png");
        shadow->setOpacity(0);
        auto blocker = nv::Menu::createWithPriority({shadow}, kBlockerPriority);
        blocker->setPosition({winSize.width / 2, winSize.height / 2});
        layer->addChild(blocker);
    }
}

void MainMenu::removeTutoLayer()
{
    nv::RefPtr<nv::Layer> layer = tutoLayer.lock();
    tutoLayer.reset();
    removeNode(layer.get());
}

void MainMenu::hideTutoLayer(nv::Node* /*sender*/)
{
    removeTutoLayer();
    if (app)
        app->SaveFirstFile();
}

void MainMenu::markGuideSeen(int GameApp::*flag)
{
    if (!app)
        return;
    app->*flag = 1;
    app->SaveFirstFile();
}

void MainMenu::showTutorial()
{
    newTutoLayer();
    nv::Layer* layer = tutoLayer.get();
    if (!layer)
        return;
    const float w = winSize.width, h = winSize.height;
    const nv::Vec2 centre{w / 2, h / 2};

    auto picture = [&](const char* path) {
        auto sprite = nv::Sprite::create(path);
        sprite->setPosition(centre);
        layer->addChild(sprite, 1);
    };
    auto touchHint = [&] {
        auto hint = nv::Sprite::create("image/tuto/touch.png");
        hint->setPosition({w / 2, h / 2 - 120});
        layer->addChild(hint, 3);
    };
    auto fullScreen = [&](const char* path, void (MainMenu::*handler)(nv::Node*)) {
        auto item = nv::MenuItemImage::create(path, path, [this, handler](nv::MenuItem* sender) { (this->*handler)(sender); });
        layer->addChild(buttonAt(item, centre), 2);
    };

    switch (currentMenu) {
    case kMenuLeague: {
        picture("image/tuto/tuto_league2.jpg");
        auto start = nv::MenuItemImage::create("image/league/btn_start_off.png", "image/league/btn_start_on.png",
                                               [this](nv::MenuItem* sender) { tutoLeagueCallback(sender); });
        layer->addChild(buttonAt(start, {w - kLeagueStartRight, kLeagueStartY}), 2);
        break;
    }
    case kMenuBattleShip:
        fullScreen("image/tuto/tuto_ship.jpg", &MainMenu::tutoShipCallback);
        touchHint();
        break;
    case kMenuCrew:
        fullScreen("image/tuto/tuto_crew.jpg", &MainMenu::tutoCrewCallback);
        touchHint();
        break;
    case kMenuRepair: {
        picture("image/tuto/repair.png");
        auto repair = nv::MenuItemImage::create("image/repair/btn_nowrepair_off.png",
                                                "image/repair/btn_nowrepair_on.png",
                                                [this](nv::MenuItem* sender) { tutoRepairCallback(sender); });
        layer->addChild(buttonAt(repair, {kRepairX, h / 2 - kRepairBelowCentre}), 2);
        break;
    }
    case kMenuTraining:
    case kMenuRanking:
    case kMenuShop:
    case kMenuOption: {
        struct Seen {
            int menu;
            int GameApp::*flag;
            const char* picture;
        };
        static constexpr Seen kSeenAtOnce[] = {
            {kMenuTraining, &GameApp::m_nFirstTraining, "image/tuto/tuto_traning.jpg"},
            {kMenuRanking, &GameApp::m_nFirstRank, "image/tuto/tuto_rank.jpg"},
            {kMenuShop, &GameApp::m_nFirstShop, "image/tuto/tuto_shop.jpg"},
            {kMenuOption, &GameApp::m_nFirstOption, "image/tuto/tuto_opt.jpg"},
        };
        for (const auto& s : kSeenAtOnce)
            if (s.menu == currentMenu) {
                // Saved at once: the next tutorialMode reloads the flags from the store.
                markGuideSeen(s.flag);
                fullScreen(s.picture, &MainMenu::hideTutoLayer);
            }
        break;
    }
    default:
        break;
    }
}

void MainMenu::tutoLeagueCallback(nv::Node* sender)
{
    removeTutoLayer();
    if (!app)
        return;
    markGuideSeen(&GameApp::m_nFirstLeague);
    // The guide's copy of the start button is the button: a guide left earlier comes back after
    // the fuel is spent, and the server refuses a battle without its fuel.
    if (auto* league = leagueLayer.get())
        league->battleStartCallBack(sender);
}

void MainMenu::tutoShipCallback(nv::Node* /*sender*/)
{
    removeTutoLayer();
    newTutoLayer();
    nv::Layer* layer = tutoLayer.get();
    if (!layer)
        return;
    auto picture = nv::Sprite::create("image/tuto/battleship.png");
    picture->setPosition({winSize.width / 2, winSize.height / 2});
    layer->addChild(picture, 1);
    auto change = nv::MenuItemImage::create("image/battleship/btn_bschange2_off.png",
                                            "image/battleship/btn_bschange2_on.png",
                                            [this](nv::MenuItem* sender) { tutoShipChangeCallback(sender); });
    layer->addChild(buttonAt(change, {winSize.width - kActionRight, kActionY}), 2);
}

void MainMenu::tutoShipChangeCallback(nv::Node* /*sender*/)
{
    removeTutoLayer();
    if (!app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    markGuideSeen(&GameApp::m_nFirstShip);
    // The chosen row of the change list. Without one the header would carry whatever number an
    // earlier request left there, so nothing is asked and nothing is claimed.
    BattleShipInfo* chosen = nullptr;
    if (app->m_pViewList)
        for (const auto& entry : *app->m_pViewList)
            if (auto* ship = dynamic_cast<BattleShipInfo*>(entry.get()); ship && ship->nShipNo == selectedRow) {
                chosen = ship;
                break;
            }
    if (!chosen)
        return;
    app->showNetworkDialog();
    request::shipChange(app->outbox(), chosen->nShipNo);
    if (popup)
        popup->showToast("함선 교체 완료");
}

void MainMenu::tutoCrewCallback(nv::Node* /*sender*/)
{
    removeTutoLayer();
    if (!app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    markGuideSeen(&GameApp::m_nFirstCrew);
    newTutoLayer();
    nv::Layer* layer = tutoLayer.get();
    if (!layer)
        return;
    auto picture = nv::Sprite::create("image/tuto/crew.png");
    picture->setPosition({winSize.width / 2, winSize.height / 2});
    layer->addChild(picture, 1);
    auto cardButton = nv::MenuItemImage::create("image/card/card_bg.png", "image/card/card_bg.png",
                                                [this](nv::MenuItem* sender) { tutoCardCallback(sender); });
    layer->addChild(buttonAt(cardButton, {kCrewCardX, kCrewCardY}), 2);

    // The front gun's serving card, when there is one; without it the button stays a blank card.
    const CardInfo* front = nullptr;
    if (app->m_pCardList)
        for (const auto& card : *app->m_pCardList)
            if (card && card->nFormation >= 1 && card->nCannon == kFrontGun) {
                front = card.get();
                break;
            }
    if (front) {
        auto face = nv::Sprite::create("image/card/card_bg.png");
        face->setPosition({kCrewCardX, kCrewCardY});
        CardInfo::setCardImg(face.get(), front);
        layer->addChild(face, 3);
    }
}

void MainMenu::tutoCardCallback(nv::Node* /*sender*/)
{
    removeTutoLayer();
    if (app)
        app->Sound_Effect_Start("sound/button.mp3");
    newTutoLayer();
    nv::Layer* layer = tutoLayer.get();
    if (!layer)
        return;
    // The crew screen's own frame touch (the left frame), run after this touch is over.
    if (CrewLayer* crew = crewLayer.get()) {
        nv::WeakRef<CrewLayer> weak = crewLayer;
        auto frame = nv::Node::create();
        frame->setTag(0);
        crew->runAction(nv::CallFuncN::create([weak, frame](nv::Node*) {
            if (auto* c = weak.get())
                c->crewChangeCallBack(frame.get());
        }));
    }
    auto picture = nv::Sprite::create("image/tuto/crew2.png");
    picture->setPosition({winSize.width / 2, winSize.height / 2});
    layer->addChild(picture, 1);
    auto putIn = nv::MenuItemImage::create("image/crew/btn_increw_off.png", "image/crew/btn_increw_on.png",
                                           [this](nv::MenuItem* sender) { tutoChangeCardCallback(sender); });
    layer->addChild(buttonAt(putIn, {winSize.width - kActionRight, kActionY}), 2);
}

void MainMenu::tutoChangeCardCallback(nv::Node* /*sender*/)
{
    removeTutoLayer();
    // Back to the change tab as it was; the guide changes no crew.
    if (CrewLayer* crew = crewLayer.get()) {
        nv::WeakRef<CrewLayer> weak = crewLayer;
        auto tab = nv::Node::create();
        tab->setTag(CrewLayer::kChangeTab);
        crew->runAction(nv::CallFuncN::create([weak, tab](nv::Node*) {
            if (auto* c = weak.get())
                c->crewMenuCallback(tab.get());
        }));
    }
    if (popup)
        popup->showToast("선원 교체 완료");
}

void MainMenu::tutoRepairCallback(nv::Node* /*sender*/)
{
    removeTutoLayer();
    if (!app)
        return;
    app->Sound_Effect_Start("sound/giftflag.m4a");
    if (popup)
        popup->showToast("즉시 수리 완료");
    markGuideSeen(&GameApp::m_nFirstRepair);
}
