// The draw sequence after a draw bought in the shop: an effect, then every drawn card and ship
// one by one with its sheet; the last OK returns the shop to its crew tab.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "shop/ShopLayer.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "platform/Actions.hpp"

#include <string>
#include <vector>

namespace {

constexpr int kDrawEffectTag = 60;
constexpr int kDrawLayerZ = 1000000;

// Returns the first record in list order whose drawMark equals `marked`; null entries are skipped,
// and a null list or no match gives nullptr. With true it finds the next record to show, with
// false the one already shown.
template <class T>
T* firstMarked(const nv::RefPtr<nv::RefArray<T>>& list, bool marked)
{
    if (list)
        for (const auto& item : *list)
            if (item && item->drawMark == marked)
                return item.get();
    return nullptr;
}

} // namespace

// Opens the popup layer and queues the effect on it; no drawn record is shown until the action
// sequence reaches drawAniCallBack.
void MainMenu::setDrawAni()
{
    if (!app)
        return;
    nv::Layer* layer = newPopupLayer2();
    app->Sound_Effect_Start("sound/enchant_draw1.mp3");
    std::vector<std::string> frames;
    for (int n = 1; n <= 8; ++n)
        frames.push_back("image/game/effect/s_" + std::to_string(n) + ".png");
    auto effect = nv::Sprite::create("image/game/effect/s_1.png");
    effect->setPosition({winSize.width / 2, winSize.height / 2});
    layer->addChild(effect, 5, kDrawEffectTag);
    // The callback runs later, from the action, when the lobby may already be gone; the weak
    // reference turns that case into no call at all.
    nv::WeakRef<MainMenu> self(this);
    effect->runAction(nv::Sequence::create({
        nv::Animate::create(nv::Animation::create(std::move(frames), 0.15f, 1)),
        nv::DelayTime::create(0.4f),
        nv::CallFuncN::create([self](nv::Node* sender) {
            if (auto* menu = self.get())
                menu->drawAniCallBack(sender);
        }),
    }));
}

// Swaps the finished effect for the frame and its OK button, then shows the first record. Returns
// early when the popup layer was closed while the effect ran.
void MainMenu::drawAniCallBack(nv::Node* /*sender*/)
{
    nv::Layer* layer = popupLayer2.get();
    if (!app || !layer)
        return;
    layer->removeChildByTag(kDrawEffectTag, true);
    auto frame = nv::Sprite::create("image/common/popup.png");
    frame->setPosition({winSize.width / 2, winSize.height / 2});
    layer->addChild(frame, 1);
    auto ok = nv::MenuItemImage::create("image/common/btn_ok_off2.png", "image/common/btn_ok_on2.png",
                                        [this](nv::MenuItem* sender) { drawCallback(sender); });
    auto menu = nv::Menu::createWithItem(ok);
    menu->setPosition({winSize.width / 2, winSize.height / 2 - 120});
    layer->addChild(menu, 3);
    // Cards come before ships, the order drawCallback follows too. With both lists empty only the
    // frame and the OK button stand here, and that OK closes the popup.
    if (app->m_pDrawCardList && !app->m_pDrawCardList->empty())
        setDrawCardInfo();
    else if (app->m_pDrawShipList && !app->m_pDrawShipList->empty())
        setDrawShipInfo();
}

namespace {

// A fresh layer for the next drawn card or ship, in place of the one shown.
nv::Layer* replaceDrawLayer(MainMenu& lobby)
{
    if (auto* old = lobby.drawLayer.get())
        old->removeFromParentAndCleanup(true);
    auto layer = nv::Layer::create();
    // The layer hangs on the lobby, not on the popup layer, so drawCallback has to remove it as
    // well as hide the popup.
    lobby.addChild(layer, kDrawLayerZ);
    lobby.drawLayer = layer;
    return layer.get();
}

} // namespace

void MainMenu::setDrawCardInfo()
{
    if (!app || !app->m_pDrawCardList || app->m_pDrawCardList->empty())
        return;
    CardInfo* card = firstMarked(app->m_pDrawCardList, true);
    // Clearing the mark tells drawCallback which card to take off the list. For cards A and B,
    // both marked: A is shown and cleared, OK removes A, B is shown and cleared, OK removes B.
    if (card)
        card->drawMark = false;
    else
        card = app->m_pDrawCardList->items().back().get();
    nv::Layer* layer = replaceDrawLayer(*this);
    auto picture = nv::Sprite::create("image/card/card_bg.png");
    picture->setPosition({winSize.width / 2 - 110, winSize.height / 2 + 10});
    CardInfo::setCardImg(picture.get(), card);
    layer->addChild(picture, 1, kRecvPictureTag);
    auto sheet = nv::Sprite::create("image/crew/crew_status.png");
    sheet->setPosition({winSize.width / 2 + 90, winSize.height / 2 + 10});
    sheet->setScale(0.7f);
    layer->addChild(sheet, 1, kRecvSheetTag);
    setCardStat(card, sheet.get());
}

void MainMenu::setDrawShipInfo()
{
    if (!app || !app->m_pDrawShipList || app->m_pDrawShipList->empty())
        return;
    BattleShipInfo* ship = firstMarked(app->m_pDrawShipList, true);
    if (ship)
        ship->drawMark = false;
    else
        ship = app->m_pDrawShipList->items().back().get();
    nv::Layer* layer = replaceDrawLayer(*this);
    auto picture = nv::Sprite::create(ship->getPath_Picture());
    picture->setPosition({winSize.width / 2 - 110, winSize.height / 2 + 10});
    layer->addChild(picture, 1, kRecvPictureTag);
    auto sheet = nv::Sprite::create("image/battleship/bg_bsstatus.png");
    sheet->setPosition({winSize.width / 2 + 90, winSize.height / 2 + 10});
    layer->addChild(sheet, 1, kRecvSheetTag);
    setShipStat(ship, sheet.get());
}

void MainMenu::drawCallback(nv::Node* /*sender*/)
{
    if (!app)
        return;
    // The record just shown is the first one whose mark is cleared.
    if (CardInfo* shown = firstMarked(app->m_pDrawCardList, false))
        app->m_pDrawCardList->remove(shown);
    // A ship that still waits carries its mark, so an OK pressed on a card does not remove it.
    if (BattleShipInfo* shown = firstMarked(app->m_pDrawShipList, false))
        app->m_pDrawShipList->remove(shown);
    if (app->m_pDrawCardList && !app->m_pDrawCardList->empty()) {
        setDrawCardInfo();
        return;
    }
    if (app->m_pDrawShipList && !app->m_pDrawShipList->empty()) {
        setDrawShipInfo();
        return;
    }
    if (auto* old = drawLayer.get())
        old->removeFromParentAndCleanup(true);
    drawLayer.reset();
    hidePopup2();
    // Running the crew tab again rebuilds its content and puts the choice back on the red capsule,
    // so a ten-draw code does not stay in m_nShopKind.
    if (ShopLayer* shop = shopLayer.get())
        rerunTab(shop->tabButton(ShopLayer::kCrewTab), shopLayer, &ShopLayer::shopMenuCallback);
}
