// The strengthening results of the training and battleship screens in the second popup layer:
// an effect animation, a filling bar, then the stat sheet with the raised stat highlighted. Their
// OK button (removeHidepopup2) returns the screen to its list.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "fleet/BattleShipLayer.hpp"
#include "lobby/LobbyParts.hpp"
#include "fleet/TrainingLayer.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "platform/Actions.hpp"

#include <string>
#include <vector>

namespace {

// Where a result comes to rest. Pictures start centred at x 400; the card slides 100 points left
// to this place, which leaves room for the stat sheet centred at x 560.
constexpr nv::Vec2 kPictureAt{300, 260};
constexpr nv::Vec2 kSheetAt{560, 260};
constexpr nv::Vec2 kBarAt{400, 110};

nv::RefPtr<nv::Animation> frames(const std::string& prefix, int count, float delay)
{
    std::vector<std::string> paths;
    for (int n = 1; n <= count; ++n)
        paths.push_back(prefix + std::to_string(n) + ".png");
    return nv::Animation::create(std::move(paths), delay, 1);
}

// The bar, its filling (grows to full in 1.4 s), the caption and the title.
void addProgress(nv::Layer& layer, const char* title)
{
    auto bar = nv::Sprite::create("image/training/bar.png");
    bar->setPosition(kBarAt);
    layer.addChild(bar, 2);
    auto fill = nv::Sprite::create("image/training/bar2.png");
    // The anchor on the left edge makes the bar grow to the right instead of from its middle. With
    // a fill 200 points wide, the left edge stands at 400 - 100 = 300, and at full scale it covers
    // 300 to 500, centred on the bar.
    fill->setAnchorPoint({0, 0.5f});
    fill->setPosition({kBarAt.x - fill->getContentSize().width / 2, kBarAt.y});
    fill->setScaleX(0);
    layer.addChild(fill, 3);
    fill->runAction(nv::ScaleTo::create(1.4f, 1.0f, 1.0f));
    auto caption = nv::Sprite::create("image/training/title_jung.png");
    caption->setPosition({kBarAt.x, kBarAt.y + 40});
    layer.addChild(caption, 2);
    auto heading = nv::Sprite::create(title);
    heading->setPosition({400, 420});
    layer.addChild(heading, 2);
}

} // namespace

namespace {

// The card the training result shows: the enchant target, the moved card, or the evolve target.
int resultCardNo(const MainMenu& lobby)
{
    const TrainingLayer* training = lobby.trainingLayer.get();
    if (lobby.listKind == TrainingLayer::kEnchantTab)
        return training ? training->enchantTargetNo : 0;
    if (lobby.listKind == TrainingLayer::kPositionTab)
        return lobby.selectedRow;
    return training ? training->evolveTargetNo : 0;
}

// The result's OK button: it closes the popup and returns the screen to its list.
void addResultOk(MainMenu& lobby, nv::Layer& layer)
{
    MainMenu* self = &lobby;   // the popup layer is the lobby's child: it goes first
    auto ok = nv::MenuItemImage::create("image/common/btn_ok_off2.png", "image/common/btn_ok_on2.png",
                                        [self](nv::MenuItem* sender) { self->removeHidepopup2(sender); });
    auto menu = nv::Menu::createWithItem(ok);
    menu->setPosition({400, 50});
    layer.addChild(menu, 5);
}

} // namespace

// Starts the card result on a fresh popup layer. Two action sequences run side by side: the effect
// plays, jumps and fades, while the card waits and then slides left. The end of the effect's
// sequence calls cardMoveupAfterCallback, which adds the stat sheet and the OK button.
void MainMenu::setMoveupAni()
{
    if (!app)
        return;
    nv::Layer* layer = freshPopupLayer2();
    const bool enchant = listKind == TrainingLayer::kEnchantTab;
    const std::string prefix = std::string("image/training/") + (enchant ? "gh" : "jh");
    const int frameCount = enchant ? 6 : 7;

    auto picture = nv::Sprite::create("image/card/card_bg.png");
    picture->setPosition({400, 260});
    CardInfo::setCardImg(picture.get(), lobbyparts::cardNumbered(app->m_pCardList.get(), resultCardNo(*this)));
    layer->addChild(picture, 2, kResultPictureTag);
    addProgress(*layer, enchant ? "image/training/title_evol.png" : "image/training/title_evol2.png");

    auto effect = nv::Sprite::create(prefix + "1.png");
    effect->setPosition({400, 260});
    layer->addChild(effect, 4, kResultEffectTag);
    // The sequence can outlive the lobby, so it holds a weak reference and checks it before
    // calling back.
    nv::WeakRef<MainMenu> self(this);
    // With 0.2 s a frame, the enchant effect takes 1.2 s and the other one 1.4 s; moves, pause and
    // fade add another 1.4 s, so the sheet appears after about 2.6 or 2.8 s. The three moves add
    // up to 130 - 40 + 20 = 110 points upwards.
    effect->runAction(nv::Sequence::create({
        nv::Animate::create(frames(prefix, frameCount, 0.2f)),
        nv::MoveBy::create(0.2f, nv::Vec2{0, 130}),
        nv::MoveBy::create(0.1f, nv::Vec2{0, -40}),
        nv::MoveBy::create(0.1f, nv::Vec2{0, 20}),
        nv::DelayTime::create(0.5f),
        nv::FadeOut::create(0.5f),
        nv::CallFuncN::create([self](nv::Node* sender) {
            if (auto* menu = self.get())
                menu->cardMoveupAfterCallback(sender);
        }),
    }));
    // The card starts to slide after the bar has filled (1.4 s) and arrives at 1.8 + 0.5 = 2.3 s,
    // before the effect ends and the sheet appears beside it.
    picture->runAction(nv::Sequence::create({
        nv::DelayTime::create(1.8f),
        nv::MoveTo::create(0.5f, kPictureAt),
    }));
}

void MainMenu::cardMoveupAfterCallback(nv::Node* /*sender*/)
{
    if (!app)
        return;
    // The popup may have been closed while the effect was running; then there is nothing left to
    // add the sheet to.
    nv::Layer* layer = popupLayer2.get();
    if (!layer)
        return;
    app->Sound_Effect_Start("sound/enchant.mp3");
    CardInfo* card = lobbyparts::cardNumbered(app->m_pCardList.get(), resultCardNo(*this));
    if (card && listKind == TrainingLayer::kEvolveTab)
        card->movedMark = false;
    // An earlier sheet with this tag goes first, so a repeated call does not stack two sheets.
    layer->removeChildByTag(kResultSheetTag, true);
    auto sheet = nv::Sprite::create("image/crew/crew_status.png");
    sheet->setPosition(kSheetAt);
    layer->addChild(sheet, 3, kResultSheetTag);
    setCardStat(card, sheet.get());
    addResultOk(*this, *layer);
}

void MainMenu::setBattleShipAni()
{
    if (!app)
        return;
    nv::Layer* layer = freshPopupLayer2();
    const BattleShipLayer* screen = battleShipLayer.get();
    const BattleShipInfo* upgraded = screen ? lobbyparts::shipNumbered(app->m_pShipList.get(), screen->evolveTargetShipNo) : nullptr;
    const int type = upgraded ? upgraded->nShipType : 1;
    auto picture = nv::Sprite::create("image/card/" + std::to_string(type) + ".png");
    picture->setPosition({400, 260});
    layer->addChild(picture, 2, kResultShipTag);
    addProgress(*layer, "image/training/title_evol2.png");

    nv::WeakRef<MainMenu> self(this);
    picture->runAction(nv::Sequence::create({
        nv::Animate::create(frames("image/battleship/", 5, 0.2f)),
        nv::DelayTime::create(0.2f),
        nv::FadeOut::create(0.5f),
        nv::CallFuncN::create([self](nv::Node* sender) {
            if (auto* menu = self.get())
                menu->shipMoveupAfterCallback(sender);
        }),
    }));
}

void MainMenu::shipMoveupAfterCallback(nv::Node* /*sender*/)
{
    if (!app)
        return;
    nv::Layer* layer = popupLayer2.get();
    if (!layer)
        return;
    const BattleShipLayer* screen = battleShipLayer.get();
    // The ship is looked up again by number instead of being carried over from the start of the
    // animation, because the ship list may have changed while it ran.
    BattleShipInfo* upgraded = screen ? lobbyparts::shipNumbered(app->m_pShipList.get(), screen->evolveTargetShipNo) : nullptr;
    // The animated picture has faded out by now. It is removed so that the new picture can take
    // over its tag at the resting place.
    layer->removeChildByTag(kResultShipTag, true);
    layer->removeChildByTag(kResultSheetTag, true);
    if (upgraded) {
        auto picture = nv::Sprite::create(upgraded->getPath_Picture());
        picture->setPosition(kPictureAt);
        layer->addChild(picture, 2, kResultShipTag);
        auto sheet = nv::Sprite::create("image/battleship/bg_bsstatus.png");
        sheet->setPosition(kSheetAt);
        layer->addChild(sheet, 3, kResultSheetTag);
        setShipStat(upgraded, sheet.get());
        // The first raised value is tinted; a result that raised nothing tints nothing.
        for (std::size_t i = 0; i < app->m_nStatUp.size(); ++i)
            if (app->m_nStatUp[i] > 0) {
                // The value labels are tagged in the order of m_nStatUp. For raises of 0, 0, 3, 1
                // the label kShipStatTag + 2 is tinted and the loop stops, leaving the fourth one
                // plain.
                if (auto* value = sheet->getChildByTag(kShipStatTag + static_cast<int>(i)))
                    value->setColor(kStatHighlight);
                break;
            }
    }
    // Added even when the ship was not found, so the player can still close the popup.
    addResultOk(*this, *layer);
}
