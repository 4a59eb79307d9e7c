// The shop screen: its tabs, the capsules and draw buttons, the gold packs and other items, the
// information label and the purchase confirmation.

#include "shop/ShopLayer.hpp"

#include "app/GameApp.hpp"
#include "app/SessionLists.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
#include "model/CardInfo.hpp"
#include "model/ShopInfoList.hpp"
#include "wire/RecordLayouts.hpp"

#include <string>

namespace {

namespace shop = wire::shop;

constexpr const char* kDir = "image/shop/";
constexpr float kInfoScale = 0.9f;
// Beside the buy button of the gold and item tabs, on the row above the bottom menu.
constexpr nv::Vec2 kInfoAt{470, LobbyScreen::kLowestButtonY};
constexpr const char* kNoRoomToast = "선원이 머무를 자리가 부족합니다";

std::string image(const char* name)
{
    return std::string(kDir) + name;
}

constexpr LobbyScreen::TabLook kTabs[] = {
    {ShopLayer::kCrewTab, "image/shop/btn_sh_off.png", "image/shop/btn_sh_on.png"},
    {ShopLayer::kGoldTab, "image/shop/btn_gh_off.png", "image/shop/btn_gh_on.png"},
    {ShopLayer::kOtherTab, "image/shop/btn_cvg_off.png", "image/shop/btn_cvg_on.png"},
};

// A button's catalogue code and its two pictures. The code becomes the button's tag in addItem,
// and from there m_nShopKind and the key for the catalogue lookup.
struct ItemLook {
    int code;
    const char* off;
    const char* on;
};
constexpr ItemLook kCapsules[] = {
    {shop::kRedDraw, "capsule_r_off.png", "capsule_r_on.png"},
    {shop::kMineralDraw, "capsule_m_off.png", "capsule_m_on.png"},
    {shop::kGoldDraw, "capsule_g_off.png", "capsule_g_on.png"},
};
// Both states name the same picture, so the highlight from addHighlight is what marks the chosen
// pack; the same goes for kOtherItems.
constexpr ItemLook kGoldPacks[] = {
    {1020, "g_42000ea_off.png", "g_42000ea_off.png"},   {1021, "g_93000ea_off.png", "g_93000ea_off.png"},
    {1022, "g_205000ea_off.png", "g_205000ea_off.png"}, {1023, "g_451000ea_off.png", "g_451000ea_off.png"},
    {1024, "g_993000ea_off.png", "g_993000ea_off.png"}, {1025, "g_218500ea_off.png", "g_218500ea_off.png"},
};
constexpr ItemLook kOtherItems[] = {
    {1037, "c_3_off.png", "c_3_off.png"},     {1038, "c_8_off.png", "c_8_off.png"},
    {1039, "c_8_off.png", "c_8_off.png"},     {1040, "c_o10_off.png", "c_o10_off.png"},
    {1041, "c_o25_off.png", "c_o25_off.png"},
};

// Codes other than the three single draws come back unchanged, a ten-draw code included, so
// applying it twice does no harm. oneDrawOf undoes it.
int tenDrawsOf(int code)
{
    switch (code) {
    case shop::kGoldDraw: return shop::kGoldDraw10;
    case shop::kMineralDraw: return shop::kMineralDraw10;
    case shop::kRedDraw: return shop::kRedDraw10;
    default: return code;
    }
}

int oneDrawOf(int code)
{
    switch (code) {
    case shop::kGoldDraw10: return shop::kGoldDraw;
    case shop::kMineralDraw10: return shop::kMineralDraw;
    case shop::kRedDraw10: return shop::kRedDraw;
    default: return code;
    }
}

} // namespace

nv::RefPtr<ShopLayer> ShopLayer::create()
{
    nv::RefPtr<ShopLayer> layer(new ShopLayer());
    layer->initBG();
    return layer;
}

ShopLayer::ShopLayer() = default;
ShopLayer::~ShopLayer() = default;

// The current tab's button with this code as its tag, or nullptr, which choose ignores.
nv::MenuItemImage* ShopLayer::itemButton(int code) const
{
    for (const auto& button : itemButtons)
        if (auto* item = button.get(); item && item->getTag() == code)
            return item;
    return nullptr;
}

// Builds the parts that outlive a tab change: the tab row, the information label and the buy
// button. They must exist before the closing shopMenuCallback, which moves, shows or hides them
// and fills in the rest.
void ShopLayer::initBG()
{
    const nv::Size screen = screenSize;
    auto tabMenu = makeTabs(kTabs, [this](nv::Node* sender) { shopMenuCallback(sender); }, 25);
    tabMenu->setPosition({screen.width / 2, screen.height - 80});
    addChild(tabMenu, 3);

    auto info = nv::Label::create("", "Helvetica", 18, nv::Size{560, 60}, nv::TextHAlignment::Center);
    info->setScale(kInfoScale);
    info->setPosition(kInfoAt);
    addChild(info, 3);
    infoLabel = info;

    auto buy = nv::MenuItemImage::create(image("btn_9m_off.png"), image("btn_9m_on.png"),
                                         [this](nv::MenuItem* sender) { popupCallback(sender); });
    auto buyMenu = nv::Menu::createWithItem(buy);
    buyMenu->setPosition({120, kLowestButtonY});
    addChild(buyMenu, 3);
    buy->setVisible(false);
    buyButton = buy;

    MainMenu* menu = lobby();
    // shopToFuelCans asks for the item tab at opening; initOtherUI clears it, so it works for one
    // opening.
    const int first = menu && menu->shopToFuelCans ? kOtherTab : kCrewTab;
    shopMenuCallback(tabButton(first));
}

// Rebuilds the screen for a tab: the old content goes, a fresh content layer is set, and the tab's
// init function fills it through contentLayer and chooses a default item. A null sender or an
// unknown tag opens the crew tab.
void ShopLayer::shopMenuCallback(nv::Node* sender)
{
    int tab = sender ? sender->getTag() : kCrewTab;
    if (tab != kGoldTab && tab != kOtherTab)
        tab = kCrewTab;
    currentTab = tab;
    selectTab(tab);
    if (auto* buy = buyButton.get())
        buy->setVisible(false);
    if (auto* info = infoLabel.get())
        info->setScale(kInfoScale);
    if (auto* old = contentLayer.get())
        old->removeFromParentAndCleanup(true);
    // These refer to parts of the content layer just removed; left in place, they would carry the
    // previous tab's buttons over into the new one.
    itemButtons.clear();
    highlight.reset();
    auto content = nv::Layer::create();
    addChild(content, 1);
    contentLayer = content;

    const nv::Size screen = screenSize;
    if (tab == kCrewTab) {
        initCrewUI();
        // The crew tab has its own two draw buttons in the bottom row, so the label moves 48 above
        // them and the buy button stays hidden.
        if (auto* info = infoLabel.get())
            info->setPosition({screen.width / 2, kLowestButtonY + 48});
        return;
    }
    if (tab == kGoldTab)
        initGoldUI();
    else
        initOtherUI();
    if (auto* info = infoLabel.get())
        info->setPosition(kInfoAt);
    if (auto* buy = buyButton.get())
        buy->setVisible(true);
}

// Adds one button to the menu and to itemButtons, and its price to the content layer. An item
// without a catalogue record shows the price 0; without an app no price is added.
nv::MenuItemImage* ShopLayer::addItem(nv::Menu& menu, int code, const char* off, const char* on, nv::Vec2 at,
                                      void (ShopLayer::*chosen)(nv::Node*))
{
    auto item = nv::MenuItemImage::create(image(off), image(on),
                                          [this, chosen](nv::MenuItem* sender) { (this->*chosen)(sender); });
    item->setTag(code);
    item->setPosition(at);
    menu.addItem(item);
    itemButtons.push_back(item);
    if (app) {
        const ShopInfoList* record = session::catalogueItem(*app, code);
        auto price = lobbyparts::numberLabel(std::to_string(record ? record->nPrice : 0));
        price->setScale(0.7f);
        // Button and price have different parents; `at` fits both because addItemMenu puts the
        // menu at {0, 0}.
        price->setPosition({at.x, at.y - 55});
        contentLayer->addChild(price, 3);
    }
    return item.get();
}

void ShopLayer::initCrewUI()
{
    nv::Layer* content = contentLayer.get();
    const nv::Size screen = screenSize;
    auto panel = nv::Sprite::create(image("info_item.png"));
    panel->setPosition({screen.width / 2, screen.height / 2 + 10});
    content->addChild(panel, 0);
    auto prices = nv::Sprite::create(image("sell_cap.png"));
    prices->setPosition({screen.width / 2, 185});
    content->addChild(prices, 0);

    nv::Menu* menu = addItemMenu(*content);
    // The capsules stand at -200, 0 and +200 from the middle. The cast comes before the
    // subtraction so that i = 0 gives -1 instead of wrapping as an unsigned index.
    for (std::size_t i = 0; i < std::size(kCapsules); ++i)
        addItem(*menu, kCapsules[i].code, kCapsules[i].off, kCapsules[i].on,
                {screen.width / 2 + 200 * (static_cast<float>(i) - 1), screen.height / 2 + 30},
                &ShopLayer::crewSelectCallback);

    auto one = nv::MenuItemImage::create(image("btn_rootup_off.png"), image("btn_rootup_on.png"),
                                         [this](nv::MenuItem* sender) { cardRootCallback(sender); });
    one->setTag(kOneDrawTag);
    auto ten = nv::MenuItemImage::create(image("btn_10rootup_off.png"), image("btn_10rootup_on.png"),
                                         [this](nv::MenuItem* sender) { cardRootCallback(sender); });
    ten->setTag(kTenDrawsTag);
    auto draws = nv::Menu::create({one, ten});
    draws->alignItemsHorizontallyWithPadding(40);
    draws->setPosition({screen.width / 2, kLowestButtonY});
    content->addChild(draws, 2);

    // The red capsule is chosen when the tab opens.
    crewSelectCallback(itemButton(shop::kRedDraw));
}

// The menu sits at the origin, so a button's position is also its position in the content layer.
// The highlight that choose places relies on that.
nv::Menu* ShopLayer::addItemMenu(nv::Layer& content)
{
    auto menu = nv::Menu::create();
    menu->setPosition({0, 0});
    content.addChild(menu, 2);
    return menu.get();
}

// Lies at z 1, under the item menu at z 2, so it shows as a border round the chosen button. It
// stays hidden until choose places it; the crew tab has none.
void ShopLayer::addHighlight(nv::Layer& content)
{
    auto mark = nv::LayerColor::create(nv::Color3B{255, 255, 102}, 90);
    mark->setVisible(false);
    content.addChild(mark, 1);
    highlight = mark;
}

void ShopLayer::initGoldUI()
{
    nv::Layer* content = contentLayer.get();
    const nv::Size screen = screenSize;
    addHighlight(*content);
    nv::Menu* menu = addItemMenu(*content);
    // Three to a row: x is 140, 400 and 660, and the second row is 115 lower. Pack i = 4 stands at
    // x = 400 in the second row.
    for (std::size_t i = 0; i < std::size(kGoldPacks); ++i)
        addItem(*menu, kGoldPacks[i].code, kGoldPacks[i].off, kGoldPacks[i].on,
                {140 + 260 * static_cast<float>(i % 3), i < 3 ? screen.height - 160 : screen.height - 275},
                &ShopLayer::goldSelectCallback);
    goldSelectCallback(itemButton(1025));
}

void ShopLayer::initOtherUI()
{
    nv::Layer* content = contentLayer.get();
    const nv::Size screen = screenSize;
    addHighlight(*content);
    nv::Menu* menu = addItemMenu(*content);
    for (std::size_t i = 0; i < std::size(kOtherItems); ++i)
        addItem(*menu, kOtherItems[i].code, kOtherItems[i].off, kOtherItems[i].on,
                {100 + 150 * static_cast<float>(i), screen.height / 2 + 20}, &ShopLayer::otherSelectCallback);
    if (MainMenu* lobbyMenu = lobby())
        lobbyMenu->shopToFuelCans = false;
    otherSelectCallback(itemButton(1041));
}

// Turns a tap into a choice: it stores the code in m_nShopKind, which the draw buttons, the buy
// button and the confirmation read later. Opening a tab comes through here too, with its default
// item, and so plays the button sound.
void ShopLayer::choose(nv::Node* sender, bool moveHighlight)
{
    if (!sender || !app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    const int code = sender->getTag();
    app->m_nShopKind = code;
    for (const auto& button : itemButtons)
        if (auto* item = button.get())
            item->unselected();
    if (auto* item = dynamic_cast<nv::MenuItem*>(sender))
        item->selected();
    if (moveHighlight)
        if (auto* mark = highlight.get()) {
            const nv::Size item = sender->getContentSize();
            // The item's position is its centre, the highlight's its lower left corner, and the
            // margin is 6 on each side. A 100 by 80 button at (400, 300) gives a size of 112 by 92
            // at (344, 254).
            mark->setContentSize({item.width + 12, item.height + 12});
            mark->setPosition({sender->getPosition().x - item.width / 2 - 6, sender->getPosition().y - item.height / 2 - 6});
            mark->setVisible(true);
        }
    changeItemText(code);
}

void ShopLayer::crewSelectCallback(nv::Node* sender) { choose(sender, false); }
void ShopLayer::goldSelectCallback(nv::Node* sender) { choose(sender, true); }
void ShopLayer::otherSelectCallback(nv::Node* sender) { choose(sender, true); }

// An item without a record clears the text, so the previous item's description does not stay.
void ShopLayer::changeItemText(int code)
{
    const ShopInfoList* record = app ? session::catalogueItem(*app, code) : nullptr;
    if (auto* info = infoLabel.get())
        info->setString(record ? record->strItemText : std::string());
}

// Serves both draw buttons. For ten draws m_nShopKind is raised to the ten-draw code before the
// checks, and each way out without a purchase window puts the single code back.
void ShopLayer::cardRootCallback(nv::Node* sender)
{
    if (!app || !sender)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    // Signed, so that a crew limit below 11 gives a negative bound instead of wrapping. With a
    // limit of 50, a ten-draw passes at 39 cards and is refused at 40; a single draw passes at 49.
    // A missing card list counts as no cards.
    const long long held = app->m_pCardList ? static_cast<long long>(app->m_pCardList->count()) : 0;
    if (sender->getTag() == kTenDrawsTag) {
        app->m_nShopKind = tenDrawsOf(app->m_nShopKind);
        // Ten new cards and the room one more needs: at least 11 free places.
        if (held > static_cast<long long>(app->m_nCrewMax) - 11) {
            app->m_nShopKind = oneDrawOf(app->m_nShopKind);
            toast(kNoRoomToast);
            return;
        }
    } else if (held >= app->m_nCrewMax) {
        toast(kNoRoomToast);
        return;
    }
    // A refused ten-draw must not leave the one-draw button offering ten.
    if (!itemPopup(app->m_nShopKind) && sender->getTag() == kTenDrawsTag)
        app->m_nShopKind = oneDrawOf(app->m_nShopKind);
}

void ShopLayer::popupCallback(nv::Node* /*sender*/)
{
    if (app)
        itemPopup(app->m_nShopKind);
}

// Opens the confirmation for `code`; true means only that the window is up, not that anything was
// bought. Draws are checked against gold or minerals first, a balance equal to the price passing;
// other items reach the confirmation without a balance check here.
bool ShopLayer::itemPopup(int code)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return false;
    nv::Layer* layer = menu->newPopupLayer2();
    const ShopInfoList* record = session::catalogueItem(*app, code);
    const int price = record ? record->nPrice : 0;
    if (shop::isDrawPaidInGold(code) && app->m_nGold < price) {
        toast("골드가 부족 합니다.");
        // The popup layer is already open at this point, so a refusal has to close it again.
        menu->hidePopup2();
        return false;
    }
    if (shop::isDraw(code) && !shop::isDrawPaidInGold(code) && app->m_nMineral < price) {
        toast("미네랄이 부족 합니다.");
        menu->hidePopup2();
        return false;
    }
    if (!layer)
        return false;
    const nv::Size screen = menu->winSize;
    auto frame = nv::Sprite::create("image/common/popup.png");
    frame->setScale(0.8f);
    frame->setPosition({screen.width / 2, screen.height / 2});
    layer->addChild(frame, 1);
    auto name = nv::Label::create(record ? record->strItemName : std::string(), "Helvetica", 26);
    name->setPosition({screen.width / 2, screen.height / 2 + 50});
    layer->addChild(name, 2);
    auto line = nv::Label::create("아이템을 구매 하시겠습니까?", "Helvetica", 22);
    line->setPosition({screen.width / 2, screen.height / 2});
    layer->addChild(line, 2);
    auto confirm = nv::MenuItemImage::create("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                             [this](nv::MenuItem* sender) { buyItemCallback(sender); });
    auto cancel = nv::MenuItemImage::create("image/common/btn_cancle_off.png", "image/common/btn_cancle_on.png",
                                            [this](nv::MenuItem* sender) { removePopup(sender); });
    auto buttons = nv::Menu::create({confirm, cancel});
    buttons->alignItemsHorizontallyWithPadding(30);
    buttons->setPosition({screen.width / 2, screen.height / 2 - 70});
    layer->addChild(buttons, 2);
    return true;
}

void ShopLayer::buyItemCallback(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    menu->hidePopup2();
    // Buys the code in m_nShopKind, not the one given to itemPopup; both callers pass m_nShopKind,
    // so the two agree while the choice stays unchanged.
    app->showItemBuy(app->m_nShopKind);
}

void ShopLayer::removePopup(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    menu->hidePopup2();
    // Running the tab again chooses its default item. After a cancelled ten-draw this turns
    // m_nShopKind from the ten-draw code back into kRedDraw, so the single button offers one draw
    // again.
    shopMenuCallback(tabButton(currentTab));
    app->hideNetworkDialog();
}
