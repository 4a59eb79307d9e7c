// The first-visit guides: the first time a menu of the main screen is opened, a picture that
// explains the screen is laid over it. The league, battleship, crew and repair guides then let the
// player press a copy of the screen's main button; those guides count as seen only at their last
// step, so a guide left half-way comes back on the next visit. Training, ranking and shop count as
// seen as soon as they are shown.

#include "lobby/Tutorial.hpp"

#include "app/GameApp.hpp"
#include "fleet/CrewLayer.hpp"
#include "lobby/LeagueLayer.hpp"
#include "lobby/MainMenu.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "net/requests/FleetRequests.hpp"
#include "platform/Actions.hpp"
#include "ui/GenericP.hpp"

#include <optional>

namespace tutorial {
namespace {

constexpr int kTutoZ = 90000000;
// Plain menus that take every touch that reaches them, so the screen below cannot be used while
// the guide is up.
constexpr int kTouchBlockers = 11;
// Above every screen's menus, popup menus (-129) included; the guide's own buttons above its
// blockers.
constexpr int kBlockerPriority = -130;
constexpr int kGuideButtonPriority = -131;
constexpr int kFrontGun = 5;

// Where a step's button sits: the copies of real buttons at the places of the real ones.
enum class Place { Centre, LeagueStart, Action, Repair, CrewCard };

nv::Vec2 placeOf(Place place, nv::Size win)
{
    switch (place) {
    case Place::LeagueStart: return {win.width - 150, 135};
    case Place::Action: return {win.width - 140, LobbyScreen::kLowestButtonY};   // battleship change, crew put-in
    case Place::Repair: return {660, win.height / 2 - 50};
    case Place::CrewCard: return {CrewLayer::kLeftFrameX, CrewLayer::kFrameY};   // the crew screen's left frame
    case Place::Centre: break;
    }
    return {win.width / 2, win.height / 2};
}

// ---- What the last button of a guide does -------------------------------------------------------

// The guide's copy of the start button is the button: a guide left earlier comes back after the
// fuel is spent, and the server refuses a battle without its fuel.
void startBattle(MainMenu& lobby, nv::Node* sender)
{
    if (auto* league = lobby.leagueLayer.get())
        league->battleStartCallBack(sender);
}

void changeShip(MainMenu& lobby, nv::Node* /*sender*/)
{
    GameApp& app = *lobby.app;
    // The chosen row of the change list. Without one the header would carry whatever number an
    // earlier request left there, so nothing is asked and nothing is claimed.
    BattleShipInfo* chosen = nullptr;
    if (app.m_pViewList)
        for (const auto& entry : *app.m_pViewList)
            if (auto* ship = dynamic_cast<BattleShipInfo*>(entry.get()); ship && ship->nShipNo == lobby.selectedRow) {
                chosen = ship;
                break;
            }
    if (!chosen)
        return;
    app.showNetworkDialog();
    request::shipChange(app.outbox(), chosen->nShipNo);
    if (lobby.popup)
        lobby.popup->showToast("함선 교체 완료");
}

// Runs a crew screen handler with a stand-in sender tagged `tag`, after the touch being handled
// is over.
void runOnCrew(MainMenu& lobby, int tag, void (CrewLayer::*handler)(nv::Node*))
{
    CrewLayer* crew = lobby.crewLayer.get();
    if (!crew)
        return;
    nv::WeakRef<CrewLayer> weak = lobby.crewLayer;
    auto sender = nv::Node::create();
    sender->setTag(tag);
    crew->runAction(nv::CallFuncN::create([weak, sender, handler](nv::Node*) {
        if (auto* c = weak.get())
            (c->*handler)(sender.get());
    }));
}

// The crew screen's own frame touch (the left frame).
void openCrewChange(MainMenu& lobby, nv::Node* /*sender*/) { runOnCrew(lobby, 0, &CrewLayer::crewChangeCallBack); }

// Back to the change tab as it was; the guide changes no crew.
void backToChangeTab(MainMenu& lobby, nv::Node* /*sender*/)
{
    runOnCrew(lobby, CrewLayer::kChangeTab, &CrewLayer::crewMenuCallback);
    if (lobby.popup)
        lobby.popup->showToast("선원 교체 완료");
}

// No request is sent and nothing is repaired.
void claimRepair(MainMenu& lobby, nv::Node* /*sender*/)
{
    if (lobby.popup)
        lobby.popup->showToast("즉시 수리 완료");
}

// The front gun's serving card on the card button, when there is one; without it the button
// stays a blank card.
void frontCardFace(MainMenu& lobby, nv::Layer& layer)
{
    const CardInfo* front = nullptr;
    if (lobby.app->m_pCardList)
        for (const auto& card : *lobby.app->m_pCardList)
            if (card && card->nFormation >= 1 && card->nCannon == kFrontGun) {
                front = card.get();
                break;
            }
    if (!front)
        return;
    auto face = nv::Sprite::create("image/card/card_bg.png");
    face->setPosition(placeOf(Place::CrewCard, lobby.winSize));
    CardInfo::setCardImg(face.get(), front);
    layer.addChild(face, 3);
}

// ---- The table ----------------------------------------------------------------------------------

struct StepRow {
    Step step;
    // The overlay: a centred picture (none for a full-screen button), the button's two looks and
    // place, the touch hint below the centre, anything more drawn on it.
    const char* picture;
    const char* buttonOff;
    const char* buttonOn;
    Place place;
    bool touchHint;
    void (*decorate)(MainMenu&, nv::Layer&);
    // The lobby's entry point the button calls.
    void (MainMenu::*handler)(nv::Node*);
    // Pressing it: the sound, the guide flag set and saved, the screen's action, the next step.
    const char* sound;
    int GameApp::*seenFlag;
    void (*action)(MainMenu&, nv::Node* sender);
    std::optional<Step> next;
    // Guides that count as seen as soon as they are shown (their button only closes them).
    int GameApp::*seenOnShow;
};

constexpr const char* kButtonSound = "sound/button.mp3";

const StepRow kSteps[] = {
    {Step::League, "image/tuto/tuto_league2.jpg", "image/league/btn_start_off.png", "image/league/btn_start_on.png",
     Place::LeagueStart, false, nullptr, &MainMenu::tutoLeagueCallback, nullptr, &GameApp::m_nFirstLeague, startBattle, std::nullopt, nullptr},
    {Step::ShipIntro, nullptr, "image/tuto/tuto_ship.jpg", "image/tuto/tuto_ship.jpg", Place::Centre, true, nullptr,
     &MainMenu::tutoShipCallback, nullptr, nullptr, nullptr, Step::ShipChange, nullptr},
    {Step::ShipChange, "image/tuto/battleship.png", "image/battleship/btn_bschange2_off.png",
     "image/battleship/btn_bschange2_on.png", Place::Action, false, nullptr, &MainMenu::tutoShipChangeCallback,
     kButtonSound, &GameApp::m_nFirstShip, changeShip, std::nullopt, nullptr},
    {Step::CrewIntro, nullptr, "image/tuto/tuto_crew.jpg", "image/tuto/tuto_crew.jpg", Place::Centre, true, nullptr,
     &MainMenu::tutoCrewCallback, kButtonSound, &GameApp::m_nFirstCrew, nullptr, Step::CrewCard, nullptr},
    {Step::CrewCard, "image/tuto/crew.png", "image/card/card_bg.png", "image/card/card_bg.png", Place::CrewCard, false,
     frontCardFace, &MainMenu::tutoCardCallback, kButtonSound, nullptr, openCrewChange, Step::CrewPutIn, nullptr},
    {Step::CrewPutIn, "image/tuto/crew2.png", "image/crew/btn_increw_off.png", "image/crew/btn_increw_on.png",
     Place::Action, false, nullptr, &MainMenu::tutoChangeCardCallback, nullptr, nullptr, backToChangeTab,
     std::nullopt, nullptr},
    {Step::Repair, "image/tuto/repair.png", "image/repair/btn_nowrepair_off.png", "image/repair/btn_nowrepair_on.png",
     Place::Repair, false, nullptr, &MainMenu::tutoRepairCallback, "sound/giftflag.m4a", &GameApp::m_nFirstRepair,
     claimRepair, std::nullopt, nullptr},
    {Step::Training, nullptr, "image/tuto/tuto_traning.jpg", "image/tuto/tuto_traning.jpg", Place::Centre, false,
     nullptr, &MainMenu::hideTutoLayer, nullptr, nullptr, nullptr, std::nullopt, &GameApp::m_nFirstTraining},
    {Step::Ranking, nullptr, "image/tuto/tuto_rank.jpg", "image/tuto/tuto_rank.jpg", Place::Centre, false, nullptr,
     &MainMenu::hideTutoLayer, nullptr, nullptr, nullptr, std::nullopt, &GameApp::m_nFirstRank},
    {Step::Shop, nullptr, "image/tuto/tuto_shop.jpg", "image/tuto/tuto_shop.jpg", Place::Centre, false, nullptr,
     &MainMenu::hideTutoLayer, nullptr, nullptr, nullptr, std::nullopt, &GameApp::m_nFirstShop},
    {Step::Option, nullptr, "image/tuto/tuto_opt.jpg", "image/tuto/tuto_opt.jpg", Place::Centre, false, nullptr,
     &MainMenu::hideTutoLayer, nullptr, nullptr, nullptr, std::nullopt, &GameApp::m_nFirstOption},
};

// The first step of each menu's guide; the auction has none.
constexpr struct {
    int menu;
    Step first;
} kFirstSteps[] = {
    {MainMenu::kMenuLeague, Step::League},     {MainMenu::kMenuBattleShip, Step::ShipIntro},
    {MainMenu::kMenuCrew, Step::CrewIntro},    {MainMenu::kMenuRepair, Step::Repair},
    {MainMenu::kMenuTraining, Step::Training}, {MainMenu::kMenuRanking, Step::Ranking},
    {MainMenu::kMenuShop, Step::Shop},         {MainMenu::kMenuOption, Step::Option},
};

const StepRow& rowOf(Step step)
{
    for (const StepRow& row : kSteps)
        if (row.step == step)
            return row;
    return kSteps[0];   // every Step has its row
}

void markSeen(MainMenu& lobby, int GameApp::*flag)
{
    lobby.app->*flag = 1;
    lobby.app->SaveFirstFile();
}

// The step's overlay on the lobby's tutoLayer.
void showStep(MainMenu& lobby, const StepRow& row)
{
    newOverlay(lobby);
    nv::Layer* layer = lobby.tutoLayer.get();
    if (!layer)
        return;
    const nv::Size win = lobby.winSize;
    if (row.seenOnShow && lobby.app)
        // Saved at once: the next tutorialMode reloads the flags from the store.
        markSeen(lobby, row.seenOnShow);
    if (row.picture) {
        auto sprite = nv::Sprite::create(row.picture);
        sprite->setPosition({win.width / 2, win.height / 2});
        layer->addChild(sprite, 1);
    }
    MainMenu* self = &lobby;   // the overlay is the lobby's child: it goes before the lobby does
    auto handler = row.handler;
    auto item = nv::MenuItemImage::create(row.buttonOff, row.buttonOn,
                                          [self, handler](nv::MenuItem* sender) { (self->*handler)(sender); });
    auto menu = nv::Menu::createWithPriority({item}, kGuideButtonPriority);
    menu->setPosition(placeOf(row.place, win));
    layer->addChild(menu, 2);
    if (row.touchHint) {
        auto hint = nv::Sprite::create("image/tuto/touch.png");
        hint->setPosition({win.width / 2, win.height / 2 - 120});
        layer->addChild(hint, 3);
    }
    if (row.decorate && lobby.app)
        row.decorate(lobby, *layer);
}

} // namespace

bool due(MainMenu& lobby)
{
    // Not over a popup (the network error's retry would be out of reach); the guide then comes on
    // the next visit.
    if (lobby.popup && lobby.popup->isGenericShown())
        return false;
    return lobby.app && lobby.app->tutorialMode(0);
}

void showFirst(MainMenu& lobby)
{
    for (const auto& entry : kFirstSteps)
        if (entry.menu == lobby.currentMenu)
            return showStep(lobby, rowOf(entry.first));
    newOverlay(lobby);
}

void press(MainMenu& lobby, Step step, nv::Node* sender)
{
    removeOverlay(lobby);
    if (!lobby.app)
        return;
    const StepRow& row = rowOf(step);
    if (row.sound)
        lobby.app->Sound_Effect_Start(row.sound);
    if (row.seenFlag)
        markSeen(lobby, row.seenFlag);
    if (row.action)
        row.action(lobby, sender);
    if (row.next)
        showStep(lobby, rowOf(*row.next));
}

void newOverlay(MainMenu& lobby)
{
    if (lobby.tutoLayer)
        return;
    auto layer = nv::Layer::create();
    lobby.addChild(layer, kTutoZ);
    lobby.tutoLayer = layer;
    const nv::Size win = lobby.winSize;
    for (int i = 0; i < kTouchBlockers; ++i) {
        auto shadow = nv::MenuItemImage::create("image/popup/shadow.png", "image/popup/shadow.png");
        shadow->setOpacity(0);
        auto blocker = nv::Menu::createWithPriority({shadow}, kBlockerPriority);
        blocker->setPosition({win.width / 2, win.height / 2});
        layer->addChild(blocker);
    }
}

void removeOverlay(MainMenu& lobby)
{
    nv::RefPtr<nv::Layer> layer = lobby.tutoLayer.lock();
    lobby.tutoLayer.reset();
    if (layer && layer->getParent())
        layer->removeFromParentAndCleanup(true);
}

void hide(MainMenu& lobby)
{
    removeOverlay(lobby);
    if (lobby.app)
        lobby.app->SaveFirstFile();
}

} // namespace tutorial

// ---- The lobby's entry points ---------------------------------------------------------------------

void MainMenu::showTutorial() { tutorial::showFirst(*this); }
void MainMenu::newTutoLayer() { tutorial::newOverlay(*this); }
void MainMenu::hideTutoLayer(nv::Node* /*sender*/) { tutorial::hide(*this); }
void MainMenu::tutoLeagueCallback(nv::Node* sender) { tutorial::press(*this, tutorial::Step::League, sender); }
void MainMenu::tutoShipCallback(nv::Node* sender) { tutorial::press(*this, tutorial::Step::ShipIntro, sender); }
void MainMenu::tutoShipChangeCallback(nv::Node* sender) { tutorial::press(*this, tutorial::Step::ShipChange, sender); }
void MainMenu::tutoCrewCallback(nv::Node* sender) { tutorial::press(*this, tutorial::Step::CrewIntro, sender); }
void MainMenu::tutoCardCallback(nv::Node* sender) { tutorial::press(*this, tutorial::Step::CrewCard, sender); }
void MainMenu::tutoChangeCardCallback(nv::Node* sender) { tutorial::press(*this, tutorial::Step::CrewPutIn, sender); }
void MainMenu::tutoRepairCallback(nv::Node* sender) { tutorial::press(*this, tutorial::Step::Repair, sender); }
