// Buying a shop item: the catalogue record, the mineral check, then the purchase request.

#include "app/GameApp.hpp"

#include "app/SessionLists.hpp"
#include "model/ShopInfoList.hpp"
#include "net/requests/ShopRequests.hpp"
#include "net/views/LobbyView.hpp"
#include "net/views/Screens.hpp"
#include "platform/Log.hpp"

void GameApp::showItemBuy(int code)
{
    // 1. The catalogue record of the code; without one the record bought last stays.
    if (ShopInfoList* item = session::catalogueItem(*this, code))
        m_pShopItem = nv::RefPtr<ShopInfoList>(item);

    // 2.
    LobbyView* lobby = m_pScreens->lobby();
    if (lobby)
        lobby->hidePopup2();
    showNetworkDialog();

    // 3. Nothing to send leaves nothing to wait for.
    const std::optional<request::Purchase> purchase = request::purchaseFor(code);
    if (!purchase) {
        nv::log("showItemBuy: item %d is not sold; nothing sent", code);
        hideNetworkDialog();
        return;
    }
    nv::RefPtr<ShopInfoList> item = m_pShopItem;
    if (!item) {
        nv::log("showItemBuy: no catalogue record for item %d; nothing sent", code);
        hideNetworkDialog();
        return;
    }
    if (purchase->paidInMinerals && m_nMineral < item->nPrice) {
        if (lobby)
            lobby->showToast("미네랄이 부족 합니다.");
        hideNetworkDialog();
        return;
    }
    request::buyItem(outbox(), *item, *purchase, m_nShopKind);
}
