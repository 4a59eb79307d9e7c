// The battleship screen: the ship panel, its three tabs, the action button and the evolution
// panel with its two slots.

#include "fleet/BattleShipLayer.hpp"

#include "app/GameApp.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
#include "model/BattleShipInfo.hpp"
#include "net/requests/FleetRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "rules/Economy.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Prefix that image() puts before bare file names. kTabs can't call image() in a constant table,
// so it spells the same folder out in full; a move of the folder has to touch both.
constexpr const char* kDir = "image/battleship/";
// The toast in selectCallBack writes its limit out as text, so a change of this constant has to be
// carried over there by hand.
constexpr int kMaxSale = rules::kMaxPerSale;
constexpr float kSlotScale = 0.9f;   // the evolution panel's two ship slots

std::string image(const std::string& name)
{
    return kDir + name;
}

constexpr LobbyScreen::TabLook kTabs[] = {
    {BattleShipLayer::kChangeTab, "image/battleship/btn_bschange_off.png", "image/battleship/btn_bschange_on.png"},
    {BattleShipLayer::kSaleTab, "image/battleship/btn_bssell_off.png", "image/battleship/btn_bssell_on.png"},
    // The file name holds a blank.
    {BattleShipLayer::kEvolveTab, "image/battleship/btn_bs evolution_off.png",
     "image/battleship/btn_bs evolution_on.png"},
};

using lobbyparts::viewShips;

// The panel's values stand right-aligned.
nv::RefPtr<nv::LabelAtlas> valueLabel(const std::string& text)
{
    // With the anchor at the right edge, the x position marks the last digit, so numbers of
    // different length line up in one column.
    return lobbyparts::numberLabel(text, {1.0f, 0.5f});
}

// Ship panel layout (left half of the screen).
constexpr nv::Vec2 kPictureAt{150, 250};
constexpr float kValueRight = 480;
// Height of the first value row; later rows go down by kValueGap. The six values stand at 330,
// 306, 282, 258, 234 and 210, the two gun rows at 186 and 162.
constexpr float kFirstValueY = 330;
constexpr float kValueGap = 24;

} // namespace

// Builds the whole node tree first and then runs the change tab's callback. That call has to stay
// last, since it looks up the tab button, changes the action button's picture and fills the labels
// made above it.
nv::RefPtr<BattleShipLayer> BattleShipLayer::create()
{
    nv::RefPtr<BattleShipLayer> layer(new BattleShipLayer());
    // The button callbacks hold this plain pointer. A counted reference would make the layer own
    // buttons whose callbacks own the layer, and neither would be released.
    auto* self = layer.get();
    const nv::Size screen = layer->screenSize;

    auto panel = nv::Node::create();
    layer->addChild(panel, 1);
    // The members are weak references: the node tree owns the parts, and later code tests each
    // reference before using it.
    layer->shipPanel = panel;
    for (const char* name : {"bg_bsinfo.png", "bg_bsstatus.png", "bg_bs.png"}) {
        auto part = nv::Sprite::create(image(name));
        part->setPosition({270, screen.height / 2 + 10});
        panel->addChild(part, 0);
    }
    for (const char* name : {"text_bsinfo.png", "title_1.png"}) {
        auto part = nv::Sprite::create(image(name));
        part->setPosition({270, screen.height - 120});
        panel->addChild(part, 1);
    }
    auto count = lobbyparts::numberLabel("0/0");
    count->setScale(0.7f);
    count->setPosition({screen.width - 140, screen.height - 95});
    layer->addChild(count, 3);
    layer->countLabel = count;

    auto picture = nv::Sprite::create("image/card/1.png");
    picture->setPosition(kPictureAt);
    panel->addChild(picture, 2);
    layer->shipPicture = picture;
    // Started once here and left running. changeBattleshipInfo swaps the sprite's texture and not
    // the sprite, so the motion goes on when another ship is shown.
    layer->battleShipMoveAction(picture.get());
    auto name = nv::Label::create("", "Helvetica", 18);
    name->setPosition({kPictureAt.x, kPictureAt.y - 80});
    panel->addChild(name, 2);
    layer->nameLabel = name;
    auto stars = nv::Sprite::create();
    stars->setContentSize({5 * BattleShipInfo::kStarSpacing, 24});
    stars->setAnchorPoint({0, 0.5f});
    stars->setPosition({300, kFirstValueY + 30});
    panel->addChild(stars, 2);
    layer->starSheet = stars;
    // The index ties each label to the same index of values[] in changeBattleshipInfo: 0 to 2 are
    // the HP numbers, 3 to 5 the evade numbers.
    for (std::size_t i = 0; i < 6; ++i) {
        auto value = valueLabel("0");
        value->setPosition({kValueRight, kFirstValueY - kValueGap * static_cast<float>(i)});
        panel->addChild(value, 2);
        layer->valueLabels[i] = value;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        // Continues the value column below its six rows: 330 - 24 * 6 = 186 for the first gun and
        // 330 - 24 * 7 = 162 for the second.
        const float y = kFirstValueY - kValueGap * static_cast<float>(6 + i);
        auto gun = nv::Label::create("없음", "Helvetica", 16);
        gun->setAnchorPoint({0, 0.5f});
        gun->setPosition({320, y});
        panel->addChild(gun, 2);
        layer->bonusNameLabels[i] = gun;
        auto value = valueLabel("0");
        value->setPosition({kValueRight, y});
        panel->addChild(value, 2);
        layer->bonusValueLabels[i] = value;
    }

    auto action = nv::MenuItemImage::create(image("btn_scbs_off.png"), image("btn_scbs_on.png"),
                                            [self](nv::MenuItem* sender) { self->selectCallBack(sender); });
    auto actionMenu = nv::Menu::createWithItem(action);
    actionMenu->setPosition({screen.width - 140, kLowestButtonY});
    layer->addChild(actionMenu, 3);
    layer->actionButton = action;

    auto tabMenu = layer->makeTabs(kTabs, [self](nv::Node* sender) { self->battleShipCallBack(sender); }, 35);
    tabMenu->setPosition({270, screen.height - 80});
    layer->addChild(tabMenu, 3);

    // Without a ship list the placeholders set above stay. The same holds if no ship is in use and
    // a null arrives, because changeBattleshipInfo ignores null.
    if (layer->app && layer->app->m_pShipList)
        layer->changeBattleshipInfo(BattleShipInfo::firstInUse(*layer->app->m_pShipList).get());
    // The change tab opens as if its button had been pressed.
    layer->battleShipCallBack(layer->tabButton(kChangeTab));
    return layer;
}

BattleShipLayer::BattleShipLayer() = default;
BattleShipLayer::~BattleShipLayer() = default;

// Searches the complete ship list. The evolution slots use it because their ships need not be in
// the list view of the moment; listShip is the narrower search. Null when there is no app.
BattleShipInfo* BattleShipLayer::ship(int shipNo) const
{
    return app ? lobbyparts::shipNumbered(app->m_pShipList.get(), shipNo) : nullptr;
}

// Finds a ship by number among those viewShips returns, so a number left in selectedRow from
// another list gives null unless that ship is in the present one too.
BattleShipInfo* BattleShipLayer::listShip(int shipNo) const
{
    if (!app)
        return nullptr;
    for (BattleShipInfo* s : viewShips(*app))
        if (s->nShipNo == shipNo)
            return s;
    return nullptr;
}

// Changes the pictures and leaves the callback alone. What a press does is decided in
// selectCallBack by the lobby's listKind, so picture and listKind have to be kept in step by the
// caller.
void BattleShipLayer::setAction(const char* off, const char* on)
{
    if (MainMenu* menu = lobby())
        menu->changeMenuImg(actionButton.get(), image(off), image(on));
}

// Lets the sprite bob: 3 points down in one second, 3 points up in the next, without end. The two
// relative moves add up to zero, so the sprite does not drift. A second call on the same sprite
// would add a second motion.
void BattleShipLayer::battleShipMoveAction(nv::Sprite* sprite)
{
    if (!sprite)
        return;
    sprite->runAction(nv::RepeatForever::create(nv::Sequence::create({
        nv::MoveBy::create(1.0f, nv::Vec2{0, -3}),
        nv::MoveBy::create(1.0f, nv::Vec2{0, 3}),
    })));
}

// A null ship leaves the panel as it was, the count included. Each part is tested on its own, so a
// missing label does not keep the others from being filled.
void BattleShipLayer::changeBattleshipInfo(BattleShipInfo* shown)
{
    if (!shown || !app)
        return;
    if (auto* picture = shipPicture.get())
        picture->setTexture(shown->getPath_Picture());
    if (auto* name = nameLabel.get())
        name->setString(shown->strName);
    BattleShipInfo::setStarImg(starSheet.get(), shown);
    // The order has to match the rows create() laid out, since the labels are filled by index.
    const int values[6] = {shown->nHpStat[0],    shown->nHpStat[1],    shown->nHpStat[2],
                           shown->nEvadeStat[0], shown->nEvadeStat[1], shown->nEvadeStat[2]};
    for (std::size_t i = 0; i < 6; ++i)
        if (auto* label = valueLabels[i].get())
            label->setString(std::to_string(values[i]));
    // The guns are numbered from 1 in BattleShipInfo and from 0 in the label arrays, hence i + 1.
    for (int i = 0; i < 2; ++i) {
        if (auto* gun = bonusNameLabels[static_cast<std::size_t>(i)].get())
            gun->setString(shown->getBonusGunName(i + 1));
        if (auto* value = bonusValueLabels[static_cast<std::size_t>(i)].get())
            value->setString(std::to_string(shown->getBonusShownValue(i + 1)));
    }
    if (auto* count = countLabel.get()) {
        // Room enough for two ints: at most 11 characters each with the sign, the slash and the
        // closing zero make 24.
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(viewShips(*app).size()),
                      app->m_pShipList ? static_cast<int>(app->m_pShipList->count()) : 0);
        count->setString(text);
    }
}

// ---- Tabs ---------------------------------------------------------------------------------------

void BattleShipLayer::showList()
{
    MainMenu* menu = lobby();
    if (!menu || !app)
        return;
    menu->createTableMember1();
    std::vector<BattleShipInfo*> ships = viewShips(*app);
    if (ships.empty())
        return;
    // Marked before the reload, so the rows built by it can show the mark. With an empty list the
    // function has already returned, and selectedRow keeps its former value.
    ships.front()->rowMark = true;
    menu->reloadTableView();
    changeBattleshipInfo(ships.front());
    // selectedRow holds a ship number, not an index into the list; listShip looks it up by
    // nShipNo.
    menu->selectedRow = ships.front()->nShipNo;
}

// The part shared by the three tabs: drops the old table, sorts, settles the evolution choice,
// refills the list and selects its first ship. battleShipCallBack sets listKind before calling
// this, and the list is set up for that kind. The new table itself is made later.
void BattleShipLayer::menuOtherSetting(int tab)
{
    MainMenu* menu = lobby();
    if (!menu || !app)
        return;
    selectTab(tab);
    menu->removeTableView();
    menu->vectorShipSort(1);
    // A one-shot flag: the first pass after an upgrade keeps the chosen ships and clears the flag,
    // so the next tab press empties both slots again.
    if (app->m_bShipUpgraded) {
        app->m_bShipUpgraded = false;   // the evolution choice stays as the answer left it
    } else {
        evolveTargetShipNo = evolveMaterialShipNo = -1;
        evolveTargetSet = evolveMaterialSet = false;
    }
    menu->tableViewListSetting();
    std::vector<BattleShipInfo*> ships = viewShips(*app);
    if (!ships.empty()) {
        ships.front()->rowMark = true;
        // Set whatever the tab is, so one ship already carries the sale mark when the list opens.
        ships.front()->sellMark = true;
        changeBattleshipInfo(ships.front());
        menu->selectedRow = ships.front()->nShipNo;
    }
}

// Runs the shared setup and then what differs by tab. Sale and change get a list and an action
// picture here; evolution gets its panel, and its list waits until a slot is touched.
void BattleShipLayer::battleShipCallBack(nv::Node* sender)
{
    MainMenu* menu = lobby();
    if (!menu || !app)
        return;
    int tab = sender ? sender->getTag() : kChangeTab;
    if (tab != kSaleTab && tab != kEvolveTab)
        tab = kChangeTab;
    // Has to come before menuOtherSetting, which sets up the list, and selectCallBack later reads
    // it to tell the tabs apart.
    menu->listKind = tab;
    app->Sound_Effect_Start("sound/button.mp3");
    menuOtherSetting(tab);
    removeEvolvePanel();
    showUi();

    // Nothing to sell: start again as the change tab. The nested call can't come back here,
    // because its tab is not kSaleTab, and the return keeps the sale setup from running over its
    // result.
    if (tab == kSaleTab && viewShips(*app).empty()) {
        toast("판매할 함선이 없습니다.");
        battleShipCallBack(tabButton(kChangeTab));
        return;
    }
    if (tab == kEvolveTab) {
        initUpgradeSetting();
        return;
    }
    setAction(tab == kChangeTab ? "btn_bschange2_off.png" : "btn_sell_off.png",
              tab == kChangeTab ? "btn_bschange2_on.png" : "btn_sell_on.png");
    menu->createTableMember1();
    std::vector<BattleShipInfo*> ships = viewShips(*app);
    // Stops at the first ship that fits. If the change tab finds no ship in use, the selection
    // made by menuOtherSetting stays.
    for (BattleShipInfo* s : ships) {
        // The change tab marks the ship in use, the sale tab its first ship (none is in use).
        if (tab == kChangeTab ? s->nInUse > 0 : true) {
            s->rowMark = true;
            changeBattleshipInfo(s);
            menu->selectedRow = s->nShipNo;
            break;
        }
    }
    menu->reloadTableView();
}

// ---- Action button ------------------------------------------------------------------------------

void BattleShipLayer::selectCallBack(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!menu || !app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    // Sends the request and leaves the ships untouched; the equipped ship does not change on this
    // press.
    if (menu->listKind == kChangeTab) {
        BattleShipInfo* chosen = listShip(menu->selectedRow);
        app->showNetworkDialog();
        request::shipChange(app->outbox(), chosen ? chosen->nShipNo : menu->selectedRow);
        return;
    }
    if (menu->listKind == kSaleTab) {
        // The sale goes by the marked ships and not by selectedRow, so several can be sold at
        // once.
        const std::vector<int> marked = lobbyparts::markedShipNos(*app);
        // Exactly kMaxSale ships still pass; one more is refused before anything is sent.
        if (marked.size() > static_cast<std::size_t>(kMaxSale)) {
            toast("10개 까지만 판매가 가능 합니다.");
            return;
        }
        if (marked.empty()) {
            toast("선택된 함선이 없습니다.");
            return;
        }
        app->showNetworkDialog();
        // Asks for the price only. No ship is sold or removed from the list at this point.
        request::shipSellPrice(app->outbox(), marked);
        return;
    }
    // Evolution: the selected ship fills the slot being chosen.
    BattleShipInfo* chosen = listShip(menu->selectedRow);
    if (!chosen) {
        toast("선택된 함선이 없습니다.");
        return;
    }
    // A ship is never both the target and its own material.
    if (evolveTargetSet && chosen->nShipNo == evolveTargetShipNo) {
        toast("진화 함선에 등록된 카드 입니다.");
        return;
    }
    // The target is filled first, and every later pick goes to the material. Starting empty, ship
    // 12 becomes the target, picking 12 again is refused above, and ship 15 becomes the material.
    if (evolveTargetSet) {
        evolveMaterialShipNo = chosen->nShipNo;
        evolveMaterialSet = true;
    } else {
        evolveTargetShipNo = chosen->nShipNo;
        evolveTargetSet = true;
    }
    // The list goes away and the panel is built anew from the stored numbers; initUpgradeSetting
    // itself removes the one hidden during the choice.
    menu->removeTableView();
    initUpgradeSetting();
}

// ---- Evolution panel ----------------------------------------------------------------------------

void BattleShipLayer::removeEvolvePanel()
{
    if (auto* panel = evolvePopup.get())
        panel->removeFromParentAndCleanup(true);
    // Cleared too, so that showUi and hideUi do not reach a removed panel that something else
    // still keeps alive.
    evolvePopup.reset();
}

// Hides the panel instead of removing it. The call comes from the callback of a slot button inside
// that panel, so the button still exists when its callback ends.
void BattleShipLayer::hideUi()
{
    if (auto* panel = evolvePopup.get())
        panel->setVisible(false);
}

void BattleShipLayer::showUi()
{
    if (auto* panel = evolvePopup.get())
        panel->setVisible(true);
}

// Clears both the flag and the number, because initUpgradeSetting goes by the flag and
// upgradeCallBack by the number.
void BattleShipLayer::rightShipReset()
{
    evolveMaterialShipNo = -1;
    evolveMaterialSet = false;
}

bool BattleShipLayer::battleshipUpgradeCheck() const
{
    const BattleShipInfo* target = evolveTargetSet ? ship(evolveTargetShipNo) : nullptr;
    if (!target || !app || !app->m_pShipList)
        return false;
    // The target itself is left out by address. Dividing by 5 puts grades into bands: 5 and 9 both
    // give 1 and match, while 4 gives 0 and does not match 5. The type has to be equal as well.
    for (const auto& s : *app->m_pShipList)
        if (s && s.get() != target && s->nShipType == target->nShipType && s->getGrade() / 5 == target->getGrade() / 5)
            return true;
    return false;
}

// Builds the panel from the two stored choices each time, removing any earlier one first so that
// two never lie on top of each other. Call it after changing a slot; an existing panel does not
// update itself.
void BattleShipLayer::initUpgradeSetting()
{
    removeEvolvePanel();
    const nv::Size screen = nv::Director::instance().getVisibleSize();
    auto panel = nv::Layer::create();
    addChild(panel, 5);
    evolvePopup = panel.get();

    auto shade = nv::Sprite::create("image/common/pop_bg.png");
    shade->setPosition({screen.width / 2, screen.height / 2});
    panel->addChild(shade, 0);
    auto background = nv::Sprite::create(image("bg_bsevolution.png"));
    background->setPosition({screen.width / 2, screen.height / 2});
    panel->addChild(background, 1);
    for (const char* name : {"title_4.png", "title_3.png"}) {
        auto title = nv::Sprite::create(image(name));
        title->setPosition({screen.width / 2, screen.height - 70});
        panel->addChild(title, 2);
    }

    std::vector<nv::RefPtr<nv::MenuItem>> slots;
    for (int tag : {kSlotTargetTag, kSlotMaterialTag}) {
        auto slot = nv::MenuItemImage::create(image("bg_bsinfo.png"), image("bg_bsinfo.png"),
                                              [this](nv::MenuItem* sender) { upgradeBgCallBack(sender); });
        slot->setTag(tag);
        slots.push_back(slot);
        const bool set = tag == kSlotTargetTag ? evolveTargetSet : evolveMaterialSet;
        // Null if the slot is empty, and also if its ship is no longer in the ship list. Both
        // cases show the blank card and the hint.
        const BattleShipInfo* held = set ? ship(tag == kSlotTargetTag ? evolveTargetShipNo : evolveMaterialShipNo) : nullptr;
        const nv::Size size = slot->getContentSize();
        auto picture = nv::Sprite::create(held ? held->getPath_Picture() : std::string("image/card/0.png"));
        picture->setPosition({size.width / 2, size.height / 2});
        // Gives the pictures the tags 31 and 32, apart from the slots' own tags 1 and 2.
        slot->addChild(picture, 1, kSlotPictureTag + tag);
        if (!held) {
            auto hint = nv::Label::create("이곳을 터치하여\n 함선을 장착 하세요.\n (총 능력치가 100미만은\n장착 할 수 없습니다.)",
                                          "Helvetica", 14);
            hint->setPosition({size.width / 2, size.height / 2});
            slot->addChild(hint, 2);
        }
    }
    // A little smaller and raised, so that the start button below them stays clear of the
    // bottom menu and their tops of the tab buttons.
    for (const auto& slot : slots)
        slot->setScale(kSlotScale);
    auto slotMenu = nv::Menu::create(slots);
    slotMenu->alignItemsHorizontallyWithPadding(80);
    slotMenu->setPosition({screen.width / 2, screen.height / 2 + 16});
    panel->addChild(slotMenu, 3);

    // The button is there whether or not both slots are filled; upgradeCallBack does the checking
    // when it is pressed.
    auto start = nv::MenuItemImage::create(image("btn_bsevolution2_off.png"), image("btn_bsevolution2_on.png"),
                                           [this](nv::MenuItem* sender) { upgradeCallBack(sender); });
    auto startMenu = nv::Menu::createWithItem(start);
    startMenu->setPosition({screen.width / 2, kLowestButtonY});
    panel->addChild(startMenu, 3);
    // Shows the same constant that upgradeCallBack tests and sends, so the displayed and the
    // requested price agree.
    auto cost = lobbyparts::numberLabel(std::to_string(kUpgradePrice));
    cost->setPosition({screen.width / 2 + 120, kLowestButtonY});
    panel->addChild(cost, 3);
}

// Empties the touched slot and opens the list to fill it again; the choice itself is made in
// selectCallBack. Emptying the target empties the material too, while touching the material leaves
// the target in place.
void BattleShipLayer::upgradeBgCallBack(nv::Node* sender)
{
    MainMenu* menu = lobby();
    if (!menu || !app || !sender)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    if (sender->getTag() == kSlotTargetTag) {
        evolveTargetSet = false;
        rightShipReset();
    } else {
        // Needed because selectCallBack fills the target whenever none is set: without this test,
        // a ship picked for the material slot would end up as the target.
        if (!evolveTargetSet) {
            toast("진화을 먼저 설정하세요.");
            return;
        }
        evolveMaterialSet = false;
    }
    menu->listKind = kEvolveTab;
    menu->tableViewListSetting();
    std::vector<BattleShipInfo*> ships = viewShips(*app);
    // Returns before hideUi, so the panel stays in view when there is no ship to choose from.
    if (ships.empty()) {
        toast("진화 재료 함선 없음");
        return;
    }
    // Removes marks left from an earlier list, so that the first ship marked by showList is the
    // one marked row.
    for (BattleShipInfo* s : ships)
        s->rowMark = false;
    hideUi();
    showList();
    setAction("btn_scbs_off.png", "btn_scbs_on.png");
}

void BattleShipLayer::upgradeCallBack(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!menu || !app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    // Having exactly the price is enough. The shortage is tested before the slots, so a player
    // short of minerals is sent to the shop even with empty slots.
    if (app->m_nMineral < kUpgradePrice) {
        toast("미네랄이 부족 합니다.");
        // The shop, as its bottom button opens it.
        menu->menuCallBack(menu->shopButton.get());
        return;
    }
    // Catches the -1 of an empty slot; a usable ship number is 1 or more.
    if (evolveTargetShipNo < 1 || evolveMaterialShipNo < 1) {
        toast("장착되지 않은 함선이 있습니다.");
        return;
    }
    app->showNetworkDialog();
    // Sends price, target and material. Neither the minerals nor the ships are changed here.
    request::shipUpgrade(app->outbox(), kUpgradePrice, evolveTargetShipNo, evolveMaterialShipNo);
}
