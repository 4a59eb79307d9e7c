// The auction's search popup: the name and price boxes, the sort and filter buttons with their
// choice popups, and the checks that run before a search is sent.

#include "auction/AuctionLayer.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "model/AuctionInfo.hpp"
#include "rules/Economy.hpp"
#include "ui/GenericP.hpp"

#include <string>
#include <vector>

namespace {

// Folder of the auction's own pictures, with its trailing slash because img joins the parts
// without adding one.
constexpr const char* kDir = "image/auction/";
// Takes a bare file name; the image/crew/ pictures in weaponCallback are passed on without it,
// since prefixing them would give a wrong path.
std::string img(const char* name) { return std::string(kDir) + name; }

// Indexed by the sort key minus 1, because the keys run from 1 to 4: key 3 shows entry 2,
// text_po.png. The order must match the button tags in orderCallback.
constexpr std::array<const char*, 4> kKeyCaptions{"text_price.png", "text_downstatus.png", "text_po.png", "text_jo.png"};
// Indexed by weaponFilter itself, with 0 for all. A change in length also touches the tags in
// weaponCallback, the range test in selectWeaponCallback and the steps of 5 in getCardPosition.
constexpr std::array<const char*, 6> kWeaponCaptions{"text_all.png",      "text_top.png",     "text_bottomfo.png",
                                                     "text_leftfo.png",   "text_rightpo.png", "text_frontfo.png"};
// Indexed by sideFilter itself, 0 for all, in the order of the side tags in weaponCallback.
constexpr std::array<const char*, 4> kSideCaptions{"text_all.png", "text_left.png", "text_m.png", "text_right.png"};

// Caption slots of the search popup.
constexpr std::size_t kKeySlot = 0, kOrderSlot = 1, kWeaponSlot = 2, kSideSlot = 3;

// Where the boxes wait while a choice popup covers them: the platform draws them above every layer.
constexpr nv::Vec2 kAside{-2000, -2000};

} // namespace

// Reads a price made of the digits 0 to 9 only. A sign, a space or a letter gives -1, and large
// numbers are cut to 100000, so the result is either -1 or within 0 to 100000.
int AuctionLayer::priceValue(const std::string& text)
{
    // Callers that give an empty box a meaning of its own, as checkSearch does, must test for it
    // before calling.
    if (text.empty())
        return -1;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        // Stops adding digits once the value has reached 100000, so a long text cannot overflow:
        // 99999 may still grow to 999999, then stays there. The loop runs on regardless, so a
        // letter after that point still gives -1.
        if (value < 100000)
            value = value * 10 + (c - '0');
    }
    return static_cast<int>(value > 100000 ? 100000 : value);
}

// Validates the search without changing the screen. The first failed test sets toast and returns,
// so the prices and nameId of the result count only while toast is null. The order of the tests
// decides which message the player sees when several inputs are wrong.
AuctionLayer::SearchCheck AuctionLayer::checkSearch(const GameApp& app, int weapon, int side, const std::string& maxText,
                                                    const std::string& minText, const std::string& name)
{
    SearchCheck check;
    // Weapon and side must both be 0 or both be chosen: weapon 2 with side 0 is refused, 0 with 0
    // and 2 with 1 pass. getCardPosition relies on this, as a mixed pair has no position of its
    // own.
    if ((weapon == 0) != (side == 0)) {
        check.toast = "전체 검색은 '무기'와 '위치'모두 전체만 가능 합니다.";
        return check;
    }
    // An empty box means the widest limit on its side, so two empty boxes search the whole price
    // range. Only typed text goes through priceValue.
    const int high = maxText.empty() ? rules::kAuctionMaxPrice : priceValue(maxText);
    const int low = minText.empty() ? rules::kAuctionMinPrice : priceValue(minText);
    // The negative test comes first because -1 marks unreadable text and would otherwise be
    // reported as a price below the minimum. Equal limits are refused too: 500 to 500 fails the
    // last test.
    if (high < 0 || low < 0)
        check.toast = "가격은 숫자만 입력 가능합니다.";
    else if (high > rules::kAuctionMaxPrice || low > rules::kAuctionMaxPrice)
        check.toast = "10000이상은 등록 할 수 없습니다.";
    else if (high < rules::kAuctionMinPrice || low < rules::kAuctionMinPrice)
        check.toast = "10 이하는 검색 할 수 없습니다.";
    else if (low >= high)
        check.toast = "최대 스탯이 최소 스탯보다 큽니다.";
    if (check.toast)
        return check;
    // The name is looked up only after the prices have passed. An empty name skips the lookup and
    // leaves nameId at its initial value; a result of 0 or below counts as no match.
    if (!name.empty()) {
        const int found = app.compareCardName(name);
        if (found <= 0) {
            check.toast = "이름 검색결과와 일치하는 값이 없습니다.";
            return check;
        }
        check.nameId = found;
    }
    check.maxPrice = high;
    check.minPrice = low;
    return check;
}

// Folds the two filters into one number, five weapons to a side: side 1 gives 1 to 5, side 2 gives
// 6 to 10, side 3 gives 11 to 15. Weapon 3 on side 2 is 3 + 5 = 8.
int AuctionLayer::getCardPosition() const
{
    if (weaponFilter == 0 && sideFilter == 0)
        return 0;
    // Meaningful only for pairs that checkSearch accepts: weapon 0 on side 2 would give 5, the
    // same as weapon 5 on side 1.
    switch (sideFilter) {
    case 1: return weaponFilter;
    case 2: return weaponFilter + 5;
    case 3: return weaponFilter + 10;
    default: return 0;
    }
}

void AuctionLayer::tradeSearchCallback(nv::Node* /*sender*/)
{
    if (!pressedOnBuyTab())
        return;
    // Runs before the popup is built, because buildSearchPopup puts up the first caption of each
    // slot whatever the current choices are.
    defaultSearch();
    buildSearchPopup();
}

// Builds the popup on a fresh second popup layer of the lobby and does nothing without a lobby.
// The layer holds the nodes; this class keeps weak references to the boxes and captions so that
// later callbacks can reach them and notice when they are gone.
void AuctionLayer::buildSearchPopup()
{
    MainMenu* menu = lobby();
    if (!menu)
        return;
    nv::Layer* layer = menu->freshPopupLayer2();
    const float cx = screenSize.width / 2, cy = screenSize.height / 2;

    auto frame = nv::Sprite::create(img("popup_sm.png"));
    frame->setPosition({cx, cy});
    layer->addChild(frame);
    auto title = nv::Sprite::create(img("title.png"));
    title->setScale(0.8f);
    title->setPosition({cx, cy + 150});
    layer->addChild(title);
    auto terms = nv::Sprite::create(img("search_terms.png"));
    terms->setPosition({cx, cy - 5});
    layer->addChild(terms);

    // The close button holds the menu weakly, so the button does not keep it alive and a press
    // after it has gone does nothing.
    nv::WeakRef<MainMenu> weakMenu(menu);
    auto close = nv::MenuItemImage::create(img("x_off.png"), img("x_on.png"), [weakMenu](nv::MenuItem* s) {
        if (auto* m = weakMenu.get())
            m->removeHidePopup2(s);
    });
    auto closeMenu = nv::Menu::createWithItem(close);
    closeMenu->setPosition({cx + 230, cy + 160});
    layer->addChild(closeMenu);

    // Makes a box with a limit of 5 characters. The placeholder is only a hint: an untouched box
    // still reads as empty, which checkSearch turns into the default limit.
    auto makeBox = [&](nv::Vec2 at, const char* placeholder, bool numeric) {
        auto box = nv::EditBox::create({190, 34}, img("bar_sc2.png"));
        box->setPosition(at);
        box->setPlaceHolder(placeholder);
        box->setMaxLength(5);
        if (numeric)
            box->setInputMode(nv::EditBoxInputMode::Numeric);
        layer->addChild(box, 2);
        return box;
    };
    // Rows 45 points apart; the left column under the terms picture's captions, buttons 200 wide.
    const float left = cx - 105, right = cx + 105;
    // Name, maximum, minimum: moveBoxesAside walks the boxes in this same order, so the two must
    // change together.
    m_boxHome = {nv::Vec2{right, cy + 95}, nv::Vec2{right, cy - 40}, nv::Vec2{right, cy - 85}};
    nameBox = makeBox(m_boxHome[0], "전체", false);
    maxBox = makeBox(m_boxHome[1], std::to_string(rules::kAuctionMaxPrice).c_str(), true);
    minBox = makeBox(m_boxHome[2], std::to_string(rules::kAuctionMinPrice).c_str(), true);

    // Puts a picture over a button's plain bar and remembers it by slot, so that the select
    // callbacks can swap its texture. Its z of 3 keeps it above the openers at 1.
    auto caption = [&](std::size_t slot, const std::string& picture, nv::Vec2 at) {
        auto sprite = nv::Sprite::create(picture);
        sprite->setPosition(at);
        layer->addChild(sprite, 3);
        searchCaptions[slot] = sprite;
    };
    // Wraps a member function as a button handler. The tag tells apart buttons that share one
    // handler, such as the sort key (1) and the sort order (2) in orderCallback.
    auto button = [&](const char* off, const char* on, int tag, auto handler) {
        auto item = nv::MenuItemImage::create(img(off), img(on), [this, handler](nv::MenuItem* s) { (this->*handler)(s); });
        item->setTag(tag);
        return item;
    };

    auto nameOpen = button("bar_sc2.png", "bar_sc2.png", 0, &AuctionLayer::nameSearchCallback);
    auto sortKeyButton = button("bar_sc2.png", "bar_sc2.png", 1, &AuctionLayer::orderCallback);
    auto sortOrderButton = button("bar_sc2.png", "bar_sc2.png", 2, &AuctionLayer::orderCallback);
    auto maxOpen = button("bar_sc2.png", "bar_sc2.png", 1, &AuctionLayer::statCallback);
    auto minOpen = button("bar_sc2.png", "bar_sc2.png", 2, &AuctionLayer::statCallback);
    auto weaponButton = button("bar_sc2.png", "bar_sc2.png", 1, &AuctionLayer::weaponCallback);
    auto sideButton = button("bar_sc2.png", "bar_sc2.png", 2, &AuctionLayer::weaponCallback);
    auto start = button("btn_search_off.png", "btn_search_on.png", 0, &AuctionLayer::startSearchCallback);

    auto place = [&](const nv::RefPtr<nv::MenuItemImage>& item, nv::Vec2 at) {
        auto m = nv::Menu::createWithItem(item);
        m->setPosition(at);
        layer->addChild(m, 1);
    };
    // The openers lie under their boxes: a tap on a box focuses it, the opener serves the rest.
    place(nameOpen, m_boxHome[0]);
    place(sortKeyButton, {left, cy + 50});
    place(sortOrderButton, {right, cy + 50});
    place(weaponButton, {left, cy + 5});
    place(sideButton, {right, cy + 5});
    place(maxOpen, m_boxHome[1]);
    place(minOpen, m_boxHome[2]);
    place(start, {cx, cy - 140});

    caption(kKeySlot, img(kKeyCaptions[0]), {left, cy + 50});
    caption(kOrderSlot, img("text_up.png"), {right, cy + 50});
    caption(kWeaponSlot, img(kWeaponCaptions[0]), {left, cy + 5});
    caption(kSideSlot, img(kSideCaptions[0]), {right, cy + 5});
}

// Every path that closes a choice popup must end with a call with false, or the boxes stay off the
// screen.
void AuctionLayer::moveBoxesAside(bool aside)
{
    const std::array<nv::WeakRef<nv::EditBox>*, 3> boxes{&nameBox, &maxBox, &minBox};
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (auto* box = boxes[i]->get())
            box->setPosition(aside ? kAside : m_boxHome[i]);
}

// Shows one choice popup over the search popup, with its items laid out in centred rows. `columns`
// is cut to a whole number and must be at least 1, because the row count divides by it.
void AuctionLayer::openChoicePopup(const std::string& frameImage, std::vector<nv::RefPtr<nv::MenuItem>> items,
                                   float columns, float padding)
{
    MainMenu* menu = lobby();
    nv::Layer* layer = menu ? menu->popupLayer2.get() : nullptr;
    if (!layer)
        return;
    // Removing any earlier choice popup first keeps a single one under this tag, which is how
    // orderCloseCallback finds it.
    layer->removeChildByTag(kChoicePopupTag);
    moveBoxesAside(true);
    const float cx = screenSize.width / 2, cy = screenSize.height / 2;
    auto popup = nv::Layer::create();
    // At z 10 it covers the search popup's own nodes, which go no higher than 3.
    layer->addChild(popup, 10, kChoicePopupTag);
    auto frame = nv::Sprite::create(frameImage);
    frame->setPosition({cx, cy});
    popup->addChild(frame);
    auto close = nv::MenuItemImage::create(img("x_off.png"), img("x_on.png"),
                                           [this](nv::MenuItem* s) { orderCloseCallback(s); });
    auto closeMenu = nv::Menu::createWithItem(close);
    closeMenu->setPosition({cx + 230, cy + 160});
    popup->addChild(closeMenu);

    // Rows of `columns` buttons, `padding` points apart.
    const std::size_t perRow = static_cast<std::size_t>(columns);
    // Rounds up so that a partly filled last row still counts: 6 items in 3 columns give (6 + 2) /
    // 3 = 2 rows, 7 items give 3.
    const std::size_t rows = (items.size() + perRow - 1) / perRow;
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<nv::RefPtr<nv::MenuItem>> row;
        for (std::size_t i = r * perRow; i < items.size() && i < (r + 1) * perRow; ++i)
            row.push_back(items[i]);
        auto m = nv::Menu::create(row);
        m->alignItemsHorizontallyWithPadding(padding);
        // The first row sits at cy + 30 and each further one 60 lower, so two rows stand at cy +
        // 30 and cy - 30.
        m->setPosition({cx, cy + 30 - 60 * static_cast<float>(r)});
        popup->addChild(m);
    }
}

// Shared end of all choice popups, by the close button or by a choice. The boxes go home even when
// the lobby or its layer is missing.
void AuctionLayer::orderCloseCallback(nv::Node* /*sender*/)
{
    if (MainMenu* menu = lobby(); menu && menu->popupLayer2)
        menu->popupLayer2->removeChildByTag(kChoicePopupTag);
    moveBoxesAside(false);
}

void AuctionLayer::orderCallback(nv::Node* sender)
{
    if (app)
        app->Sound_Effect_Start("sound/button.mp3");
    // `key` picks the handler: true reports the tag as a sort key, false as a sort direction.
    auto item = [this](const char* off, const char* on, int tag, bool key) -> nv::RefPtr<nv::MenuItem> {
        auto b = nv::MenuItemImage::create(img(off), img(on), [this, key](nv::MenuItem* s) {
            key ? selectPriorityCallback(s) : selectOrderCallback(s);
        });
        b->setTag(tag);
        return b;
    };
    // Tag 2 comes from the sort order button; any other sender, or none, gets the four sort keys.
    if (sender && sender->getTag() == 2)
        openChoicePopup(img("popup_sm.png"),
                        {item("btn_up_off.png", "btn_up_on.png", 1, false), item("btn_down_off.png", "btn_down_on.png", 2, false)},
                        2, 5);
    else
        openChoicePopup(img("popup_sm.png"),
                        {item("btn_upa_off.png", "btn_upa_on.png", 1, true),
                         item("btn_statusa_off.png", "btn_statusa_on.png", 2, true),
                         item("btn_po_off.png", "btn_po_on.png", 3, true), item("btn_jo_off.png", "btn_jo_on.png", 4, true)},
                        2, 5);
}

void AuctionLayer::selectPriorityCallback(nv::Node* sender)
{
    const int key = sender ? sender->getTag() : 1;
    // Guards the array index below: a tag outside 1 to 4 changes nothing and leaves the choice
    // popup open.
    if (key < 1 || key > 4)
        return;
    sortKey = key;
    if (auto* c = searchCaptions[kKeySlot].get())
        c->setTexture(img(kKeyCaptions[static_cast<std::size_t>(key - 1)]));
    orderCloseCallback(sender);
}

void AuctionLayer::selectOrderCallback(nv::Node* sender)
{
    // Only tag 2 means descending; every other sender falls back to 1, so no range test is needed.
    sortOrder = sender && sender->getTag() == 2 ? 2 : 1;
    if (auto* c = searchCaptions[kOrderSlot].get())
        c->setTexture(img(sortOrder == 2 ? "text_down.png" : "text_up.png"));
    orderCloseCallback(sender);
}

void AuctionLayer::weaponCallback(nv::Node* sender)
{
    if (app)
        app->Sound_Effect_Start("sound/button.mp3");
    auto item = [this](const std::string& off, const std::string& on, int tag, bool weapon) -> nv::RefPtr<nv::MenuItem> {
        auto b = nv::MenuItemImage::create(off, on, [this, weapon](nv::MenuItem* s) {
            weapon ? selectWeaponCallback(s) : selectWayCallback(s);
        });
        b->setTag(tag);
        return b;
    };
    // Both popups offer "all" with tag 0, the value that checkSearch and getCardPosition treat as
    // no filter.
    const std::string all = img("btn_all_off.png"), allOn = img("btn_all_on.png");
    if (sender && sender->getTag() == 2)
        openChoicePopup(img("popup_sm.png"),
                        {item(all, allOn, 0, false), item(img("btn_left2_off.png"), img("btn_left2_on.png"), 1, false),
                         item(img("btn_md_off.png"), img("btn_md_off.png"), 2, false),
                         item(img("btn_right2_off.png"), img("btn_right2_off.png"), 3, false)},
                        2, 30);
    else
        openChoicePopup(img("popup_sm.png"),
                        {item(all, allOn, 0, true), item("image/crew/btn_top_off.png", "image/crew/btn_top_on.png", 1, true),
                         item("image/crew/btn_bottom_off.png", "image/crew/btn_bottom_on.png", 2, true),
                         item("image/crew/btn_left_off.png", "image/crew/btn_left_on.png", 3, true),
                         item("image/crew/btn_right_off.png", "image/crew/btn_right_on.png", 4, true),
                         item("image/crew/btn_front_off.png", "image/crew/btn_front_off.png", 5, true)},
                        3, 5);
}

// Stores the choice at once, without looking at the side filter. A pair that does not fit together
// is refused only when the search starts, so the player may set the two in either order.
void AuctionLayer::selectWeaponCallback(nv::Node* sender)
{
    const int weapon = sender ? sender->getTag() : 0;
    if (weapon < 0 || weapon > 5)
        return;
    weaponFilter = weapon;
    if (auto* c = searchCaptions[kWeaponSlot].get())
        c->setTexture(img(kWeaponCaptions[static_cast<std::size_t>(weapon)]));
    orderCloseCallback(sender);
}

void AuctionLayer::selectWayCallback(nv::Node* sender)
{
    const int side = sender ? sender->getTag() : 0;
    if (side < 0 || side > 3)
        return;
    sideFilter = side;
    if (auto* c = searchCaptions[kSideSlot].get())
        c->setTexture(img(kSideCaptions[static_cast<std::size_t>(side)]));
    orderCloseCallback(sender);
}

// Focuses the price box that belongs to the pressed opener: tag 2 is the minimum, anything else
// the maximum.
void AuctionLayer::statCallback(nv::Node* sender)
{
    auto* box = sender && sender->getTag() == 2 ? minBox.get() : maxBox.get();
    if (box)
        box->openKeyboard();
}

void AuctionLayer::nameSearchCallback(nv::Node* /*sender*/)
{
    if (auto* box = nameBox.get())
        box->openKeyboard();
}

void AuctionLayer::priceEditBoxCallback(nv::Node* /*sender*/)
{
    if (auto* box = priceBox.get())
        box->openKeyboard();
}

void AuctionLayer::startSearchCallback(nv::Node* /*sender*/)
{
    if (!app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    // A box that no longer exists reads as empty text and so counts as no limit or no name.
    auto text = [](const nv::WeakRef<nv::EditBox>& box) { return box ? box->getText() : std::string(); };
    const SearchCheck check = checkSearch(*app, weaponFilter, sideFilter, text(maxBox), text(minBox), text(nameBox));
    // A refused search returns before any field is written, so the previous search values and
    // results stay and the popup remains open for a correction.
    if (check.toast) {
        toast(check.toast);
        return;
    }
    nameId = check.nameId;
    maxPrice = check.maxPrice;
    minPrice = check.minPrice;
    // The old results and their table go before the new request. LobbyAuctionView::showAuctionPage
    // creates a table only when the menu has none and otherwise just reloads it.
    if (app->m_pAuctionList)
        app->m_pAuctionList->clear();
    MainMenu* menu = lobby();
    if (menu)
        menu->removeTableView();
    sendSearch();
}
