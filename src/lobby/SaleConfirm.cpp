// The shared confirmation of sales and of the training enchant, and the refresh after a sale.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "fleet/BattleShipLayer.hpp"
#include "fleet/CrewLayer.hpp"
#include "lobby/LobbyParts.hpp"
#include "fleet/TrainingLayer.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "net/requests/FleetRequests.hpp"
#include "platform/Actions.hpp"
#include "ui/GenericP.hpp"

#include <vector>

using lobbyparts::markedCardNos;
using lobbyparts::markedShipNos;

void MainMenu::confirmSale(const std::string& title, const std::string& text)
{
    if (!popup)
        return;
    nv::WeakRef<MainMenu> weak(this);
    popup->genericPopup(
        title, text,
        [weak](nv::MenuItem* sender) {
            if (auto* m = weak.get())
                m->cardSellOKCallBack(sender);
        },
        [weak](nv::MenuItem* sender) {
            if (auto* m = weak.get())
                m->genericCloseCallBack(sender);
        },
        2);
}

void MainMenu::cardSellOKCallBack(nv::Node* /*sender*/)
{
    if (popup)
        popup->hideGeneric();
    if (!app)
        return;
    if (currentMenu == kMenuBattleShip) {
        app->showNetworkDialog();
        request::shipSell(app->outbox(), markedShipNos(*app));
        return;
    }
    if (currentMenu == kMenuTraining) {
        if (app->m_nGold < app->m_nEnchantPrice) {
            if (popup)
                popup->showToast("골드가 부족 합니다.");
            return;
        }
        const auto* training = trainingLayer.get();
        app->showNetworkDialog();
        request::enchant(app->outbox(), training ? training->enchantTargetNo : 0, markedCardNos(*app));
        return;
    }
    app->showNetworkDialog();
    request::crewSell(app->outbox(), markedCardNos(*app));
}

void MainMenu::showSellCardFinish()
{
    if (!app)
        return;
    app->Sound_Effect_Start("sound/giftcoin.m4a");
    // The tab handler runs from an action on the sale tab's button, so the sale tab is rebuilt
    // from the changed lists once this answer's handling is over.
    if (currentMenu == kMenuBattleShip) {
        if (auto* ships = battleShipLayer.get())
            rerunTab(ships->tabButton(BattleShipLayer::kSaleTab), battleShipLayer, &BattleShipLayer::battleShipCallBack);
    } else if (auto* crew = crewLayer.get()) {
        rerunTab(crew->tabButton(CrewLayer::kSaleTab), crewLayer, &CrewLayer::crewMenuCallback);
    }
    app->hideNetworkDialog();
}
