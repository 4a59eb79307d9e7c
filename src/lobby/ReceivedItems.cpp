// The received-item window: shows a gift that waits for the player and credits minerals, gold
// or fuel cans as soon as it opens. Its confirm button takes the gift (closeGift).

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "model/ShopInfoList.hpp"
#include "wire/RecordLayouts.hpp"
#include "rules/Saturate.hpp"

#include <string>

namespace {

// Kinds of a received thing (the gift's item number).
constexpr int kMinerals = wire::kGiftMinerals, kGold = wire::kGiftGold, kCard = wire::kGiftCard,
              kShip = wire::kGiftShip, kFuelCans = wire::kGiftFuelCans;

// Gives null for a kind outside these five, and getItemWindow then leaves out both caption and
// amount.
const char* captionOf(int kind)
{
    switch (kind) {
    case kMinerals: return " 미네랄 획득 ";
    case kGold: return " 골드 획득 ";
    case kCard: return " 선원 획득 ";
    case kShip: return " 함선 획득 ";
    case kFuelCans: return " 연료통 획득 ";
    default: return nullptr;
    }
}

} // namespace

// Replaces the second popup with the gift's window, then credits countable gifts at once instead
// of on confirm. Every call with such a gift credits it again, so call it once per gift. A null
// item changes nothing.
void MainMenu::getItemWindow(ShopInfoList* item)
{
    if (!item)
        return;
    // 1.
    if (app)
        app->Sound_Effect_Start("sound/giftcoin.m4a");
    giftItem = nv::refFrom(item);
    // Comes before popupLayer2 is pointed at the new layer below, while the field still refers to
    // the earlier window.
    hidePopup2();
    auto layer = nv::Layer::create();
    addChild(layer, kItemWindowZ);
    popupLayer2 = layer;
    const nv::Vec2 centre{winSize.width / 2, winSize.height / 2};
    auto backdrop = nv::Sprite::create("image/ranking_battle_main/bg.jpg");
    backdrop->setPosition(centre);
    layer->addChild(backdrop);
    auto frame = nv::Sprite::create("image/common/popup.png");
    frame->setPosition(centre);
    layer->addChild(frame);

    // 2.
    auto text = nv::Label::create(" " + item->strItemText + " ", "Helvetica", 24);
    text->setPosition({centre.x, centre.y + 20});
    layer->addChild(text, 1, kItemTextTag);

    // 3.
    auto confirm = nv::MenuItemImage::create("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                             [this](nv::MenuItem* sender) { getItemCloseCallBack(sender); });
    // The tag carries the item number to getItemCloseCallBack, which passes it on to closeGift.
    confirm->setTag(item->nItemNo);
    auto menu = nv::Menu::createWithItem(confirm);
    menu->setPosition({centre.x, centre.y - 105});
    layer->addChild(menu, 1);

    // 4. Caption, amount, and the credit.
    const int kind = item->nItemNo;
    if (const char* caption = captionOf(kind)) {
        auto label = nv::Label::create(caption, "Helvetica", 26);
        label->setPosition({centre.x, centre.y + 90});
        layer->addChild(label, 1, kItemCaptionTag);
        // A card shows its caption without a number; a ship does show its amount, though nothing
        // is credited for it below.
        if (kind != kCard) {
            auto amount = nv::Label::create(std::to_string(item->nAmount), "Helvetica", 26);
            amount->setPosition({centre.x, centre.y - 30});
            layer->addChild(amount, 1, kItemAmountTag);
        }
    }
    // Without the application the window still opens and can be confirmed, but no credit is made.
    if (!app)
        return;
    switch (kind) {
    case kMinerals: rules::addTo(app->m_nMineral, item->nAmount); break;
    case kGold: rules::addTo(app->m_nGold, item->nAmount); break;
    case kFuelCans: rules::addTo(app->m_nFuelCan, item->nAmount); break;
    default: break;   // cards and ships come with the gift closing
    }
    // Runs after the credit so that the resource bar shows the new totals.
    reDrawLabelAtlas();
}

// A null sender is passed on as item number 0.
void MainMenu::getItemCloseCallBack(nv::Node* sender)
{
    closeGift(sender ? sender->getTag() : 0);
}
