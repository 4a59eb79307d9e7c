// The training screen: its three tabs, the enchant and evolution frames with their list panels,
// and the buttons that ask the server for the enchant price, the evolution and the position
// change.

#include "fleet/TrainingLayer.hpp"

#include "app/GameApp.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
#include "model/CardInfo.hpp"
#include "net/requests/FleetRequests.hpp"
#include "rules/Economy.hpp"
#include "ui/GenericP.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kDir = "image/training/";
constexpr float kTabSpacing = 45.0f;

std::string image(const char* name)
{
    return std::string(kDir) + name;
}

// The tags double as the lobby's listKind: traniningMenuCallback copies the pressed button's tag
// there.
constexpr LobbyScreen::TabLook kTabs[] = {
    {TrainingLayer::kEnchantTab, "image/training/btn_evol_off.png", "image/training/btn_evol_on.png"},
    {TrainingLayer::kEvolveTab, "image/training/btn_evol2_off.png", "image/training/btn_evol2_on.png"},
    {TrainingLayer::kPositionTab, "image/training/btn_location_off.png", "image/training/btn_location_on.png"},
};

// Where the two frames of the enchant and evolution tabs stand.
constexpr nv::Vec2 kTargetAt{150, 250};
constexpr nv::Vec2 kMaterialAt{390, 250};

using lobbyparts::numberLabel;
using lobbyparts::viewCards;

} // namespace

// The order matters: the tab buttons must exist before tabButton can find one, and the first tab
// is opened last, once the background, the cleared selection and the material list are in place.
nv::RefPtr<TrainingLayer> TrainingLayer::create()
{
    nv::RefPtr<TrainingLayer> layer(new TrainingLayer());
    const nv::Size screen = layer->screenSize;
    auto background = nv::Sprite::create(image("bg_bs.png"));
    background->setPosition({270, screen.height / 2 + 10});
    layer->addChild(background, 0);

    auto* self = layer.get();
    auto menu = layer->makeTabs(kTabs, [self](nv::Node* sender) { self->traniningMenuCallback(sender); }, kTabSpacing);
    menu->setPosition({270, screen.height - 80});
    layer->addChild(menu, 3);

    layer->settingRest();
    layer->materialCards = nv::makeRef<nv::RefArray<CardInfo>>();
    // The enchant tab opens as if its button had been pressed; the screen is not on the lobby
    // yet, so the tab handler finds the lobby through the application.
    layer->traniningMenuCallback(layer->tabButton(kEnchantTab));
    return layer;
}

TrainingLayer::TrainingLayer() = default;
TrainingLayer::~TrainingLayer() = default;

// Gives null for a number that is no longer in the account's card list, so callers also use it to
// test whether a card is still held.
CardInfo* TrainingLayer::card(int cardNo) const
{
    return app ? lobbyparts::cardNumbered(app->m_pCardList.get(), cardNo) : nullptr;
}

// Searches only the cards of the current list view. A selectedRow left over from another list
// therefore gives null instead of a card the player can't see.
CardInfo* TrainingLayer::selectedListCard() const
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return nullptr;
    for (CardInfo* c : viewCards(*app))
        if (c->nCardNo == menu->selectedRow)
            return c;
    return nullptr;
}

void TrainingLayer::settingRest()
{
    enchantTargetNo = evolveTargetNo = evolveMaterialNo = 0;
    // The ready flag goes with the target: an armed button without a target would send a
    // request the server refuses.
    evolveTargetSet = evolveMaterialSet = enchantTargetSet = enchantReady = false;
}

// Each view of this screen is built in its own sub layer. Removing the old one takes its frames,
// labels and buttons along, which is why tags such as kCountLabelTag can be used again in the next
// view.
void TrainingLayer::replaceSubLayer()
{
    if (auto* old = subLayer.get())
        old->removeFromParentAndCleanup(true);
    auto layer = nv::Layer::create();
    addChild(layer, 1);
    subLayer = layer.get();
}

// A frame has two parts at the same place: a visible card picture carrying displayTag, and above
// it a menu item that takes the touch. The item's tag (1 target, 2 material) tells the shared
// handler which frame was touched. A null card leaves the empty card background.
void TrainingLayer::addFrame(nv::Node& menuParent, int tag, nv::Vec2 at, int displayTag, const CardInfo* shown,
                             void (TrainingLayer::*touched)(nv::Node*))
{
    auto display = nv::Sprite::create("image/card/card_bg.png");
    display->setPosition(at);
    menuParent.addChild(display, 1, displayTag);
    if (shown)
        CardInfo::setCardImg(display.get(), shown);
    auto item = nv::MenuItemImage::create("image/card/card_bg.png", "image/card/card_bg.png",
                                          [this, touched](nv::MenuItem* sender) { (this->*touched)(sender); });
    item->setTag(tag);
    // Fully transparent, so the card picture below shows through while the item still takes
    // touches.
    item->setOpacity(0);
    auto menu = nv::Menu::createWithItem(item);
    menu->setPosition(at);
    menuParent.addChild(menu, 2);
}

// Shows the card list with an info panel, a count and an OK button that runs the given handler.
// The caller sets listKind and runs tableViewListSetting first, since the cards come from the
// current list view. The sub layer is replaced, so the frames disappear until the handler builds
// them again.
void TrainingLayer::openListPanel(void (TrainingLayer::*ok)(nv::Node*), bool markMaterial)
{
    MainMenu* menu = lobby();
    if (!menu || !app)
        return;
    replaceSubLayer();
    nv::Node* panel = subLayer.get();
    menu->initCardInfo(panel);
    auto background = nv::Sprite::create("image/crew/bg_crewinfo.png");
    background->setPosition({menu->winSize.width - 140, menu->winSize.height / 2 + 10});
    panel->addChild(background, 0);
    auto button = nv::MenuItemImage::create("image/common/btn_ok_off.png", "image/common/btn_ok_on.png",
                                            [this, ok](nv::MenuItem* sender) { (this->*ok)(sender); });
    auto buttons = nv::Menu::createWithItem(button);
    buttons->setPosition({menu->winSize.width - 140, kLowestButtonY});
    panel->addChild(buttons, 3);
    const std::vector<CardInfo*> cards = viewCards(*app);
    char count[32];
    std::snprintf(count, sizeof count, "%d/%d", static_cast<int>(cards.size()), app->m_nCrewMax);
    auto countLabel = numberLabel(count);
    countLabel->setScale(0.7f);
    countLabel->setPosition({menu->winSize.width - 140, menu->winSize.height - 95});
    panel->addChild(countLabel, 3, kCountLabelTag);

    menu->createTableMember1();
    if (cards.empty())
        return;
    // The first card is chosen in advance, so pressing OK without touching a row acts on that
    // card. The mark, the info panel and selectedRow must all name the same card, because the OK
    // handlers look for it by selectedRow.
    cards.front()->rowMark = true;
    if (markMaterial)
        cards.front()->materialMark = true;
    // Reloaded after the marks are set, so the rows are drawn with them.
    menu->reloadTableView();
    menu->setCardInfoChange(cards.front(), panel);
    menu->selectedRow = cards.front()->nCardNo;
}

// ---- Tabs ---------------------------------------------------------------------------------------

void TrainingLayer::traniningMenuCallback(nv::Node* sender)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    int tab = sender ? sender->getTag() : kPositionTab;
    if (tab != kEnchantTab && tab != kEvolveTab)
        tab = kPositionTab;
    // Set before the tab is built, because the list contents and the result screens go by
    // listKind.
    menu->listKind = tab;
    app->Sound_Effect_Start("sound/button.mp3");
    selectTab(tab);
    settingRest();
    menu->vectorSort(1);
    if (auto* old = subLayer.get())
        old->removeFromParentAndCleanup(true);
    subLayer.reset();
    menu->removeTableView();
    if (tab == kEnchantTab)
        initEnchantUI();
    else if (tab == kEvolveTab)
        initMoveUpUI();
    else
        initChangePositionUI();
}

// ---- Enchant ------------------------------------------------------------------------------------

void TrainingLayer::initEnchantUI()
{
    replaceSubLayer();
    nv::Node* content = subLayer.get();
    auto title = nv::Sprite::create(image("text_object.png"));
    title->setPosition({270, 365});
    content->addChild(title, 1);
    addFrame(*content, 1, kTargetAt, kTargetFrameTag, enchantTargetSet ? card(enchantTargetNo) : nullptr,
             &TrainingLayer::enchantCardCallback);
    addFrame(*content, 2, kMaterialAt, kMaterialFrameTag, nullptr, &TrainingLayer::enchantCardCallback);

    auto button = nv::MenuItemImage::create(image("btn_strong_off.png"), image("btn_strong_on.png"),
                                            [this](nv::MenuItem* sender) { startEnchantCallback(sender); });
    auto buttons = nv::Menu::createWithItem(button);
    buttons->setPosition({270, kLowestButtonY});
    content->addChild(buttons, 2);
    auto need = nv::Sprite::create(image("text_evolneed.png"));
    need->setPosition({660, 330});
    content->addChild(need, 1);
    auto caption = nv::Label::create("재료 선원", "Helvetica", 24);
    caption->setPosition({620, 280});
    content->addChild(caption, 1);
    auto count = nv::Label::create("00 명", "Helvetica", 24);
    count->setPosition({720, 280});
    // A placeholder until enchantListCallback finds the label by its tag and writes the number of
    // marked cards.
    content->addChild(count, 1, kCountLabelTag);
    auto stuff = nv::Sprite::create(image("usestuff.png"));
    stuff->setPosition({620, 230});
    content->addChild(stuff, 1);
    auto price = numberLabel("0");
    price->setPosition({720, 230});
    // The tag lets LobbyFleetView::showEnchantPrice find this label and replace the 0 with the
    // real price.
    content->addChild(price, 2, kPriceLabelTag);
    auto note = nv::Label::create("강화 레벨 증가 시, 스탯중\n 1종의 수치가 '+3' 됩니다.", "Helvetica", 18);
    note->setPosition({660, 150});
    content->addChild(note, 1);
}

void TrainingLayer::enchantCardCallback(nv::Node* sender)
{
    MainMenu* menu = lobby();
    if (!app || !menu || !sender)
        return;
    const int tag = sender->getTag();
    // Both frames open the same list with the same OK handler, so the step is remembered here for
    // enchantListCallback to tell target from material.
    enchantStep = tag;
    app->Sound_Effect_Start("sound/button.mp3");
    if (tag == 1) {
        // Touching the target frame drops the old target and disarms the start button, since a
        // price already shown belonged to that target.
        enchantTargetNo = 0;
        enchantTargetSet = false;
        enchantReady = false;
    }
    menu->listKind = kEnchantTab;
    // The list is filled before it is tested for being empty; testing earlier would look at the
    // previous list.
    menu->tableViewListSetting();
    if (tag == 2 && viewCards(*app).empty()) {
        toast("재료 선원이 부족 합니다.");
        return;
    }
    if (tag == 2 && !enchantTargetSet) {
        toast("강화 대상을 먼저 선택 하세요.");
        return;
    }
    openListPanel(&TrainingLayer::enchantListCallback, true);
}

// The OK button of both enchant lists. In step 1 the chosen card becomes the target; in step 2 the
// marked cards are counted and their price is requested. Either way the table is removed and the
// frames are built again.
void TrainingLayer::enchantListCallback(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    const std::vector<CardInfo*> cards = viewCards(*app);
    CardInfo* chosen = nullptr;
    // The card must be marked and also be the selected row. A mark alone is not enough, since
    // several rows can be marked as materials.
    for (CardInfo* c : cards)
        if (c->rowMark && c->nCardNo == menu->selectedRow)
            chosen = c;
    bool anyRow = false;
    for (CardInfo* c : cards)
        anyRow = anyRow || c->rowMark;
    if (!anyRow) {
        toast("선택된 선원이 없습니다.");
        return;
    }
    if (enchantStep == 1 && chosen && chosen->nEnchant >= chosen->nEnchantMax) {
        toast("강화 래벨이 MAX입니다.");
        return;
    }
    // Only fills an empty target, so confirming materials in step 2 leaves the target from step 1
    // alone.
    if (!enchantTargetSet && chosen) {
        enchantTargetNo = chosen->nCardNo;
        enchantTargetSet = true;
    }
    menu->removeTableView();
    initEnchantUI();

    if (enchantStep == 2 && enchantTargetSet && !cards.empty()) {
        enchantReady = true;
        int marked = 0;
        for (CardInfo* c : cards)
            marked += c->materialMark ? 1 : 0;
        if (marked > kMaxMaterials) {
            toast("선택된 재료카드가 10명 이상입니다.");
            return;
        }
        // initEnchantUI has just replaced the sub layer, so this finds the new view's label. Three
        // marked cards show as "3 명", and the same 3 goes into the price request.
        if (auto* count = subLayer ? subLayer->getChildByTag<nv::Label>(kCountLabelTag) : nullptr) {
            char text[32];
            std::snprintf(text, sizeof text, "%d%s", marked, " 명");
            count->setString(text);
        }
        app->showNetworkDialog();
        request::enchantPrice(app->outbox(), enchantTargetNo, marked);
    }
}

// Sends nothing itself: it checks the choices and opens a confirmation with the number of cards
// and the price.
void TrainingLayer::startEnchantCallback(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    // The target is looked up again because it may have left the card list since it was chosen.
    if (!enchantReady || !enchantTargetSet || !card(enchantTargetNo)) {
        toast("강화카드 및 재료카드를 선택 하세요");
        return;
    }
    // Only marked materials the account still holds count.
    int marked = 0;
    // If cards 11, 12 and 15 are marked but 12 is no longer held, the count is 2.
    for (int cardNo : lobbyparts::markedCardNos(*app))
        marked += card(cardNo) ? 1 : 0;
    if (marked == 0) {
        toast("재료 선원을 등록 하세요.");
        return;
    }
    // In UTF-8 the fixed text takes about 74 bytes and two int values at most 22 more, so 160
    // bytes are enough. A longer text has to be counted again, as snprintf would cut it off.
    char text[160];
    std::snprintf(text, sizeof text, "선원 %d장을 선택하였습니다. \n%d 골드에 강화하시겠습니까?", marked,
                  app->m_nEnchantPrice);
    menu->confirmSale("선원 강화", text);
}

// ---- Evolution ----------------------------------------------------------------------------------

void TrainingLayer::initMoveUpUI()
{
    replaceSubLayer();
    nv::Node* content = subLayer.get();
    auto background = nv::Sprite::create(image("bg_evol.png"));
    background->setPosition({270, 230});
    content->addChild(background, 0);
    addFrame(*content, 1, kTargetAt, kTargetFrameTag, evolveTargetSet ? card(evolveTargetNo) : nullptr,
             &TrainingLayer::moveupCardCallback);
    addFrame(*content, 2, kMaterialAt, kMaterialFrameTag, evolveMaterialSet ? card(evolveMaterialNo) : nullptr,
             &TrainingLayer::moveupCardCallback);
    auto button = nv::MenuItemImage::create(image("btn_startev_off.png"), image("btn_startev_on.png"),
                                            [this](nv::MenuItem* sender) { startMoveupCallback(sender); });
    auto buttons = nv::Menu::createWithItem(button);
    buttons->setPosition({270, kLowestButtonY});
    content->addChild(buttons, 2);
    auto cost = numberLabel(std::to_string(kMovePrice));
    cost->setPosition({720, 230});
    content->addChild(cost, 2);
    auto mineral = nv::Sprite::create(image("usemineral.png"));
    mineral->setPosition({620, 230});
    content->addChild(mineral, 1);
    auto need = nv::Sprite::create(image("text_evolneed2.png"));
    need->setPosition({660, 330});
    content->addChild(need, 1);
}

// Collects the cards that could serve as material: not in the formation (nFormation 0), not the
// target itself, of the target's colour and with at least kEvolveMinTotal total ability. The list
// is emptied first, so a missing target leaves it empty and checkMaterailCard then says no.
void TrainingLayer::setMiterailCard()
{
    if (!materialCards)
        materialCards = nv::makeRef<nv::RefArray<CardInfo>>();
    materialCards->clear();
    const CardInfo* target = card(evolveTargetNo);
    if (!target || !app || !app->m_pCardList)
        return;
    for (const auto& c : *app->m_pCardList)
        if (c && c->nFormation == 0 && c->nCardNo != target->nCardNo && c->getCardColor() == target->getCardColor() &&
            c->getTotalAbility() >= rules::kEvolveMinTotal)
            materialCards->add(c->clone());
}

// Needs at least one candidate of the target's character as well as its colour. For a target of
// colour 2 and character 7, candidates of characters 3 and 7 pass, while character 3 alone fails.
bool TrainingLayer::checkMaterailCard() const
{
    const CardInfo* target = card(evolveTargetNo);
    if (!target || !materialCards)
        return false;
    for (const auto& c : *materialCards)
        if (c && c->getCardColor() == target->getCardColor() && c->nCharacter == target->nCharacter)
            return true;
    return false;
}

void TrainingLayer::moveupCardCallback(nv::Node* sender)
{
    MainMenu* menu = lobby();
    if (!app || !menu || !sender)
        return;
    const int tag = sender->getTag();
    app->Sound_Effect_Start("sound/button.mp3");
    if (tag == 2 && !evolveTargetSet) {
        toast("진화 대상을 먼저 등록해 주세요.");
        return;
    }
    if (tag == 2) {
        // The candidates depend on the target, so they are collected anew each time the material
        // frame is touched, before the check below reads them.
        setMiterailCard();
        if (!checkMaterailCard()) {
            toast("진화 선원과 재료선원의 조건이 성립하지 않습니다.");
            return;
        }
    }
    if (tag == 1)
        evolveTargetSet = evolveMaterialSet = false;
    menu->listKind = kEvolveTab;
    menu->tableViewListSetting();
    if (viewCards(*app).empty()) {
        toast("진화 선원과 재료선원의 조건이 성립하지 않습니다.");
        return;
    }
    openListPanel(&TrainingLayer::moveupListCallback, false);
}

// One OK handler serves both steps, and evolveTargetSet decides which one it is. With no target
// yet, card 12 becomes the target; the next OK on card 30 makes that the material, and the request
// then carries 12 and 30 in that order.
void TrainingLayer::moveupListCallback(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    CardInfo* chosen = selectedListCard();
    if (!chosen)
        return;
    // The limit applies to the target only; a material card is not tested for further evolution.
    if (!evolveTargetSet && !rules::canEvolveFurther(chosen->nLevel, chosen->nEnchant)) {
        toast("더이상 진화 할 수 없습니다.");
        return;
    }
    // A card is never both the target and its own material.
    if (evolveTargetSet && chosen->nCardNo == evolveTargetNo) {
        toast("진화 선원과 재료선원의 조건이 성립하지 않습니다.");
        return;
    }
    if (!evolveTargetSet) {
        evolveTargetNo = chosen->nCardNo;
    } else {
        evolveMaterialNo = chosen->nCardNo;
        evolveMaterialSet = true;
    }
    evolveTargetSet = true;
    menu->removeTableView();
    initMoveUpUI();
}

// Both the minerals and the two choices are checked here before the network dialog opens, so a
// failed check shows a message and sends no request.
void TrainingLayer::startMoveupCallback(nv::Node* /*sender*/)
{
    if (!app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    if (app->m_nMineral < kMovePrice) {
        toast("미네랄이 부족합니다.");
        return;
    }
    if (!evolveTargetSet || !evolveMaterialSet) {
        toast("장착되지 않는 선원이 있습니다.");
        return;
    }
    app->showNetworkDialog();
    request::moveup(app->outbox(), kMovePrice, evolveTargetNo, evolveMaterialNo);
}

// ---- Position change ----------------------------------------------------------------------------

void TrainingLayer::initChangePositionUI()
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    menu->listKind = kPositionTab;
    menu->tableViewListSetting();
    if (viewCards(*app).empty()) {
        toast("후보 선원만 위치변경을 할 수 있습니다.");
        traniningMenuCallback(tabButton(kEnchantTab));
        // The enchant tab has already replaced the sub layer and the table, so going on would
        // build a position list over it.
        return;
    }
    openListPanel(&TrainingLayer::changePositionCallback, false);
    auto title = nv::Sprite::create(image("text_crew.png"));
    title->setPosition({270, 400});
    // Must follow openListPanel, which replaces the sub layer; a title added earlier would be
    // removed with the old one.
    subLayer->addChild(title, 1);
}

void TrainingLayer::changePositionCallback(nv::Node* /*sender*/)
{
    MainMenu* menu = lobby();
    if (!app || !menu)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    if (app->m_nMineral < kPositionPrice) {
        toast("미네랄이 부족 합니다.");
        return;
    }
    app->showNetworkDialog();
    // The card is the lobby's selectedRow, which openListPanel set to the first card, so there is
    // a choice even if no row was touched.
    request::positionChange(app->outbox(), kPositionPrice, menu->selectedRow);
}
