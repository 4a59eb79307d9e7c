// The reward after a battle: the draw of one box out of three, the opened box, the won card's
// sheet, and the two notices of full quarters.

#include "battle/GameMain.hpp"
#include "battle/BattleParts.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "model/CardInfo.hpp"
#include "net/requests/BattleRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Log.hpp"

#include <cstdio>

namespace {

// Runs the reward after a battle as a chain of popups. cardGetScreen lays out three boxes,
// cardFlipCallBack records the one pressed and asks the server, and getCardOK or getCardFail plays
// the outcome through openChosenBox. The confirm button added there carries a tag from which
// gameCloseCallBack chooses the won card's sheet, the notice of full quarters or the lobby. The
// steps share m_nChosenBoxTag, which finds the picture to animate, and m_nWonCardNo, which finds
// the card to show or take out again.
constexpr float kBoxSpacing = 161;
constexpr float kBoxItemPadding = 35;
// Counted from the start of the shake. The shake takes 6 * 0.08 = 0.48 seconds and the two opening
// frames 0.4, so the button appears after the box has opened at 0.88.
constexpr float kConfirmDelay = 1.3f;
// Falls within the second opening frame, 0.08 seconds before the box's own sequence ends.
constexpr float kLightDelay = 0.8f;
constexpr const char* kNumberSheet = "image/number.png";

constexpr const char* kQuartersFullBefore =
    "선원 숙소가 가득차 선원 뽑기를 할 수 없습니다.\n '강화','진화','카드판매','경매장'을 통해\n 자리를 만들어 주세요";
constexpr const char* kQuartersFullAfter =
    "선원 숙소가 가득차 획득한 선원이 떠나갔습니다.\n '강화','진화','카드판매','경매장'을 통해\n 자리를 만들어 주세요";

// Both ends are included: "image/game/box_sc" with 1 and 2 gives box_sc1.png and box_sc2.png. A
// last below first gives no frames.
nv::RefPtr<nv::Animation> frames(const std::string& family, int first, int last, float delay)
{
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i)
        names.push_back(family + std::to_string(i) + ".png");
    return nv::Animation::create(std::move(names), delay);
}

// The shake of the chosen box: six short turns that end where they began.
nv::RefPtr<nv::FiniteTimeAction> boxShake()
{
    // The angle goes 30, -30, 30, -30, 30 and back to 0. A changed turn must keep the sum at zero,
    // or the box stays tilted.
    return nv::Sequence::create({nv::RotateBy::create(0.08f, 30), nv::RotateBy::create(0.08f, -60),
                                 nv::RotateBy::create(0.08f, 60), nv::RotateBy::create(0.08f, -60),
                                 nv::RotateBy::create(0.08f, 60), nv::RotateBy::create(0.08f, -30)});
}

// The experience line of the card sheet: the percentage toward the next step, 0 outside 0 to
// 100, "Max" at the top.
std::string progress(int have, int need, bool atMax)
{
    if (atMax)
        return "Max";
    // A need of zero or less counts as 0 % and avoids the division.
    float percent = need > 0 ? static_cast<float>(have) / static_cast<float>(need) * 100.0f : 0.0f;
    // 45 of 60 shows "75.0", while 70 of 60 comes to 116.7 and shows "0.0", not "100.0". The
    // negated test would also catch a value that is not a number.
    if (!(percent >= 0.0f && percent <= 100.0f))
        percent = 0.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(percent));
    return text;
}

} // namespace

// ---- Box draw -----------------------------------------------------------------------------------

void GameMain::cardGetScreen()
{
    const float cx = m_winSize.width / 2, cy = m_winSize.height / 2;
    nv::Layer* layer = battleparts::newPopupLayer(*this, 200);
    auto panel = nv::Sprite::create("image/common/popup.png");
    panel->setPosition(cx, cy);
    layer->addChild(panel);
    auto title = nv::Sprite::create("image/game/text_selectbox.png");
    title->setPosition(cx, cy + 110);
    layer->addChild(title);

    std::vector<nv::RefPtr<nv::MenuItem>> items;
    for (int i = 0; i < 3; ++i) {
        auto box = nv::Sprite::create("image/game/box.png");
        // Boxes 0, 1 and 2 stand at cx - 161, cx and cx + 161.
        box->setPosition(cx + kBoxSpacing * static_cast<float>(i - 1), cy - 10);
        // The tag lets openChosenBox find this picture again, as no pointer to it is kept.
        layer->addChild(box, 1, kBoxPictureTagBase + i);

        auto item = nv::MenuItemImage::create("image/game/box_selectcircle.png", "image/game/box_selectcircle.png",
                                              [this](nv::MenuItem* sender) { cardFlipCallBack(sender); });
        // The plain index 0 to 2; adding kBoxPictureTagBase gives the tag of the matching picture.
        item->setTag(i);
        m_boxItems[static_cast<std::size_t>(i)] = item.get();
        items.push_back(item);
    }
    auto menu = nv::Menu::create(items);
    // The circles are spaced by their own width plus this padding, the pictures by kBoxSpacing.
    // The two rows line up only while both distances agree, so change them together.
    menu->alignItemsHorizontallyWithPadding(kBoxItemPadding);
    menu->setPosition(cx, cy - 10);
    layer->addChild(menu, 2);
}

void GameMain::cardFlipCallBack(nv::MenuItem* sender)
{
    // One choice only: the first press disables the three boxes.
    if (!sender || m_nChosenBox >= 0)
        return;
    m_nChosenBoxTag = sender->getTag() + kBoxPictureTagBase;
    m_pApp->Sound_Effect_Start("sound/button.mp3");
    for (auto& item : m_boxItems)
        if (nv::MenuItem* i = item.get())
            i->setEnabled(false);
    // Box 0 is a valid choice, so "none chosen" has to be a negative number, and it must be
    // negative again before another draw can be made.
    m_nChosenBox = sender->getTag();
    // Which box was chosen is not sent: the server alone decides what is inside.
    m_pApp->showNetworkDialog();
    request::cardFlip(m_pApp->outbox());
}

void GameMain::getCardOK()
{
    m_pApp->Sound_Effect_Start("sound/enchant_ok.mp3");
    battleparts::openChosenBox(*this, true);
}

void GameMain::getCardFail()
{
    m_pApp->Sound_Effect_Start("sound/enchant_fail.m4a");
    battleparts::openChosenBox(*this, false);
}

void battleparts::openChosenBox(GameMain& game, bool won)
{
    nv::Layer* layer = game.m_pPopupLayer.get();
    // If the popup has gone, a new one takes its place. It holds no boxes, so the lookup below
    // finds nothing and just the confirm button appears.
    if (!layer)
        layer = battleparts::newPopupLayer(game, 200);
    nv::Sprite* box = layer->getChildByTag<nv::Sprite>(game.m_nChosenBoxTag);
    if (box) {
        auto open = nv::Animate::create(frames("image/game/box_sc", 1, 2, 0.2f));
        if (won) {
            box->runAction(nv::Sequence::create({boxShake(), open}));
            nv::WeakRef<nv::Sprite> boxRef(box);
            // Runs on the layer, beside the box's sequence, because the light starts before that
            // sequence ends. The box is held weakly since it may be removed during the wait.
            layer->runAction(nv::Sequence::create({nv::DelayTime::create(kLightDelay), nv::CallFunc::create([boxRef] {
                nv::Sprite* b = boxRef.get();
                if (!b || !b->getParent())
                    return;
                auto light = nv::Sprite::create("image/game/box_c_sc1.png");
                light->setPosition(b->getPosition());
                b->getParent()->addChild(light, 3);
                // The light rises 40 points in the first 0.7 seconds, half of the 1.4 seconds its
                // seven frames take.
                light->runAction(nv::Spawn::create({nv::Animate::create(frames("image/game/box_c_sc", 1, 7, 0.2f)),
                                                    nv::MoveBy::create(0.7f, {0, 40})}));
            })}));
        } else {
            nv::WeakRef<nv::Sprite> boxRef(box);
            // The failure picture waits for the shake and the opening to finish, so it is chained
            // to the box's own sequence. At order 3 it lies above the boxes at 1 and the circles
            // at 2.
            box->runAction(nv::Sequence::create({boxShake(), open, nv::CallFunc::create([boxRef] {
                nv::Sprite* b = boxRef.get();
                if (!b || !b->getParent())
                    return;
                b->setTexture("image/game/box_sc.png");
                auto fail = nv::Sprite::create("image/game/box_fail.png");
                fail->setPosition(b->getPosition());
                b->getParent()->addChild(fail, 3);
            })}));
        }
    }
    // A won box still has to pass the check for room in the quarters, which gameCloseCallBack
    // makes for kCloseCardWon; a lost one goes straight back to the lobby.
    const int tag = won ? GameMain::kCloseCardWon : GameMain::kCloseToLobby;
    const nv::Vec2 at{game.m_winSize.width / 2, game.m_winSize.height / 2 - 110};
    nv::WeakRef<nv::Layer> layerRef(layer);
    GameMain* self = &game;   // the popup layer is the battle layer's child: it goes first
    auto addButton = nv::CallFunc::create([self, layerRef, tag, at] {
        battleparts::addCloseButton(*self, layerRef.get(), "image/common/btn_confirm_off.png",
                                    "image/common/btn_confirm_on.png", tag, at);
    });
    // Until this sequence ends the popup has no confirm button, so the opening is not cut short by
    // a press. If the layer is removed first, addCloseButton gets null and does nothing.
    layer->runAction(nv::Sequence::create({nv::DelayTime::create(kConfirmDelay), addButton}));
}

// ---- The won card -------------------------------------------------------------------------------

void GameMain::resultCardPopup()
{
    const float cx = m_winSize.width / 2, cy = m_winSize.height / 2;
    nv::Layer* layer = battleparts::newPopupLayer(*this, 200);
    auto panel = nv::Sprite::create("image/common/popup.png");
    panel->setPosition(cx, cy);
    panel->setScaleY(1.2f);
    layer->addChild(panel);
    auto title = nv::Sprite::create("image/game/text_card.png");
    title->setPosition(cx, cy + 150);
    layer->addChild(title);

    // The card just won: the last one of that number in the list.
    const CardInfo* card = nullptr;
    // There is no break, so a later match replaces an earlier one: among the numbers 7, 12, 7 the
    // second 7 is kept. crewFullPopup must pick the same card.
    for (const auto& c : *m_pApp->m_pCardList)
        if (c && c->nCardNo == m_nWonCardNo)
            card = c.get();

    auto face = nv::Sprite::create("image/card/card_bg.png");
    face->setPosition(cx - 150, cy);
    layer->addChild(face);
    auto sheet = nv::Sprite::create("image/crew/crew_status.png");
    sheet->setPosition(cx + 60, cy);
    layer->addChild(sheet);

    if (card) {
        CardInfo::setCardImg(face.get(), card);
        const nv::Size size = sheet->getContentSize();
        // The 18 stats, six rows of three: base untinted, growth red, bonus pale yellow.
        static constexpr nv::Color3B kColumn[3] = {{255, 255, 255}, {255, 0, 0}, {255, 255, 102}};
        for (int i = 0; i < CardInfo::kStatCount; ++i) {
            // Stat 7 falls in row 2, column 1, the growth of the third group. levelupCards relies
            // on the same layout.
            const int row = i / 3, column = i % 3;
            auto value = nv::LabelAtlas::create(std::to_string(card->nStat[static_cast<std::size_t>(i)]), kNumberSheet,
                                                15, 20, '.');
            // Anchored at the right edge, so numbers of different lengths line up on their last
            // digit.
            value->setAnchorPoint({1, 0.5f});
            value->setPosition(size.width * 0.55f + 45.0f * static_cast<float>(column),
                               size.height - 30.0f - 22.0f * static_cast<float>(row));
            value->setColor(kColumn[column]);
            sheet->addChild(value);
        }
        // The order is the layout: the first four fill the upper row and the last four the lower,
        // so each experience line stands under its level. The blank keeps the place under the
        // cost; removing it would shift the two that follow.
        const std::string texts[8] = {
            MainMenu::getWeaponName(card->nCannon),
            std::to_string(m_pApp->getCost(card)),
            std::to_string(card->nLevel),
            std::to_string(card->nEnchant),
            MainMenu::getWeaponWay(card->nCannon),
            " ",
            progress(card->nExp, card->getRemainEXP(), card->nLevel >= card->nLevelMax),
            progress(card->nEnchantExp, card->getNeedEnchantExp(), card->nEnchant >= card->nEnchantMax),
        };
        for (int i = 0; i < 8; ++i) {
            auto text = nv::Label::create(texts[i], "Helvetica", 18);
            // The columns stand at 14, 38, 62 and 86 % of the sheet's width.
            text->setPosition(size.width * (0.14f + 0.24f * static_cast<float>(i % 4)), i < 4 ? 52.0f : 22.0f);
            sheet->addChild(text);
        }
    } else {
        // The sheet then stays without values, but the confirm button is still added, so the
        // player can go on.
        nv::log("GameMain: the won card %d is not in the card list", m_nWonCardNo);
    }
    battleparts::addCloseButton(*this, layer, "image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                kCloseToLobby, {cx, cy - 175});
}

// ---- Full quarters ------------------------------------------------------------------------------

namespace {

void quartersNotice(nv::Layer* layer, const nv::Size& win, const char* text)
{
    const float cx = win.width / 2, cy = win.height / 2;
    auto bg = nv::Sprite::create("image/common/pop_bg.png");
    bg->setPosition(cx, cy);
    layer->addChild(bg);
    auto panel = nv::Sprite::create("image/common/popup.png");
    panel->setPosition(cx, cy);
    layer->addChild(panel);
    auto message = nv::Label::create(text, "Helvetica", 22);
    message->setPosition(cx, cy + 30);
    layer->addChild(message);
}

} // namespace

void GameMain::crewMaxPopup()
{
    // No shade is needed, because quartersNotice lays its own background under the panel.
    nv::Layer* layer = battleparts::newPopupLayer(*this, 0);
    quartersNotice(layer, m_winSize, kQuartersFullBefore);
    battleparts::addCloseButton(*this, layer, "image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                kCloseToLobby, {m_winSize.width / 2, m_winSize.height / 2 - 100});
}

void GameMain::crewFullPopup()
{
    // The won card leaves again: the quarters cannot hold it (the server is not told).
    auto& cards = m_pApp->m_pCardList->items();
    // Searched from the back, to take out the newest card of that number and leave older ones
    // alone.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it)
        if (*it && (*it)->nCardNo == m_nWonCardNo) {
            // A reverse iterator's base lies one past its element, so it is stepped on first: for
            // a match at index 3, it.base() is index 4 and std::next(it).base() is index 3. The
            // loop must end here, as the erase can invalidate its iterators.
            cards.erase(std::next(it).base());
            break;
        }
    // Redrawn only after the card has left the list; the lobby may not exist.
    if (MainMenu* lobby = m_pApp->m_pMainMenu.get())
        lobby->reDrawLabelAtlas();

    nv::Layer* layer = battleparts::newPopupLayer(*this, 0);
    quartersNotice(layer, m_winSize, kQuartersFullAfter);
    battleparts::addCloseButton(*this, layer, "image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                kCloseToLobby, {m_winSize.width / 2, m_winSize.height / 2 - 100});
}
