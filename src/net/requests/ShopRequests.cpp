// Purchases of shop items: crew draws (40), gold packs (41), crew-cost capacity (44) and fuel
// cans (45). Every request names the item in the header and carries its amount and price; the
// server decides and answers with the goods and the price to deduct.

#include "app/GameApp.hpp"

#include "lobby/MainMenu.hpp"
#include "model/ShopInfoList.hpp"
#include "net/wire/Bodies.hpp"
#include "net/wire/BodyWriter.hpp"
#include "net/wire/Commands.hpp"
#include "net/wire/Records.hpp"
#include "platform/Log.hpp"
#include "ui/GenericP.hpp"

namespace {

enum class Payment { Checked, Minerals };

struct Purchase {
    int16_t command;
    Payment payment;
    bool paramIsShopKind;   // draws and gold packs name the item chosen on the shop screen
};

// The request of an item code; false for a code the shop does not sell.
bool purchaseFor(int code, Purchase& out)
{
    namespace shop = wire::shop;
    if (shop::isDraw(code))
        out = {CMD_DRAW, Payment::Checked, true};   // the shop screen has checked gold or minerals before
    else if (shop::isGoldPack(code))
        out = {CMD_BUY_GOLD, Payment::Minerals, true};
    else if (shop::isCostMax(code))
        out = {CMD_BUY_COST_MAX, Payment::Minerals, false};
    else if (shop::isFuelCan(code))
        out = {CMD_BUY_FUEL_CAN, Payment::Minerals, false};
    else
        return false;
    return true;
}

} // namespace

void GameApp::showItemBuy(int code)
{
    // 1. The catalogue record of the code; without one the record bought last stays.
    if (m_pShopList)
        for (const auto& item : *m_pShopList)
            if (item && item->nItemNo == code) {
                m_pShopItem = item;
                break;
            }

    // 2.
    if (m_pMainMenu)
        m_pMainMenu->hidePopup2();
    showNetworkDialog();

    // 3. Nothing to send leaves nothing to wait for.
    Purchase purchase{};
    if (!purchaseFor(code, purchase)) {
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
    if (purchase.payment == Payment::Minerals && m_nMineral < item->nPrice) {
        if (m_pMainMenu && m_pMainMenu->popup)
            m_pMainMenu->popup->showToast("미네랄이 부족 합니다.");
        hideNetworkDialog();
        return;
    }

    wire::BodyWriter body(wire::purchase::kSize);
    body.i32(wire::purchase::kAmount, item->nAmount);
    body.i32(wire::purchase::kPrice, item->nPrice);
    sendRequest(purchase.command, body, purchase.paramIsShopKind ? m_nShopKind : item->nItemNo);
}
