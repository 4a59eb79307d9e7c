// The end of the battle and the settlement inside the scene: the outcome report, the result
// popup, the crews' experience and level-ups, the account level-up and the post-battle buttons.

#include "battle/GameMain.hpp"
#include "battle/BattleParts.hpp"

#include "app/GameApp.hpp"
#include "battle/BattleRules.hpp"
#include "model/CardInfo.hpp"
#include "model/Numbered.hpp"
#include "net/requests/BattleRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Log.hpp"
#include "platform/ScrollView.hpp"

#include <algorithm>

namespace {

// Ends a battle once, reports its outcome and leads the player through the settlement popups.
// gameFinish stops the running schedules and sends the result; battleResultPopup shows the rewards
// and starts the experience check; levelupCheck and levelupCards then write on that same popup,
// while accountLevelUp puts up a new one. The close buttons arrive at gameCloseCallBack, which
// chooses the next step from the button's tag. The steps share m_pPopupLayer, set by
// newPopupLayer, and m_pLevelUpCards, filled by levelupCheck and emptied by levelupCards.
constexpr const char* kDot = "image/blackdot.png";
constexpr const char* kNumberSheet = "image/number.png";
constexpr float kLevelUpBoxWidth = 300, kLevelUpBoxHeight = 110;
constexpr float kLevelUpLineStep = 20, kLevelUpRowHeight = 19, kLevelUpExtra = 20;

nv::RefPtr<nv::LabelAtlas> number(int value, nv::Vec2 at, float scale = 1.0f)
{
    // The sheet's first cell is '.', so in ASCII order the digits begin at its third cell, after
    // '.' and '/'.
    auto n = nv::LabelAtlas::create(std::to_string(value), kNumberSheet, 15, 20, '.');
    n->setPosition(at);
    n->setScale(scale);
    return n;
}

nv::RefPtr<nv::Sprite> picture(const std::string& path, nv::Vec2 at)
{
    auto s = nv::Sprite::create(path);
    s->setPosition(at);
    return s;
}

// The label of a stat group in the level-up lines.
const char* groupLabel(int group)
{
    switch (group) {
    case 1: return "  포술1  ";
    case 2: return "  포술2  ";
    case 3: return "  포술3  ";
    case 4: return "  조준1  ";
    case 5: return "  조준2  ";
    // Reached for group 6, the value normalisedGroup gives to everything outside 1 to 5.
    default: return "  조준3  ";
    }
}

// Group 1 to 5 as sent; any other value is group 6.
int normalisedGroup(int group)
{
    // 0, 7 and -1 all become 6, which keeps the growth index in levelupCards between 1 and 16.
    return group >= 1 && group <= 5 ? group : 6;
}

} // namespace

// ---- End of the battle --------------------------------------------------------------------------

void GameMain::gameFinish()
{
    // The timer and the turn loop can both end the battle; only the first one counts.
    if (m_bFinished)
        return;
    // Set before the rest of the work, so a repeated call returns at once; playAgain tests the
    // same flag.
    m_bFinished = true;

    // The turn-end delay is not cancelled here. When the clock ends the battle, m_bRunning is
    // already false, so a delaySchedule that fires later calls gameFinish again and stops at the
    // flag.
    unschedule(kTimerKey);
    unschedule(kMissileKey);
    unschedule(kShipShakeKey);
    m_nMissileSounds = kMissileSoundsAtRest;
    if (nv::MenuItemImage* skip = m_skipButton.get())
        skip->setVisible(false);

    // The clock can run out with both ships afloat, so the winner is worked out from both sides'
    // current and maximum HP, not from one side reaching zero.
    const bool win = battle::playerWins(m_nMyHp, m_nMyMaxHp, m_nEnemyHp, m_nEnemyMaxHp);
    const int damage = battle::reportedDamage(win, m_nEnemyMaxHp, m_nEnemyHp);
    nv::log("GameMain: battle over, %s, HP %d/%d against %d/%d, damage %d, %zu turns, seed %u", win ? "won" : "lost",
            m_nMyHp, m_nMyMaxHp, m_nEnemyHp, m_nEnemyMaxHp, damage, m_turns.size(), m_seed);
    request::battleResult(m_pApp->outbox(), win, damage);
}

// ---- Result popup and crew experience -----------------------------------------------------------

nv::Layer* battleparts::newPopupLayer(GameMain& game, std::uint8_t shade)
{
    // Must run before m_pPopupLayer is given the new layer, so that the old popup is the one it
    // meets.
    game.hidePopup();
    auto layer = nv::Layer::create();
    game.addChild(layer, GameMain::kPopupLayerZ);
    game.m_pPopupLayer = layer.get();
    auto dot = nv::Sprite::create(kDot);
    const nv::Size dotSize = dot->getContentSize();
    dot->setPosition(game.m_winSize.width / 2, game.m_winSize.height / 2);
    // Stretches the dot over the whole window: a 2 by 2 picture in a 960 by 640 window is scaled
    // by 480 and 320. The lower bound of 1 avoids a division by zero if the picture reports no
    // size.
    dot->setScale(game.m_winSize.width / std::max(dotSize.width, 1.0f),
                  game.m_winSize.height / std::max(dotSize.height, 1.0f));
    // 0 leaves the dot fully transparent, 255 would hide the battle behind it.
    dot->setOpacity(shade);
    layer->addChild(dot);
    // The local reference ends here and the battle layer's child list keeps the popup alive, so
    // the raw pointer is good only until the popup is removed.
    return layer.get();
}

void battleparts::addCloseButton(GameMain& game, nv::Node* parent, const std::string& off, const std::string& on,
                                 int tag, nv::Vec2 at)
{
    // openChosenBox calls this after a delay through a weak reference, so the parent may be gone
    // by then.
    if (!parent)
        return;
    GameMain* self = &game;   // the button is the battle layer's descendant: it goes first
    auto button = nv::MenuItemImage::create(off, on, [self](nv::MenuItem* sender) { self->gameCloseCallBack(sender); });
    // The tag is how the shared callback tells the buttons apart.
    button->setTag(tag);
    auto menu = nv::Menu::create({button});
    menu->setPosition(at);
    parent->addChild(menu, 50);
}

void GameMain::battleResultPopup(int result, int gold, int minerals, int /*crewExp*/, int /*accountExp*/)
{
    const float cx = m_winSize.width / 2, cy = m_winSize.height / 2;
    nv::Layer* layer = battleparts::newPopupLayer(*this, 150);
    layer->addChild(picture("image/popup/popup.png", {cx, cy}));
    layer->addChild(picture("image/game/text_topresult.png", {cx, cy + 128}));
    layer->addChild(picture(result == 1 ? "image/game/text_win.png" : "image/game/text_lose.png", {cx, cy + 82}));
    layer->addChild(picture("image/game/result.png", {cx, cy + 5}));
    layer->addChild(number(gold, {cx + 30, cy + 22}));
    layer->addChild(number(minerals, {cx + 30, cy - 12}));
    battleparts::addCloseButton(*this, layer, "image/log_in/btn_confirm_off.png", "image/log_in/btn_confirm_on.png",
                                kCloseResult, {cx, cy - 195});
    // Comes last because levelupCheck and levelupCards draw on the popup built above.
    expCheck();
}

void GameMain::expCheck()
{
    std::vector<int> deployed;
    for (const auto& card : *m_pApp->m_pCardList)
        if (card && card->nFormation > 0)
            deployed.push_back(card->nCardNo);
    // Nothing is cut here: the whole list is still handed to request::cardExp.
    if (deployed.size() > request::kBattleCardsInBody)
        nv::log("GameMain: %zu cards deployed; the experience check names the first %zu", deployed.size(),
                request::kBattleCardsInBody);
    m_pApp->showNetworkDialog();
    request::cardExp(m_pApp->outbox(), deployed);
}

void GameMain::levelupCheck()
{
    m_pLevelUpCards->clear();
    // getRemainEXP serves as the threshold to reach: with a threshold of 100, a card holding 100
    // or 120 qualifies and one holding 99 does not. A card at nLevelMax is left out whatever its
    // experience.
    for (const auto& card : *m_pApp->m_pCardList)
        if (card && card->nExp >= card->getRemainEXP() && card->nLevel < card->nLevelMax)
            m_pLevelUpCards->add(card->clone());

    // Without a popup only the drawing is skipped; the level-up request further down is still
    // sent.
    nv::Layer* layer = m_pPopupLayer.get();
    const float cx = m_winSize.width / 2, cy = m_winSize.height / 2;
    const int count = static_cast<int>(m_pLevelUpCards->count());
    if (layer) {
        // A second check on the same popup rewrites the number instead of drawing another over it.
        if (nv::LabelAtlas* old = m_levelUpCountLabel.get())
            old->setString(std::to_string(count));
        else {
            auto label = number(count, {cx + 190, cy + 82});
            layer->addChild(label, 10);
            m_levelUpCountLabel = label.get();
        }
    }

    if (count > 0) {
        std::vector<int> cardNos;
        for (const auto& card : *m_pLevelUpCards)
            cardNos.push_back(card->nCardNo);
        m_pApp->showNetworkDialog();
        request::cardLevelUp(m_pApp->outbox(), cardNos);
    } else if (layer) {
        auto none = nv::Label::create(" 레벨업한 선원이 없습니다. ", "Helvetica", 20);
        // The middle of the area where levelupCards puts its box, which spans 150 to 40 points
        // below the centre.
        none->setPosition(cx, cy - 95);
        layer->addChild(none, 10);
        m_noLevelUpLabel = none.get();
    }
}

void GameMain::levelupCards(int count, const std::array<int, kCrewPerSide>& cardNos,
                            const std::array<int, kCrewPerSide>& groups)
{
    // Both arrays hold kCrewPerSide entries, so the clamp keeps every index below in range.
    count = std::clamp(count, 0, kCrewPerSide);
    nv::Layer* layer = m_pPopupLayer.get();
    nv::RefPtr<nv::ScrollView> box;
    // Three cards give 19 * 3 + 20 = 77 points.
    float contentHeight = kLevelUpRowHeight * static_cast<float>(count) + kLevelUpExtra;
    if (layer) {
        box = nv::ScrollView::create({kLevelUpBoxWidth, kLevelUpBoxHeight});
        box->setDirection(nv::ScrollDirection::Vertical);
        box->setContentSize({kLevelUpBoxWidth, contentHeight});
        box->setPosition(m_winSize.width / 2 - kLevelUpBoxWidth / 2, m_winSize.height / 2 - 150);
        layer->addChild(box, 10);
    }

    for (int i = 0; i < count; ++i) {
        const int group = normalisedGroup(groups[static_cast<std::size_t>(i)]);
        // nStat holds six groups of three values, with growth second in each: group 1 gives index
        // 1, group 2 gives 4 and group 6 gives 16.
        const std::size_t growth = static_cast<std::size_t>((group - 1) * 3 + 1);
        const int cardNo = cardNos[static_cast<std::size_t>(i)];
        std::string name;
        int before = 0, after = 0;
        // The battle's own copy is tried first and changed in place, even when there is no popup
        // to show it.
        if (CardInfo* copy = numbered(m_pMyCards.get(), &CardInfo::nCardNo, cardNo)) {
            // The line shows the growth component that grew, not the group's total.
            before = copy->nStat[growth];
            copy->nExp = 0;
            copy->nBattleLevel += 1;
            copy->nStat[growth] += 3;
            after = copy->nStat[growth];
            name = copy->strName;
        } else if (const CardInfo* own = numbered(m_pApp->m_pCardList.get(), &CardInfo::nCardNo, cardNo)) {
            // A card that did not fight (the account list already carries the level-up).
            after = own->nStat[growth];
            // This card is not changed, so the old value is worked back: a growth of 16 is shown
            // as 13→16.
            before = after - 3;
            name = own->strName;
        } else {
            // A number in neither list gets no line, and its row stays blank because the position
            // depends on i.
            continue;
        }
        if (box) {
            const std::string text = " " + name + "  LV UP " + groupLabel(group) + std::to_string(before) + "→" +
                                     std::to_string(after) + " ";
            auto line = nv::Label::create(text, "Helvetica", 15);
            line->setAnchorPoint({0, 0.5f});
            // With three cards the lines sit at 67, 47 and 27 points, counted from the bottom of
            // the content.
            line->setPosition(4, contentHeight - kLevelUpExtra / 2 - kLevelUpLineStep * static_cast<float>(i));
            box->addChild(line);
        }
    }
    // Scrolled to its top.
    if (box)
        box->setContentOffset({0, kLevelUpBoxHeight - contentHeight});
    m_pLevelUpCards->clear();
}

// ---- Account level-up ---------------------------------------------------------------------------

void GameMain::accountLevelUp(int minerals, int gold, int /*costIncrease*/)
{
    m_pApp->Sound_Effect_Start("sound/levelup.mp3");
    const float cx = m_winSize.width / 2, cy = m_winSize.height / 2;
    nv::Layer* layer = battleparts::newPopupLayer(*this, 150);
    auto panel = picture("image/common/popup.png", {cx, cy});
    panel->setScaleY(1.2f);
    layer->addChild(panel);
    layer->addChild(picture("image/game/levelup/lvup.png", {cx, cy + 140}));
    layer->addChild(picture("image/game/levelup/ar.png", {cx, cy + 60}));
    layer->addChild(picture("image/game/levelup/upinfo.png", {cx, cy - 40}));
    // m_nLevel must already hold the new level when this is called: at 12 the popup shows 11 and
    // 12.
    layer->addChild(number(m_pApp->m_nLevel - 1, {cx - 110, cy + 60}, 2.5f));
    layer->addChild(number(m_pApp->m_nLevel, {cx + 110, cy + 60}, 2.5f));
    layer->addChild(number(minerals, {cx + 60, cy - 20}, 1.2f));
    layer->addChild(number(gold, {cx + 60, cy - 60}, 1.2f));
    battleparts::addCloseButton(*this, layer, "image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                kCloseLevelUp, {cx, cy - 150});
}

// ---- The post-battle buttons --------------------------------------------------------------------

void GameMain::gameCloseCallBack(nv::MenuItem* sender)
{
    // The last button removes this scene; it must outlive its own callback.
    nv::RefPtr<GameMain> keep(this);
    // Read before hidePopup, since the pressed button can go away with its popup. A null sender
    // counts as a return to the lobby.
    const int tag = sender ? sender->getTag() : kCloseToLobby;
    m_pApp->Sound_Effect_Start("sound/button.m4a");
    hidePopup();
    switch (tag) {
    case kCloseResult:
        m_pApp->showNetworkDialog();
        request::accountExpCheck(m_pApp->outbox());
        break;
    case kCloseLevelUp:
        openBoxDrawOrNotice();
        break;
    case kCloseCardWon:
        // The won card is already in the list here, so exactly m_nCrewMax cards still fit. With a
        // limit of 30, 30 cards lead to the card sheet and 31 to the notice.
        if (static_cast<int>(m_pApp->m_pCardList->count()) > m_pApp->m_nCrewMax)
            crewFullPopup();
        else
            resultCardPopup();
        break;
    default:
        // Takes kCloseToLobby and any tag without a case of its own.
        returnToLobby();
        break;
    }
}

void GameMain::openBoxDrawOrNotice()
{
    // One place must be free for the card to be won: with a limit of 30, 29 cards allow a draw and
    // 30 do not.
    if (static_cast<int>(m_pApp->m_pCardList->count()) < m_pApp->m_nCrewMax)
        cardGetScreen();
    else
        crewMaxPopup();
}
