// Taking a gift (with the room checks for cards and ships), the two full-collection popups, and
// the popups of a card or ship a gift handed over, whose button asks for the next gift.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/ShopInfoList.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "wire/RecordLayouts.hpp"
#include "platform/Log.hpp"
#include "ui/GenericP.hpp"

namespace {

constexpr int kCardGift = wire::kGiftCard;
constexpr int kShipGift = wire::kGiftShip;

std::size_t countOf(const auto& list)
{
    return list ? list->count() : 0;
}

} // namespace

void MainMenu::closeGift(int kind)
{
    if (!app)
        return;
    // 1.
    app->Sound_Effect_Start("sound/button.m4a");
    hidePopup2();
    nv::RefPtr<ShopInfoList> gift = giftItem;
    if (!gift) {
        nv::log("closeGift: no gift is shown");
        return;
    }

    // 2 to 4. Cards and ships need room; a refusal leaves the gift on the server.
    if (kind == kCardGift && static_cast<int>(countOf(app->m_pCardList)) >= app->m_nCrewMax) {
        popup->genericPopup("선원 보유공간 부족",
                            "선원이 머무를 공간아 부족합니다.\n판매를 통해 공간을 확보하신 뒤에 다시 접속해 주세요.",
                            [this](nv::MenuItem* sender) { closeGiftCallBack(sender); }, {}, 1);
        return;
    }
    if (kind == kShipGift && static_cast<int>(countOf(app->m_pShipList)) >= app->m_nShipMax) {
        popup->genericPopup("함선 보유공간 부족",
                            "함선이 머무를 공간이 부족합니다.\n판매를 통해 공간을 확보하신 뒤에 다시 접속해 주세요.",
                            [this](nv::MenuItem* sender) { closeGiftCallBack(sender); }, {}, 1);
        return;
    }

    // 5. The gift is named by its kind, amount and second price.
    app->showNetworkDialog();
    request::takeGift(app->outbox(), *gift);
}

void MainMenu::closeGiftCallBack(nv::Node* /*sender*/)
{
    popup->hideGeneric();
    giftItem.reset();
    // Gifts are handed out while the account loads, before the main screen exists. Asking for
    // the next gift would bring the refused one back (it still waits on the server), so the
    // loading chain goes on with the battle constants, whose answer builds the main screen and
    // restarts the lobby's refresh chain (command 80).
    if (!app)
        return;
    app->showNetworkDialog();
    request::gameConstants(app->outbox());
}

void MainMenu::rewardPopupCallBack(nv::Node* /*sender*/)
{
    hidePopup2();
    if (!app)
        return;
    app->showNetworkDialog();
    request::giftCheck(app->outbox());
}

// ---- Received card and ship ---------------------------------------------------------------------

namespace {

// The popup shared by both: frame, picture on the left, sheet on the right, confirm below.
struct ReceivedPopup {
    nv::Layer* layer = nullptr;
    nv::Vec2 picture;
    nv::Vec2 sheet;
};

ReceivedPopup openReceivedPopup(MainMenu& lobby)
{
    ReceivedPopup popup;
    popup.layer = lobby.freshPopupLayer2();
    const nv::Vec2 centre{lobby.winSize.width / 2, lobby.winSize.height / 2};
    auto frame = nv::Sprite::create("image/common/popup.png");
    frame->setPosition(centre);
    popup.layer->addChild(frame);

    auto confirm = nv::MenuItemImage::create("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                             [&lobby](nv::MenuItem* sender) { lobby.rewardPopupCallBack(sender); });
    auto menu = nv::Menu::createWithItem(confirm);
    menu->setPosition({centre.x, centre.y - 145});
    popup.layer->addChild(menu, 2);

    popup.picture = {centre.x - 150, centre.y + 10};
    popup.sheet = {centre.x + 75, centre.y + 10};
    return popup;
}

} // namespace

void MainMenu::recvCardPopup(CardInfo* card)
{
    if (!card)
        return;
    ReceivedPopup shown = openReceivedPopup(*this);
    if (!shown.layer)
        return;
    auto face = nv::Sprite::create("image/card/card_bg.png");
    face->setPosition(shown.picture);
    shown.layer->addChild(face, 1, kRecvPictureTag);
    CardInfo::setCardImg(face.get(), card);

    auto sheet = nv::Sprite::create("image/crew/crew_status.png");
    sheet->setPosition(shown.sheet);
    shown.layer->addChild(sheet, 1, kRecvSheetTag);
    setCardStat(card, sheet.get());
}

void MainMenu::recvShipPopup(BattleShipInfo* ship)
{
    if (!ship)
        return;
    ReceivedPopup shown = openReceivedPopup(*this);
    if (!shown.layer)
        return;
    auto picture = nv::Sprite::create("image/card/" + std::to_string(ship->nShipType) + ".png");
    picture->setScale(0.8f);
    picture->setPosition(shown.picture);
    shown.layer->addChild(picture, 1, kRecvPictureTag);
    auto name = nv::Label::create(ship->strName, "Helvetica", 18);
    name->setPosition({shown.picture.x, shown.picture.y + 80});
    shown.layer->addChild(name, 1);

    auto sheet = nv::Sprite::create("image/battleship/bg_bsstatus.png");
    // The ship picture is wider than a card: the sheet moves a little to the right.
    sheet->setPosition({shown.sheet.x + 20, shown.sheet.y});
    shown.layer->addChild(sheet, 1, kRecvSheetTag);
    setShipStat(ship, sheet.get());
}
