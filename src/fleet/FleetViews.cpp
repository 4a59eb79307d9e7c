/*
 * Carries calls made through the FleetView interface over to whichever lobby screens are open at
 * that moment. Each method starts from menu(), which reads the application's current main menu
 * anew, and then takes the battleship, crew, repair or training screen from it, so no screen
 * pointer is kept between calls. If the lobby or the screen is gone, commands do nothing and
 * queries return a neutral value. The result methods write the card or ship numbers before the
 * animation starts, because the animation looks them up again.
 */
#include "fleet/FleetViews.hpp"

#include "app/GameApp.hpp"
#include "fleet/BattleShipLayer.hpp"
#include "fleet/CrewLayer.hpp"
#include "fleet/TrainingLayer.hpp"
#include "lobby/MainMenu.hpp"
#include "lobby/RepairLayer.hpp"
#include "platform/Label.hpp"

MainMenu* LobbyFleetView::menu() const
{
    return m_app.m_pMainMenu.get();
}

int LobbyFleetView::selectedRow() const
{
    const MainMenu* m = menu();
    return m ? m->selectedRow : 0;
}

void LobbyFleetView::setSelectedRow(int number)
{
    if (MainMenu* m = menu())
        m->selectedRow = number;
}

void LobbyFleetView::listRange()
{
    if (MainMenu* m = menu())
        m->listRange();
}

int LobbyFleetView::getMyCrewCost() const
{
    const MainMenu* m = menu();
    return m ? m->getMyCrewCost() : 0;
}

void LobbyFleetView::confirmSale(const std::string& title, const std::string& text)
{
    if (MainMenu* m = menu())
        m->confirmSale(title, text);
}

void LobbyFleetView::showSellCardFinish()
{
    if (MainMenu* m = menu())
        m->showSellCardFinish();
}

void LobbyFleetView::resetShipEvolution()
{
    MainMenu* m = menu();
    // A missing lobby and a missing screen both end up as a null pointer here, so one test covers
    // the two cases.
    if (BattleShipLayer* screen = m ? m->battleShipLayer.get() : nullptr) {
        screen->evolveTargetSet = false;
        screen->evolveMaterialSet = false;
        screen->evolveTargetShipNo = -1;
        screen->evolveMaterialShipNo = -1;
    }
}

void LobbyFleetView::showShipChangeTab()
{
    MainMenu* m = menu();
    if (BattleShipLayer* screen = m ? m->battleShipLayer.get() : nullptr)
        screen->battleShipCallBack(screen->tabButton(BattleShipLayer::kChangeTab));
}

void LobbyFleetView::shipUpgraded(int target)
{
    MainMenu* m = menu();
    if (!m)
        return;
    if (BattleShipLayer* screen = m->battleShipLayer.get()) {
        screen->evolveTargetShipNo = target;
        screen->evolveMaterialShipNo = 0;
        screen->evolveMaterialSet = false;
        screen->evolveTargetSet = true;
    }
    // The target number has to be stored on the screen before this point: setBattleShipAni finds
    // the upgraded ship through evolveTargetShipNo, not through an argument.
    m->selectedRow = target;
    m->setBattleShipAni();
}

void LobbyFleetView::showCrewChangeTab()
{
    MainMenu* m = menu();
    if (CrewLayer* crew = m ? m->crewLayer.get() : nullptr)
        crew->crewMenuCallback(crew->tabButton(CrewLayer::kChangeTab));
}

void LobbyFleetView::changeDamageLabel()
{
    MainMenu* m = menu();
    if (RepairLayer* screen = m ? m->repairLayer.get() : nullptr)
        screen->changeDamageLabel();
}

void LobbyFleetView::showEnchantPrice(int price)
{
    MainMenu* m = menu();
    TrainingLayer* screen = m ? m->trainingLayer.get() : nullptr;
    if (!screen)
        return;
    nv::Node* content = screen->subLayer.get();
    nv::Node* label = content ? content->getChildByTag(TrainingLayer::kPriceLabelTag) : nullptr;
    const std::string text = std::to_string(price);
    // The price label may be either label class. With no label, both casts give null and no text
    // is written.
    if (auto* plain = dynamic_cast<nv::Label*>(label))
        plain->setString(text);
    else if (auto* atlas = dynamic_cast<nv::LabelAtlas*>(label))
        atlas->setString(text);
    // Arms the start button: startEnchantCallback refuses to go on while enchantReady is false.
    screen->enchantReady = true;
}

std::optional<int> LobbyFleetView::enchantTargetNo() const
{
    const MainMenu* m = menu();
    const TrainingLayer* screen = m ? m->trainingLayer.get() : nullptr;
    // An empty result means there is no training screen; a value of 0 means the screen is open but
    // has no target chosen.
    return screen ? std::optional<int>(screen->enchantTargetNo) : std::nullopt;
}

void LobbyFleetView::movedUp(int target)
{
    MainMenu* m = menu();
    if (!m)
        return;
    if (TrainingLayer* screen = m->trainingLayer.get()) {
        // The flags are cleared but the target number stays, since resultCardNo reads it for the
        // evolution result. The selectedRow set below serves the same purpose on the position tab.
        screen->evolveTargetNo = target;
        screen->evolveMaterialNo = 0;
        screen->evolveTargetSet = false;
        screen->evolveMaterialSet = false;
    }
    m->selectedRow = target;
}

void LobbyFleetView::setMoveupAni()
{
    if (MainMenu* m = menu())
        m->setMoveupAni();
}
