// The crew screen: its tabs, the change tab's ship plan with cannon buttons and crew frames, the
// list tabs' information panel, and the put-in and sell button.

#include "fleet/CrewLayer.hpp"

#include "app/GameApp.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
#include "model/CardInfo.hpp"
#include "net/requests/FleetRequests.hpp"
#include "platform/Director.hpp"
#include "rules/Economy.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kDir = "image/crew/";
constexpr const char* kNoBenchToast = "후보 선원이 부족하여 판매 할 수 없습니다.";
constexpr const char* kNoPortToast = "포문이 부족하여 교체 할 수 없습니다.";
constexpr const char* kSellLimitToast = "10개 까지만 판매가 가능 합니다.";
constexpr const char* kNothingChosenToast = "선택된 카드가 없습니다.";
constexpr int kMaxSale = rules::kMaxPerSale;
constexpr float kTabSpacing = 35.0f;
constexpr float kFrameSpacing = 170.0f;
// With the spacing of 170 the three frames stand at x 100, 270 and 440.
constexpr float kPlanX = 270.0f;   // the ship plan's centre; the frames stand around it
// Ties the header's constant to this layout: 270 - 170 = 100. Changing the plan's centre or the
// spacing alone stops the build here.
static_assert(CrewLayer::kLeftFrameX == kPlanX - kFrameSpacing, "the first-visit guide copies the left frame there");

std::string image(const std::string& name)
{
    return kDir + name;
}

constexpr LobbyScreen::TabLook kTabs[] = {
    {CrewLayer::kChangeTab, "image/crew/btn_crewchange_off.png", "image/crew/btn_crewchange_on.png"},
    {CrewLayer::kSaleTab, "image/crew/btn_crewsell_off.png", "image/crew/btn_crewsell_on.png"},
    {CrewLayer::kListTab, "image/crew/btn_crewlist_off.png", "image/crew/btn_crewlist_on.png"},
};

// The cannon buttons in field order (front, upper, lower, left, right) with their tags.
struct GunLook {
    // The gun type selectCannonCallBack works with, and not the index in kGuns: the front gun is
    // entry 0 but has tag 5.
    int tag;
    const char* name;
};
// The order decides the layout, as the first three entries form the upper row and the rest the
// lower one. Reordering moves buttons; changing a tag changes which crew positions a button shows.
constexpr GunLook kGuns[] = {{5, "front"}, {1, "top"}, {2, "bottom"}, {3, "left"}, {4, "right"}};


using lobbyparts::buffText;
using lobbyparts::viewCards;

} // namespace

// Builds the lasting parts (tabs, action button, count) and then runs the change tab's callback,
// which has to come last because it uses all of them. Everything between the tabs and the list
// lives in subLayer and is exchanged by the callbacks.
nv::RefPtr<CrewLayer> CrewLayer::create()
{
    nv::RefPtr<CrewLayer> layer(new CrewLayer());
    const nv::Size screen = layer->screenSize;
    // The callbacks hold a plain pointer, since a counted one would tie the layer and its own
    // buttons into a ring that is never released.
    auto* self = layer.get();

    // The three tabs in a row at the top left.
    auto tabMenu = layer->makeTabs(kTabs, [self](nv::Node* sender) { self->crewMenuCallback(sender); }, kTabSpacing);
    tabMenu->setPosition({260, screen.height - 80});
    layer->addChild(tabMenu, 3);

    // The action button (put in or sell) under the list, hidden until a tab needs it.
    auto action = nv::MenuItemImage::create(image("btn_increw_off.png"), image("btn_increw_on.png"),
                                            [self](nv::MenuItem* sender) { self->crewCallBack(sender); });
    auto actionMenu = nv::Menu::createWithItem(action);
    actionMenu->setPosition({screen.width - 140, kLowestButtonY});
    layer->addChild(actionMenu, 3);
    action->setVisible(false);
    layer->actionButton = action;

    auto count = lobbyparts::numberLabel("0/0");
    count->setScale(0.7f);
    count->setPosition({screen.width - 140, screen.height - 95});
    count->setVisible(false);
    layer->addChild(count, 3);
    layer->countLabel = count;

    // The change tab opens as if its button had been pressed.
    layer->crewMenuCallback(layer->tabButton(kChangeTab));
    return layer;
}

CrewLayer::CrewLayer() = default;
CrewLayer::~CrewLayer() = default;

// Card number behind the frame touched last, or 0 if no valid frame was chosen or the frame was
// empty. The numbers are those stored by the last selectCannonCallBack.
int CrewLayer::chosenFrameCardNo() const
{
    if (selectedFrame < 0 || selectedFrame >= static_cast<int>(frameCardNo.size()))
        return 0;
    return frameCardNo[static_cast<std::size_t>(selectedFrame)];
}

// Removes the current content with all its children and puts an empty layer in its place. Nodes
// belonging to the old content must not be used after this call.
void CrewLayer::replaceSubLayer()
{
    if (auto* old = subLayer.get())
        old->removeFromParentAndCleanup(true);
    auto layer = nv::Layer::create();
    addChild(layer, 1);
    subLayer = layer.get();
}

// Sets the pictures and also makes the button visible. Code that wants new pictures on a button
// that stays hidden has to call changeMenuImg directly, as the change tab does.
void CrewLayer::setActionButton(const char* off, const char* on)
{
    if (auto* lobbyMenu = lobby())
        lobbyMenu->changeMenuImg(actionButton.get(), image(off), image(on));
    if (auto* button = actionButton.get())
        button->setVisible(true);
}

// Writes the count against the crew limit and shows the label. It reads listKind for the position,
// so callers set that first.
void CrewLayer::showCount(int count)
{
    auto* label = countLabel.get();
    if (!label || !app)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", count, app->m_nCrewMax);
    label->setString(text);
    // Above the sale and change lists; under the list tab's, which is taller and reaches higher
    // (and has no action button there).
    const MainMenu* menu = lobby();
    const bool listTab = menu && menu->listKind == kListTab;
    label->setPosition({screenSize.width - 140, listTab ? kLowestButtonY + 15 : screenSize.height - 95});
    label->setVisible(true);
}

// ---- Tabs ---------------------------------------------------------------------------------------

void CrewLayer::crewMenuCallback(nv::Node* sender)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    // No sender, or a tag other than change and sale, opens the list tab.
    int tab = sender ? sender->getTag() : kListTab;
    if (tab != kChangeTab && tab != kSaleTab)
        tab = kListTab;
    app->Sound_Effect_Start("sound/button.mp3");

    // 1. No bench card, nothing to sell: the change tab instead.
    if (tab == kSaleTab) {
        bool bench = false;
        // A card with formation 0 is on the bench. A missing card list leaves bench false and is
        // treated like having no bench card.
        if (app->m_pCardList)
            for (const auto& card : *app->m_pCardList)
                bench = bench || (card && card->nFormation == 0);
        if (!bench) {
            toast(kNoBenchToast);
            // Switched before listKind and the tab button are set below, so the rest runs as a
            // plain change tab and no second call is needed.
            tab = kChangeTab;
        }
    }

    // 2. The common part.
    menu->listKind = tab;
    selectTab(tab);
    menu->removeTableView();
    // Button and count are hidden for every tab first; each tab then shows what it uses. The list
    // tab therefore ends with a count and no action button.
    if (auto* button = actionButton.get())
        button->setVisible(false);
    if (auto* label = countLabel.get())
        label->setVisible(false);
    if (auto* old = subLayer.get())
        old->removeFromParentAndCleanup(true);
    subLayer.reset();
    menu->vectorSort(1);

    // 3. The change tab.
    if (tab == kChangeTab) {
        crewChange();
        if (auto* lobbyMenu = lobby())
            lobbyMenu->changeMenuImg(actionButton.get(), image("btn_increw_off.png"), image("btn_increw_on.png"));
        return;
    }

    // 4. The sale and list tabs.
    int count = 0;
    // The list tab counts every card, the sale tab the bench alone. With 12 cards, 9 of them
    // deployed, the first shows 12 and the second 3.
    if (app->m_pCardList)
        for (const auto& card : *app->m_pCardList)
            if (card && (tab == kListTab || card->nFormation == 0))
                ++count;
    showCount(count);
    if (tab == kSaleTab)
        setActionButton("btn_crewsell2_off.png", "btn_crewsell2_on.png");
    // Makes the information panel that setCardInfoChange fills further down, so it has to run
    // before the first card is shown.
    crewList();
    menu->tableViewListSetting();
    menu->createTableMember1();
    std::vector<CardInfo*> cards = viewCards(*app);
    if (cards.empty())
        return;
    CardInfo* first = cards.front();
    first->rowMark = true;
    if (tab == kSaleTab)
        first->materialMark = true;
    menu->reloadTableView();
    if (auto* panel = subLayer.get())
        menu->setCardInfoChange(first, panel);
    // A card number, not a position in the list; crewCallBack compares it with nCardNo.
    menu->selectedRow = first->nCardNo;
}

// ---- Change tab ---------------------------------------------------------------------------------

void CrewLayer::crewChange()
{
    replaceSubLayer();
    nv::Node* content = subLayer.get();
    if (!content || !app)
        return;
    const nv::Size screen = nv::Director::instance().getVisibleSize();
    const float planX = kPlanX, planY = screen.height / 2 + 10;

    // The ship plan.
    for (const char* name : {"bg_position1.png", "bg_position2.png", "bg_position.png"}) {
        auto part = nv::Sprite::create(image(name));
        part->setPosition({planX, planY});
        content->addChild(part, 0);
    }

    // The five cannon buttons in two rows: front, upper, lower above; left, right below.
    std::vector<nv::RefPtr<nv::MenuItem>> upperRow, lowerRow;
    // Entries 0 to 2 go to the upper row, 3 and 4 to the lower. gunButtons keeps the same index as
    // kGuns, which the search at the end of this function relies on.
    for (std::size_t i = 0; i < std::size(kGuns); ++i) {
        const std::string base = std::string("btn_") + kGuns[i].name;
        auto item = nv::MenuItemImage::create(image(base + "_off.png"), image(base + "_on.png"),
                                              [this](nv::MenuItem* sender) { selectCannonCallBack(sender); });
        item->setTag(kGuns[i].tag);
        gunButtons[i] = item;
        (i < 3 ? upperRow : lowerRow).push_back(item);
    }
    auto upper = nv::Menu::create(upperRow);
    upper->alignItemsHorizontallyWithPadding(10);
    upper->setPosition({planX, screen.height - 130});
    content->addChild(upper, 2);
    auto lower = nv::Menu::create(lowerRow);
    lower->alignItemsHorizontallyWithPadding(10);
    lower->setPosition({planX, screen.height - 175});
    content->addChild(lower, 2);

    // Three touchable crew frames over three display frames, 170 points apart.
    std::vector<nv::RefPtr<nv::MenuItem>> frames;
    // Each frame is made twice: an invisible button that takes the touch and a sprite that shows
    // the card. The offset i - 1 gives -170, 0 and 170. The buttons stand relative to their menu,
    // while the sprites add planX themselves.
    for (int i = 0; i < 3; ++i) {
        auto touch = nv::MenuItemImage::create("image/card/card_bg.png", "image/card/card_bg.png",
                                               [this](nv::MenuItem* sender) { crewChangeCallBack(sender); });
        // The tag is the side index. selectCannonCallBack finds the button by it, and
        // crewChangeCallBack stores it as selectedFrame.
        touch->setTag(i);
        touch->setPosition({kFrameSpacing * static_cast<float>(i - 1), 0});
        // Fully transparent, so the sprite underneath is what the player sees.
        touch->setOpacity(0);
        touch->setVisible(false);
        frames.push_back(touch);
        auto shown = nv::Sprite::create("image/card/card_bg.png");
        shown->setPosition({planX + kFrameSpacing * static_cast<float>(i - 1), kFrameY});
        shown->setVisible(false);
        content->addChild(shown, 1);
        crewFrames[static_cast<std::size_t>(i)] = shown;
    }
    auto frameMenu = nv::Menu::create(frames);
    frameMenu->setPosition({planX, kFrameY});
    content->addChild(frameMenu, 3, kCrewFrameMenuTag);

    auto buff = nv::Label::create("없음", "Helvetica", 18);
    // Between the crew frames and the lower row of cannon buttons.
    buff->setPosition({planX, kFrameY + 93});
    content->addChild(buff, 2, kBuffLabelTag);
    buffLabel = buff;

    // The front gun, or after a crew change the gun type chosen before.
    int gun = 5;
    // A one-shot flag: the gun chosen before is restored once, and the next visit starts at the
    // front gun again.
    if (app->m_bCrewChanged) {
        gun = selectedGun;
        app->m_bCrewChanged = false;
    }
    nv::MenuItemImage* button = nullptr;
    // Finds the button by tag. Should none match, button stays null and selectCannonCallBack falls
    // back to the front gun. That call needs the frames and the buff label, so it follows them.
    for (std::size_t i = 0; i < std::size(kGuns); ++i)
        if (kGuns[i].tag == gun)
            button = gunButtons[i].get();
    selectCannonCallBack(button);
}

// Shows the crew of one gun type: highlights its button, looks up the card for each of the three
// sides, remembers the card numbers and updates the buff text.
void CrewLayer::selectCannonCallBack(nv::Node* sender)
{
    if (!app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    // All five are released before the pressed one is set, so one button at a time stays
    // highlighted.
    for (const auto& button : gunButtons)
        if (auto* item = button.get())
            item->unselected();
    if (auto* pressed = dynamic_cast<nv::MenuItem*>(sender))
        pressed->selected();
    int type = sender ? sender->getTag() : 5;
    if (type < 1 || type > 4)
        type = 5;
    selectedGun = type;

    auto* frameMenu = subLayer ? subLayer->getChildByTag(kCrewFrameMenuTag) : nullptr;
    int buff = 0;
    for (int side = 0; side < 3; ++side) {
        const auto s = static_cast<std::size_t>(side);
        // Each side adds 5 to the gun type: type 3 has positions 3, 8 and 13, type 5 has 5, 10 and
        // 15. The five types thus cover 1 to 15 without overlap.
        const int position = type + 5 * side;
        CardInfo* card = app->m_pCardList ? lobbyparts::deployedAt(*app->m_pCardList, position) : nullptr;
        // 0 stands for an empty position, which is also what chosenFrameCardNo returns when no
        // frame is chosen.
        frameCardNo[s] = card ? card->nCardNo : 0;
        auto* frame = crewFrames[s].get();
        nv::Node* touch = frameMenu ? frameMenu->getChildByTag(side) : nullptr;
        if (frame) {
            // The frame sprites are reused for each gun, so the former card's parts have to go
            // before the next card is drawn.
            frame->removeAllChildrenWithCleanup(true);
            frame->setVisible(card != nullptr);
            if (card)
                CardInfo::setCardImg(frame, card);
        }
        // An empty frame takes no touch: there is no crew to change.
        if (touch)
            touch->setVisible(card != nullptr);
        // The buff is worked out from the first side's card alone; if that place is empty, it
        // stays 0. The list can be dereferenced here because the card was found in it.
        if (side == 0 && card)
            buff = app->checkBuffPoint(card, *app->m_pCardList);
    }
    if (auto* label = buffLabel.get())
        label->setString(buffText(buff));
}

void CrewLayer::crewChangeCallBack(nv::Node* sender)
{
    MainMenu* menu = lobby();
    if (!app || !menu || !sender)
        return;
    // Read before replaceSubLayer, which removes the frame menu that the sender belongs to. The
    // sender is not used after that.
    selectedFrame = sender->getTag();
    app->Sound_Effect_Start("sound/button.mp3");
    replaceSubLayer();
    if (auto* panel = subLayer.get())
        menu->initCardInfo(panel);
    // Set before the list is set up, and read again by showCount for the label's place and by
    // crewCallBack for the action.
    menu->listKind = kChangeTab;
    menu->tableViewListSetting();
    menu->createTableMember1();
    setActionButton("btn_increw_off.png", "btn_increw_on.png");

    // Selects the first deployed card in the view and shows it in the panel. With none deployed,
    // no card gets marked and selectedRow keeps its value, but the count still appears.
    std::vector<CardInfo*> cards = viewCards(*app);
    for (CardInfo* card : cards)
        if (card->nFormation > 0) {
            card->rowMark = true;
            menu->reloadTableView();
            if (auto* panel = subLayer.get())
                menu->setCardInfoChange(card, panel);
            menu->selectedRow = card->nCardNo;
            break;
        }
    showCount(static_cast<int>(cards.size()));
}

// Sets up the information panel and nothing more; crewMenuCallback makes the table and picks the
// first card.
void CrewLayer::crewList()
{
    replaceSubLayer();
    if (auto* panel = subLayer.get(); panel && lobby())
        lobby()->initCardInfo(panel);
}

// ---- Action button ------------------------------------------------------------------------------

void CrewLayer::crewCallBack(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    std::vector<CardInfo*> cards = viewCards(*app);

    if (menu->listKind == kChangeTab) {
        CardInfo* chosen = nullptr;
        CardInfo* serving = nullptr;
        // One pass finds both the selected card and the first deployed card, the one that would be
        // replaced. They can be the same card.
        for (CardInfo* card : cards) {
            if (!chosen && card->nCardNo == menu->selectedRow)
                chosen = card;
            if (!serving && card->nFormation > 0)
                serving = card;
        }
        // Without a selected card in the view there is nothing to put in, and the press ends
        // without a toast.
        if (!chosen)
            return;
        // Crew cost after the exchange. With 40 in use, a chosen card of 12 and a serving card of
        // 10, the result is 42. The cast makes the whole sum run in long long.
        const long long after = static_cast<long long>(app->m_nCrewCost) + app->getCost(chosen) -
                                (serving ? app->getCost(serving) : 0);
        // A cost equal to the maximum is allowed: 42 passes with a maximum of 42 and is refused
        // with 41.
        if (app->m_nCrewCostMax < after) {
            toast(kNoPortToast);
            return;
        }
        app->showNetworkDialog();
        // Sends the chosen card and its cannon type. Formation and cost stay as they are here.
        request::crewChange(app->outbox(), chosen->nCannon, chosen->nCardNo);
        return;
    }

    if (menu->listKind == kSaleTab) {
        // The sale takes the marked cards, not selectedRow. Up to and including kMaxSale cards
        // pass, and an empty choice is refused.
        const std::vector<int> marked = lobbyparts::markedCardNos(*app);
        if (marked.size() > static_cast<std::size_t>(kMaxSale)) {
            toast(kSellLimitToast);
            return;
        }
        if (marked.empty()) {
            toast(kNothingChosenToast);
            return;
        }
        app->showNetworkDialog();
        // Requests the price; the cards stay in the list.
        request::crewSellPrice(app->outbox(), marked);
    }
}
