// The fuel popups: the fuel-can offer of the league screen and of the fuel bar (the same offer,
// in two sizes), and the fuel shortage notice that leads to the shop. All of them are built in
// the lobby's popupLayer2.

#include "lobby/LeagueLayer.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Log.hpp"
#include "platform/Menu.hpp"
#include "ui/GenericP.hpp"

namespace {

constexpr const char* kTitle = "연료 회복";
constexpr const char* kQuestion = "연료통 1개를 사용 하여 \n 연료을 회복 하시겠습니까?";

struct OfferLook {
    float titleSize;
    float titleAbove;
    float textSize;
    float menuBelow;
    float padding;
};
constexpr OfferLook kLeagueOffer{26, 80, 24, 110, 70};
constexpr OfferLook kFuelBarOffer{30, 100, 26, 100, 50};

// The offer in the lobby's popup layer (opened here when it is not open yet).
void buildFuelCanOffer(MainMenu& lobby, const OfferLook& look, nv::MenuItem::Callback confirm,
                       nv::MenuItem::Callback cancel)
{
    nv::Layer* layer = lobby.newPopupLayer2();
    const nv::Vec2 centre{lobby.winSize.width / 2, lobby.winSize.height / 2};

    auto frame = nv::Sprite::create("image/common/popup.png");
    frame->setPosition(centre);
    layer->addChild(frame);

    auto title = nv::Label::create(kTitle, "Helvetica", look.titleSize);
    title->setPosition({centre.x, centre.y + look.titleAbove});
    layer->addChild(title);

    auto text = nv::Label::create(kQuestion, "Helvetica", look.textSize);
    text->setPosition(centre);
    layer->addChild(text);

    auto ok = nv::MenuItemImage::create("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                        std::move(confirm));
    ok->setTag(1);
    auto no = nv::MenuItemImage::create("image/common/btn_cancle_off.png", "image/common/btn_cancle_on.png",
                                        std::move(cancel));
    no->setTag(2);
    auto menu = nv::Menu::create({ok, no});
    menu->alignItemsHorizontallyWithPadding(look.padding);
    menu->setPosition({centre.x, centre.y - look.menuBelow});
    layer->addChild(menu);
}

// Switches to the shop exactly as its bottom button would: through an action on the button.
void openShop(MainMenu& lobby)
{
    nv::MenuItemImage* shop = lobby.shopButton.get();
    if (!shop) {
        nv::log("LeagueLayer: no shop button to open the shop with");
        return;
    }
    MainMenu* menu = &lobby;
    shop->runAction(nv::CallFuncN::create([menu](nv::Node* sender) { menu->menuCallBack(sender); }));
}

} // namespace

// ---- League screen ------------------------------------------------------------------------------

void LeagueLayer::oilPopup()
{
    MainMenu* menu = lobby();
    if (!menu)
        return;
    // The popup may outlive this screen; its buttons then only close it.
    nv::WeakRef<LeagueLayer> self(this);
    buildFuelCanOffer(
        *menu, kLeagueOffer,
        [self, menu](nv::MenuItem* sender) {
            if (auto* league = self.get())
                league->useOilCallback(sender);
            else
                menu->hidePopup2();
        },
        [self, menu](nv::MenuItem* sender) {
            if (auto* league = self.get())
                league->closePopupCallback(sender);
            else
                menu->hidePopup2();
        });
}

void LeagueLayer::useOilCallback(nv::Node* /*sender*/)
{
    if (MainMenu* menu = lobby())
        menu->hidePopup2();
    // No waiting dialog: the answer only updates fuel and cans.
    if (app)
        request::useFuelCan(app->outbox());
}

void LeagueLayer::shopPopup()
{
    MainMenu* menu = lobby();
    if (!menu)
        return;
    nv::Layer* layer = menu->newPopupLayer2();
    const nv::Vec2 centre{menu->winSize.width / 2, menu->winSize.height / 2};

    auto frame = nv::Sprite::create("image/common/popup.png");
    frame->setPosition(centre);
    layer->addChild(frame);
    auto notice = nv::Sprite::create("image/league/text_shortage.png");
    notice->setPosition({centre.x, centre.y + 30});
    layer->addChild(notice);

    nv::WeakRef<LeagueLayer> self(this);
    auto close = [self, menu](nv::MenuItem* sender) {
        if (auto* league = self.get())
            league->closePopupCallback(sender);
        else
            menu->hidePopup2();
    };
    auto shop = nv::MenuItemImage::create("image/league/btn_gos_off.png", "image/league/btn_gos_on.png", close);
    shop->setTag(1);
    auto back = nv::MenuItemImage::create("image/league/btn_back_off.png", "image/league/btn_back_off.png", close);
    back->setTag(2);
    auto buttons = nv::Menu::create({shop, back});
    buttons->alignItemsHorizontallyWithPadding(70);
    buttons->setPosition({centre.x, centre.y - 130});
    layer->addChild(buttons);
}

void LeagueLayer::closePopupCallback(nv::Node* sender)
{
    const int tag = sender ? sender->getTag() : 0;
    if (app)
        app->Sound_Effect_Start("sound/button.mp3");
    MainMenu* menu = lobby();
    if (!menu)
        return;
    menu->hidePopup2();
    if (tag == 1)
        openShop(*menu);
}

// ---- Fuel bar of the resource bar ---------------------------------------------------------------

void MainMenu::oilBoxPopup(nv::Node* /*sender*/)
{
    if (!app)
        return;
    if (app->m_nFuelCan <= 0) {
        popup->showToast("연료통이 부족 합니다.");
        // The shop opens on the tab that sells fuel cans.
        shopToFuelCans = true;
        openShop(*this);
        return;
    }
    buildFuelCanOffer(
        *this, kFuelBarOffer, [this](nv::MenuItem* sender) { flagOilCallback(sender); },
        [this](nv::MenuItem* sender) { removeHidePopup2(sender); });
}

void MainMenu::flagOilCallback(nv::Node* /*sender*/)
{
    hidePopup2();
    if (app)
        request::useFuelCan(app->outbox());
}
