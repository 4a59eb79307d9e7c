// The auction screen: the tabs, the sell list, the trade popup with its checks, and the popup
// of a completed sale.

#include "auction/AuctionLayer.hpp"

#include "app/GameApp.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
#include "model/AuctionInfo.hpp"
#include "model/CardInfo.hpp"
#include "net/requests/AuctionRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Label.hpp"
#include "rules/Economy.hpp"
#include "rules/Formulas.hpp"
#include "ui/GenericP.hpp"

#include <string>

namespace {

constexpr const char* kDir = "image/auction/";
constexpr const char* kNoMineralToast = "미네랄이 부족합니다.";
constexpr const char* kNoRoomToast = "선원이 머무를 자리가 부족합니다.";
constexpr const char* kEmptyFieldToast = "입력하지 않은 항목이 있습니다.";
constexpr const char* kDigitsToast = "가격은 숫자만 입력 가능합니다.";
constexpr const char* kTooHighToast = "10000이상은 등록 할 수 없습니다.";
constexpr const char* kTooLowToast = "10미네랄 미만은 등록 할 수 없습니다.";
constexpr const char* kNoFeeToast = "수수료가 부족합니다.";
constexpr const char* kNoRoomToCancelToast = "선원이 머무를 자리가 부족하여 취소 할 수 없습니다.";
constexpr const char* kNoRoomToReceiveToast = "선원이 머무를 자리가 부족하여 카드를 획득 할 수 없습니다.";
constexpr const char* kNoBenchToast = "후보 카드가 부족하여 판매 할 수 없습니다.";
// The two fees as the server charges them.
std::string feesText()
{
    return "등록시 수수료 : " + std::to_string(rules::kAuctionFeePercent) + " %        판매 완료시 수수료 : " +
           std::to_string(rules::kAuctionSaleFeePercent) + " %";
}

std::string img(const char* name) { return std::string(kDir) + name; }

// Each tag doubles as the listKind value that tradeMenuCallback() stores in the menu, so a
// button's tag and its list kind have to stay the same number.
constexpr LobbyScreen::TabLook kTabs[] = {
    {AuctionLayer::kBuyTab, "image/auction/btn_9me_off.png", "image/auction/btn_9me_on.png"},
    {AuctionLayer::kSellTab, "image/crew/btn_crewsell_off.png", "image/crew/btn_crewsell_on.png"},
    {AuctionLayer::kStatusTab, "image/auction/btn_status_off.png", "image/auction/btn_status_on.png"},
};

// An absent card list counts as zero cards held.
int cardsHeld(const GameApp& app) { return app.m_pCardList ? static_cast<int>(app.m_pCardList->count()) : 0; }

} // namespace

nv::RefPtr<AuctionLayer> AuctionLayer::create()
{
    // initBG() runs once the RefPtr holds the layer rather than inside the constructor, because it
    // already adds children and starts the first search.
    nv::RefPtr<AuctionLayer> layer(new AuctionLayer());
    layer->initBG();
    return layer;
}

AuctionLayer::AuctionLayer()
{
    defaultSearch();
    if (MainMenu* menu = lobby())
        menu->listKind = kBuyTab;
}

AuctionLayer::~AuctionLayer() = default;

int AuctionLayer::getStarCount(int grade)
{
    return rules::starCountOfGrade(grade);
}

int AuctionLayer::registrationFee(int price)
{
    return rules::percentOf(price, rules::kAuctionFeePercent);
}

void AuctionLayer::rerunTabLater(int tab)
{
    // The tab's own button is passed along so that tradeMenuCallback() can read the tab from its
    // tag. The weak reference does not keep the layer alive while the action is waiting.
    MainMenu::rerunTab(tabButton(tab), nv::WeakRef<AuctionLayer>(this), &AuctionLayer::tradeMenuCallback);
}

void AuctionLayer::initBG()
{
    const float w = screenSize.width, h = screenSize.height;
    auto tabMenu = makeTabs(kTabs, [this](nv::Node* sender) { tradeMenuCallback(sender); }, 10);
    tabMenu->setPosition({220, h - 110});
    addChild(tabMenu, 2);

    auto search = nv::MenuItemImage::create(img("btn_condition_off.png"), img("btn_condition_on.png"),
                                            [this](nv::MenuItem* sender) { tradeSearchCallback(sender); });
    auto next = nv::MenuItemImage::create(img("btn_next_off.png"), img("btn_next_on.png"),
                                          [this](nv::MenuItem* sender) { nextPageCallback(sender); });
    auto tools = nv::Menu::create({search, next});
    tools->alignItemsHorizontallyWithPadding(10);
    tools->setPosition({w - 160, h - 110});
    addChild(tools, 2);

    auto header = nv::Sprite::create(img("bar_top.png"));
    header->setPosition({w / 2, 318});
    addChild(header, 1);
    auto caption = nv::Sprite::create(img("text_number.png"));
    caption->setPosition({w / 2, 318});
    addChild(caption, 2);
    columnCaption = caption;

    // Has to come last: the call looks up a button made by makeTabs() and swaps the picture of
    // columnCaption. Opening the screen therefore also sends the default search.
    tradeMenuCallback(tabButton(kBuyTab));
}

void AuctionLayer::tradeMenuCallback(nv::Node* sender)
{
    if (!app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    int tab = sender ? sender->getTag() : kBuyTab;
    if (tab != kSellTab && tab != kStatusTab)
        tab = kBuyTab;
    MainMenu* menu = lobby();
    // Stored before any list is built, because the auction rows, the trade popup and
    // pressedOnBuyTab() all choose their behaviour by listKind.
    if (menu)
        menu->listKind = tab;
    selectTab(tab);
    if (menu)
        menu->removeTableView();

    // Held weakly by the layer, so it can be null here; the tab then still works without its
    // caption.
    auto* caption = columnCaption.get();
    switch (tab) {
    case kBuyTab:
        if (caption)
            caption->setTexture(img("text_number.png"));
        // Only sends the search; no table is created in this branch, unlike on the sell tab, whose
        // rows come from local data.
        basicSearchSetting();
        break;
    case kSellTab:
        if (caption)
            caption->setTexture(img("text_number.png"));
        createSellList();
        // The previous table is already gone at this point, so an empty bench leaves the area
        // blank with just the toast.
        if (!app->m_pAuctionList || app->m_pAuctionList->count() == 0) {
            toast(kNoBenchToast);
            return;
        }
        if (menu)
            menu->createTableAuction();
        break;
    default:
        if (caption)
            caption->setTexture(img("text_sang.png"));
        // One's own sales and purchases are requested anew each time this tab runs, which is why
        // completeFinishCallback() reruns it after a sale is closed.
        app->showNetworkDialog();
        request::auctionMyList(app->outbox());
        break;
    }
}

void AuctionLayer::createSellList()
{
    if (!app)
        return;
    if (!app->m_pAuctionList)
        app->m_pAuctionList = nv::makeRef<nv::RefArray<AuctionInfo>>();
    // Cleared before the card list is checked, so an absent card list leaves an empty sell list
    // instead of old rows, and the caller's count check catches it.
    app->m_pAuctionList->clear();
    if (!app->m_pCardList)
        return;
    int n = 0;
    for (const auto& card : *app->m_pCardList) {
        // Cards placed in a formation cannot be offered. Because n grows only for accepted cards,
        // the row numbers have no gaps: of three cards with the second in a formation, the others
        // become rows 1 and 2.
        if (!card || card->nFormation > 0)
            continue;
        auto row = nv::makeRef<AuctionInfo>(app->m_nUserKey, card->nCardNo, card->nCharacter,
                                            card->getTotalBasicAbility(), card->nLevel, card->nEnchant, card->nClass,
                                            card->nCannon, 0, ++n, card->getPath_GradeStar(),
                                            getStarCount(card->getGrade()));
        row->strName = app->getCardName(card->nCharacter);
        app->m_pAuctionList->add(row);
    }
}

void AuctionLayer::defaultSearch()
{
    nameId = 0;
    sortOrder = 1;
    sortKey = 2;
    // The default range spans the same limits that cardRegisterCallback() enforces on a new
    // listing, so the default search excludes no price that can be registered there.
    maxPrice = rules::kAuctionMaxPrice;
    minPrice = rules::kAuctionMinPrice;
    weaponFilter = 0;
    sideFilter = 0;
    page = 1;
}

void AuctionLayer::basicSearchSetting()
{
    // The reset also puts page back to 1, so returning to the buy tab drops both the player's
    // conditions and the page reached.
    defaultSearch();
    sendSearch();
}

void AuctionLayer::sendSearch()
{
    if (!app)
        return;
    app->showNetworkDialog();
    request::AuctionSearch search;
    search.nameId = nameId;
    search.sortKey = sortKey;
    search.sortOrder = sortOrder;
    search.maxPrice = maxPrice;
    search.minPrice = minPrice;
    // Mapped for each request from the player's choice, which stays as chosen: a search repeated
    // from the open popup or the next page must not map an already mapped side again.
    search.cannon = getCardPosition();
    search.page = page;
    request::auctionSearch(app->outbox(), search);
}

bool AuctionLayer::pressedOnBuyTab()
{
    if (!app)
        return false;
    app->Sound_Effect_Start("sound/button.mp3");
    MainMenu* menu = lobby();
    if (!menu || menu->listKind != kBuyTab) {
        toast("선원구매 항목에서만 가능 합니다.");
        return false;
    }
    return true;
}

void AuctionLayer::nextPageCallback(nv::Node* /*sender*/)
{
    if (!pressedOnBuyTab())
        return;
    // Only the page changes; the other conditions stay as they are, so the request continues the
    // same search. defaultSearch() sets the page back to 1.
    page += 1;
    sendSearch();
}

// ---- Trade popup --------------------------------------------------------------------------------

void AuctionLayer::initTradePopup(CardInfo* card, int price)
{
    MainMenu* menu = lobby();
    if (!menu || !card)
        return;
    nv::Layer* layer = menu->freshPopupLayer2();
    // Remembered for cardRegisterCallback(), which sends it when a price is confirmed on the sell
    // tab. The buy and status requests identify their entry by menu->selectedRow instead.
    tradeCardNo = card->nCardNo;
    const float cx = screenSize.width / 2, cy = screenSize.height / 2;

    auto frame = nv::Sprite::create("image/common/popup.png");
    frame->setPosition({cx, cy});
    layer->addChild(frame);

    auto face = nv::Sprite::create("image/card/card_bg.png");
    face->setPosition({cx - 170, cy + 20});
    layer->addChild(face);
    CardInfo::setCardImg(face.get(), card);

    auto sheet = nv::Sprite::create("image/crew/crew_status.png");
    sheet->setPosition({cx + 70, cy + 30});
    layer->addChild(sheet);
    menu->setCardStat(card, sheet.get());

    const nv::Vec2 priceAt{cx + 70, cy - 95};
    // This helper and feeLine capture locals by reference, so they may only be called while this
    // method runs and must not be stored in a button's callback.
    auto showPrice = [&](int value) {
        auto back = nv::Sprite::create(img("editbox.png"));
        back->setPosition(priceAt);
        layer->addChild(back);
        auto label = nv::Label::create(std::to_string(value), "Helvetica", 20);
        label->setPosition(priceAt);
        layer->addChild(label);
    };
    auto feeLine = [&] {
        auto line = nv::Label::create(feesText(), "Helvetica", 14);
        line->setPosition({cx, cy - 125});
        layer->addChild(line);
    };

    std::string actionOff, actionOn;
    // The list kind decides the middle of the popup and the look of the action button. On the sell
    // tab the price argument is not used, since the player types one.
    const int kind = menu->listKind;
    if (kind == kBuyTab) {
        showPrice(price);
        actionOff = img("btn_9hagi_off.png");
        actionOn = img("btn_9hagi_on.png");
    } else if (kind == kSellTab) {
        // The opener lies under the box: a tap on the box focuses it, the opener serves the rest.
        auto opener = nv::MenuItemImage::create(img("editbox.png"), img("editbox.png"),
                                                [this](nv::MenuItem* sender) { priceEditBoxCallback(sender); });
        auto openerMenu = nv::Menu::createWithItem(opener);
        openerMenu->setPosition(priceAt);
        layer->addChild(openerMenu);
        auto box = nv::EditBox::create({150, 34}, img("editbox.png"));
        box->setPosition(priceAt);
        box->setPlaceHolder("가격입력");
        box->setInputMode(nv::EditBoxInputMode::Numeric);
        // Four digits allow at most 9999. The box only limits typing; cardRegisterCallback() still
        // checks the text for digits and for both price limits.
        box->setMaxLength(4);
        box->setFontColor({255, 255, 102});
        layer->addChild(box);
        // The popup layer owns the box and this is only a weak reference. If the box is gone,
        // cardRegisterCallback() treats the price as an empty field.
        priceBox = box;
        actionOff = "image/common/btn_ok_off.png";
        actionOn = "image/common/btn_ok_on.png";
        feeLine();
    } else {
        showPrice(price);
        // Copied when the popup opens, so the button picture chosen here and the request chosen
        // later follow the same state: 0 cancels the sale, 1 collects the proceeds, anything else
        // receives the card. The fee line belongs to the proceeds case alone.
        tradeState = card->nTradeState;
        if (tradeState == 0) {
            actionOff = img("btn_sellc_off.png");
            actionOn = img("btn_sellc_on.png");
        } else if (tradeState == 1) {
            actionOff = img("btn_gold_off.png");
            actionOn = img("btn_gold_on.png");
            feeLine();
        } else {
            actionOff = img("btn_hd_off.png");
            actionOn = img("btn_hd_on.png");
        }
    }

    // The close button reaches the menu through a weak reference, so a press does nothing once the
    // menu is gone.
    nv::WeakRef<MainMenu> weakMenu(menu);
    auto close = nv::MenuItemImage::create(img("btn_no_off.png"), img("btn_no_on.png"), [weakMenu](nv::MenuItem* s) {
        if (auto* m = weakMenu.get())
            m->removeHidePopup2(s);
    });
    auto action = nv::MenuItemImage::create(actionOff, actionOn,
                                            [this](nv::MenuItem* sender) { cardRegisterCallback(sender); });
    auto buttons = nv::Menu::create({close, action});
    buttons->alignItemsHorizontallyWithPadding(70);
    buttons->setPosition({cx, cy - 165});
    layer->addChild(buttons);
}

void AuctionLayer::cardRegisterCallback(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    // One action button serves all three tabs. Each failed check returns with a toast before
    // hidePopup2() is reached, so the popup stays open and the player can correct the price or
    // close it.
    const int held = cardsHeld(*app);
    const int kind = menu->listKind;

    if (kind == kBuyTab) {
        // The amount checked and sent is m_nAuctionPrice, not the price drawn by initTradePopup(),
        // so the code that opens the popup has to keep the two equal. Having exactly the price is
        // enough.
        if (app->m_nMineral < app->m_nAuctionPrice)
            return toast(kNoMineralToast);
        // A bought card needs a free place: with a maximum of 30, holding 29 passes and holding 30
        // is refused.
        if (held >= app->m_nCrewMax)
            return toast(kNoRoomToast);
        app->showNetworkDialog();
        request::auctionBuy(app->outbox(), app->m_nAuctionPrice, menu->selectedRow);
    } else if (kind == kSellTab) {
        const std::string text = priceBox ? priceBox->getText() : std::string();
        if (text.empty())
            return toast(kEmptyFieldToast);
        const int price = priceValue(text);
        // A negative value stands for text that is not made of digits only. It has to be tested
        // before the lower limit, which would otherwise catch it and show the wrong toast.
        if (price < 0)
            return toast(kDigitsToast);
        if (price > rules::kAuctionMaxPrice)
            return toast(kTooHighToast);
        if (price < rules::kAuctionMinPrice)
            return toast(kTooLowToast);
        // Only the registration fee must be at hand when listing, not the price or the sale fee;
        // exactly the fee is enough.
        if (app->m_nMineral < registrationFee(price))
            return toast(kNoFeeToast);
        app->showNetworkDialog();
        request::auctionRegister(app->outbox(), price, tradeCardNo);
    } else {
        if (tradeState == 0) {
            // Cancelling brings the card back to the player, so it needs a free place just as
            // receiving a purchase does. Collecting proceeds adds no card and skips this check.
            if (held >= app->m_nCrewMax)
                return toast(kNoRoomToCancelToast);
            app->showNetworkDialog();
            request::auctionCancel(app->outbox(), menu->selectedRow);
        } else if (tradeState == 1) {
            app->showNetworkDialog();
            request::auctionProceeds(app->outbox(), menu->selectedRow);
        } else {
            if (held >= app->m_nCrewMax)
                return toast(kNoRoomToReceiveToast);
            app->showNetworkDialog();
            request::auctionReceive(app->outbox(), menu->selectedRow);
        }
    }
    // Reached only after a request has been made.
    menu->hidePopup2();
}

// ---- Sale completed -----------------------------------------------------------------------------

void AuctionLayer::completeSellPopup(int cardNo, int price, int fee)
{
    MainMenu* menu = lobby();
    if (!menu)
        return;
    nv::Layer* layer = menu->freshPopupLayer2();
    const float cx = screenSize.width / 2, cy = screenSize.height / 2;
    auto frame = nv::Sprite::create(img("popup_sm.png"));
    frame->setPosition({cx, cy});
    layer->addChild(frame);
    auto title = nv::Label::create("판매 완료", "Helvetica", 26);
    title->setPosition({cx, cy + 110});
    layer->addChild(title);
    auto result = nv::Sprite::create(img("saleresult.png"));
    result->setPosition({cx - 60, cy + 10});
    layer->addChild(result);

    // Widened before the subtraction so that the difference cannot overflow an int. A price of
    // 1000 with a fee of 50 shows the rows 1000, 50 and 950.
    const long long net = static_cast<long long>(price) - fee;
    const std::array<long long, 3> values{price, fee, net};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The rows sit at 55, 10 and -35 from the centre, which puts the middle one level with the
        // result picture placed at cy + 10.
        const float y = cy + 55 - 45 * static_cast<float>(i);
        auto number = lobbyparts::numberLabel(std::to_string(values[i]));
        number->setScale(1.3f);
        number->setPosition({cx + 50, y});
        layer->addChild(number);
        auto icon = nv::Sprite::create(img("m.png"));
        icon->setPosition({cx + 130, y});
        layer->addChild(icon);
    }
    auto ok = nv::MenuItemImage::create("image/common/btn_ok_off.png", "image/common/btn_ok_on.png",
                                        [this](nv::MenuItem* sender) { completeFinishCallback(sender); });
    // The tag carries the card number to completeFinishCallback(), so no member has to remember
    // which sale this popup shows.
    ok->setTag(cardNo);
    auto buttons = nv::Menu::createWithItem(ok);
    buttons->setPosition({cx, cy - 110});
    layer->addChild(buttons);
}

void AuctionLayer::completeFinishCallback(nv::Node* sender)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    // Read before hidePopup2(), because the sender is a button inside the popup being removed and
    // must not be used afterwards.
    const int cardNo = sender ? sender->getTag() : 0;
    menu->hidePopup2();
    // A number that is not found leaves the list unchanged, and the status tab is still rerun.
    if (CardInfo* sold = lobbyparts::cardNumbered(app->m_pAuctionCardList.get(), cardNo))
        app->m_pAuctionCardList->remove(sold);
    // Rerun from an action: this button's popup has just been removed.
    rerunTabLater(kStatusTab);
}
