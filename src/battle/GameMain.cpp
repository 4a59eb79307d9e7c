// The battle scene: creation, the screen, the start popup, both sides' ships and card displays,
// the touch that starts the countdown, and the countdown itself.

#include "battle/GameMain.hpp"
#include "battle/BattleParts.hpp"

#include "app/GameApp.hpp"
#include "battle/BattleRules.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "platform/Log.hpp"
#include "rules/Saturate.hpp"
#include "ui/GenericP.hpp"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kCountSheet = "tmp/countnum.png";
// Size of the piece cut from the sheet for one digit. It is narrower than the step of 116 between
// digits, so neighbouring digits stay out of the picture.
constexpr float kCountDigitWidth = 78, kCountDigitHeight = 133;
// The digit 'n' of the countdown sheet starts at 385 - 116 * n.
constexpr float kCountSheetOrigin = 385, kCountSheetStep = 116;

// Where the two sides stand on the 800 x 480 screen.
constexpr nv::Vec2 kShipBase[2] = {{205, 235}, {595, 235}};
// These pairs are indexed by side, the player on the left first. They mirror each other about the
// middle of the screen, so each pair of x values adds up to 800, as 150 and 650 do here.
constexpr nv::Vec2 kNameBar[2] = {{150, 452}, {650, 452}};
constexpr nv::Vec2 kHpBar[2] = {{150, 418}, {650, 418}};
constexpr nv::Vec2 kHpLabel[2] = {{110, 398}, {690, 398}};
constexpr nv::Vec2 kPercentLabel[2] = {{230, 398}, {570, 398}};
constexpr nv::Vec2 kCardAnchor[2] = {{55, 112}, {745, 112}};
constexpr nv::Vec2 kWeaponAt[2] = {{125, 72}, {675, 72}};
constexpr nv::Vec2 kShoutBar[2] = {{165, 25}, {635, 25}};
// Gap between the fixed end of the HP fill and the edge of the bar's background.
constexpr float kHpFillInset = 5;

nv::RefPtr<nv::Label> label(const std::string& text, float size, nv::Vec2 at)
{
    auto l = nv::Label::create(text, "Helvetica", size);
    l->setPosition(at);
    return l;
}

// A short pop of a node's scale, for the countdown digits.
void pop(nv::Node* node)
{
    // Ends a scaling still running from the previous digit, so that two actions do not set the
    // scale at once.
    node->stopAllActions();
    node->setScale(1.4f);
    node->runAction(nv::ScaleTo::create(0.1f, 1.0f));
}

} // namespace

// ---- Creation -----------------------------------------------------------------------------------

nv::RefPtr<nv::Scene> GameMain::scene()
{
    // Returns a scene in every case; after a failed init it simply has no GameMain child, which
    // callers detect with fromScene.
    auto scene = nv::Scene::create();
    nv::RefPtr<GameMain> layer(new GameMain());
    if (layer->init())
        scene->addChild(layer);
    else
        nv::log("GameMain: the battle scene could not be initialised");
    return scene;
}

// Finds the battle layer by its type among the scene's direct children; null for a null scene or
// one without such a layer.
GameMain* GameMain::fromScene(nv::Scene* scene)
{
    if (!scene)
        return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* battle = dynamic_cast<GameMain*>(child.get()))
            return battle;
    return nullptr;
}

// Clears the app's pointer only if it still names this object, so that destroying an old scene
// cannot unregister a newer one.
GameMain::~GameMain()
{
    // The application may already be gone when the engine tears the scene down.
    if (GameApp* app = GameApp::shared(); app && app->m_pGameMain == this)
        app->m_pGameMain = nullptr;
}

// Prepares state only; the visible parts come later from initGameUi, startBattle and
// initializeBattle, once the lineup is known. The one failure exit lies before the registration
// with the app.
bool GameMain::init()
{
    // 1. The battle scene of the application from now on; the screen; the generator.
    m_pApp = GameApp::shared();
    if (!m_pApp) {
        nv::log("GameMain: no application object");
        return false;
    }
    m_pApp->m_pGameMain = this;
    m_winSize = nv::Director::instance().getWinSize();
    m_seed = nextBattleSeed();
    // Must happen before the first nextRandom call, which comes with the stars in initGameUi.
    m_random.seed(m_seed);
    // Logged so that a reported battle can be replayed with the same seed.
    nv::log("GameMain: battle seed %u", m_seed);

    // 2. The starting values.
    m_nMyDamageBonus = 1;
    // initSide replaces the player's bonus when a ship is in use, but leaves the opponent's at
    // this 1.
    m_nEnemyDamageBonus = 1;
    m_bFinished = false;
    m_bWaitTouch = false;
    m_bFire.fill(false);
    m_nChosenBox = -1;
    m_nMissileSounds = kMissileSoundsAtRest;
    m_nCountdown = kCountdownStart;
    m_fTimeLeft = kTimeLimit;
    m_nSpeed = 1;

    // 3. The popup helper, the empty lists, touches.
    m_pPopup = std::make_unique<GenericP>(this);
    // The lists are created once here, so beginBattle can clear and fill them without testing for
    // null.
    m_pMyCards = nv::makeRef<nv::RefArray<CardInfo>>();
    m_pEnemyCards = nv::makeRef<nv::RefArray<CardInfo>>();
    m_pMyCardsResult = nv::makeRef<nv::RefArray<CardInfo>>();
    m_pMyShips = nv::makeRef<nv::RefArray<BattleShipInfo>>();
    m_pEnemyShips = nv::makeRef<nv::RefArray<BattleShipInfo>>();
    m_pLevelUpCards = nv::makeRef<nv::RefArray<CardInfo>>();
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

// ---- Screen -------------------------------------------------------------------------------------

void GameMain::initGameUi()
{
    const float w = m_winSize.width, h = m_winSize.height;

    auto bg = nv::Sprite::create("image/game/bg_vs.jpg");
    bg->setPosition(w / 2, h / 2);
    addChild(bg, 0);

    // The clouds scroll left endlessly: one screen width per 48 seconds.
    auto cloud1 = nv::Sprite::create("image/common/main.png");
    cloud1->setAnchorPoint({0, 0});
    cloud1->setPosition(0, 0);
    addChild(cloud1, 1);
    // With a width of 800 this cloud goes from 0 to -800 in 48 seconds, jumps to 800 and is back
    // at 0 after 96, where the sequence repeats without a visible step.
    cloud1->runAction(nv::RepeatForever::create(nv::Sequence::create(
        {nv::MoveBy::create(48.0f, {-w, 0}), nv::MoveBy::create(0.0f, {2 * w, 0}), nv::MoveBy::create(48.0f, {-w, 0})})));
    auto cloud2 = nv::Sprite::create("image/common/main.png");
    cloud2->setAnchorPoint({0, 0});
    cloud2->setPosition(w, 0);
    addChild(cloud2, 1);
    // Starts one width to the right and moves at the same speed, from 800 to -800 in 96 seconds,
    // then jumps back. At 48 seconds it stands at 0 just as the first cloud jumps to 800, so one
    // always follows the other without a gap.
    cloud2->runAction(nv::RepeatForever::create(
        nv::Sequence::create({nv::MoveBy::create(96.0f, {-2 * w, 0}), nv::MoveBy::create(0.0f, {2 * w, 0})})));

    setStar(0.8f, 120, 395);
    setStar(2.0f, 400, 425);
    setStar(1.0f, 690, 385);

    for (int side = 0; side < 2; ++side) {
        auto bar = nv::Sprite::create("image/game/bar_vs2.png");
        bar->setPosition(kNameBar[side]);
        // One picture serves both sides, mirrored for the opponent.
        bar->setFlipX(side == kEnemySide);
        addChild(bar, 5);

        auto frame = nv::Sprite::create("image/common/r2.png");
        frame->setPosition(kCardAnchor[side]);
        addChild(frame, 5);

        auto shoutBar = nv::Sprite::create("image/game/bar_weaponchat.png");
        shoutBar->setPosition(kShoutBar[side]);
        shoutBar->setFlipX(side == kEnemySide);
        addChild(shoutBar, 5);
    }

    // The skip button is part of the screen but never offered.
    auto skip = nv::MenuItemImage::create("image/game/btn_skip_off.png", "image/game/btn_skip_on.png",
                                          [](nv::MenuItem*) {});
    skip->setVisible(false);
    m_skipButton = skip.get();
    auto skipMenu = nv::Menu::create({skip});
    skipMenu->setPosition(w - 60, 60);
    addChild(skipMenu, 6);

    // Five impact sprites and one weapon effect per gun type, hidden until a shot uses them.
    for (std::size_t i = 0; i < m_impactSprites.size(); ++i) {
        auto impact = nv::Sprite::create("image/game/effect/lze1.png");
        impact->setVisible(false);
        addChild(impact, 30);
        m_impactSprites[i] = impact.get();
    }
    // Read with the same index as m_effectSprites, so that array may not be longer than this one.
    static constexpr const char* kEffects[5] = {"image/game/effect/sm1.png", "image/game/effect/btm1.png",
                                                "image/game/effect/rb1.png", "image/game/effect/m1.png",
                                                "image/game/effect/lz1.png"};
    for (std::size_t i = 0; i < m_effectSprites.size(); ++i) {
        auto effect = nv::Sprite::create(kEffects[i]);
        effect->setVisible(false);
        addChild(effect, 25);
        m_effectSprites[i] = effect.get();
    }
}

void GameMain::setStar(float halfPeriod, float x, float y)
{
    // Draws are not negative, so this gives 1 or 2 and picks star1.png or star2.png.
    const int kind = nextRandom() % 2 + 1;
    auto star = nv::Sprite::create("image/common/star" + std::to_string(kind) + ".png");
    star->setPosition(x, y);
    addChild(star, 2);
    // Fading out and in take halfPeriod each: 2.0 gives a blink of 4 seconds.
    star->runAction(nv::RepeatForever::create(
        nv::Sequence::create({nv::FadeOut::create(halfPeriod), nv::FadeIn::create(halfPeriod)})));
}

// ---- Start popup --------------------------------------------------------------------------------

void GameMain::startBattle()
{
    static constexpr const char* kMusic[3] = {"sound/bgm_game1.mp3", "sound/bgm_game2.mp3", "sound/bgm_game3.mp3"};
    m_pApp->Sound_Bgm_Start(kMusic[nextRandom() % 3]);

    // Arms onTouchBegan: the next touch closes this popup and starts the countdown.
    m_bWaitTouch = true;
    nv::Layer* layer = battleparts::newPopupLayer(*this, 200);
    const float cx = m_winSize.width / 2, cy = m_winSize.height / 2;
    auto panel = nv::Sprite::create("image/popup/popup.png");
    panel->setPosition(cx, cy);
    layer->addChild(panel);
    auto title = nv::Sprite::create("image/game/text_battlestart.png");
    title->setPosition(cx, cy + 125);
    layer->addChild(title);
    auto subtitle = nv::Sprite::create("image/game/text_battlestart2.png");
    subtitle->setPosition(cx, cy - 130);
    layer->addChild(subtitle);
    auto vs = nv::Sprite::create("image/game/vs.png");
    vs->setPosition(cx, cy);
    layer->addChild(vs);

    struct SideInfo {
        int rank;
        std::string name;
        int wins, losses;
    };
    // Must list the player first, because the loop indexes it by side. The opponent's name comes
    // from the app, but the rank and record come from the fields that beginBattle has set.
    const SideInfo info[2] = {{m_nMyRank, m_pApp->m_strCaptainName, m_pApp->m_nWinCount, m_pApp->m_nLoseCount},
                              {m_nEnemyRank, m_pApp->m_strEnemyName, m_nEnemyWins, m_nEnemyLosses}};
    for (int side = 0; side < 2; ++side) {
        const float x = side == kMySide ? cx - 150 : cx + 150;
        // An int prints as at most 11 characters, so the rank with its suffix fits.
        char rank[32];
        std::snprintf(rank, sizeof rank, "%d위", info[side].rank);
        layer->addChild(label(rank, 20, {x, cy + 60}));
        layer->addChild(label(info[side].name, 28, {x, cy + 10}));
        layer->addChild(label(std::to_string(info[side].wins) + " 승 " + std::to_string(info[side].losses) + " 패", 18,
                              {x, cy - 40}));
    }
}

void GameMain::hidePopup()
{
    // Holds the layer for the length of the removal. With no popup present nothing happens, so
    // calling it twice in a row, as the touch and countdownStart do, is harmless.
    if (auto layer = m_pPopupLayer.lock())
        layer->removeFromParentAndCleanup(true);
    m_pPopupLayer.reset();
}

// ---- Both sides ---------------------------------------------------------------------------------

void GameMain::initializeBattle()
{
    // Has to precede both init calls, since initSide places the card display at these anchors.
    m_cardAnchor[kMySide] = kCardAnchor[kMySide];
    m_cardAnchor[kEnemySide] = kCardAnchor[kEnemySide];
    initMyBoss();
    initYouBoss();

    // The opening text is a literal, not taken from m_fTimeLeft. The glyph sheet has cells of 51
    // by 62 starting at '0'.
    auto timer = nv::LabelAtlas::create("30", "image/number_count.png", 51, 62, '0');
    timer->setScale(0.6f);
    timer->setPosition(m_winSize.width / 2, m_winSize.height - 40);
    addChild(timer, 20);
    m_timerLabel = timer.get();
}

void GameMain::initMyBoss()
{
    battleparts::initSide(*this, kMySide);
}

void GameMain::initYouBoss()
{
    battleparts::initSide(*this, kEnemySide);
}

// Horizontal offset of a formation place. Places pair up into three columns: 1 and 2 give -12, 3
// and 4 give 0, 5 and above give 12. For place 5, (5 - 1) / 2 = 2 and (2 - 1) * 12 = 12. Zero or
// less counts as the first column.
float GameMain::cardX(int formation) const
{
    const int column = formation > 0 ? (formation - 1) / 2 : 0;
    return static_cast<float>(std::min(column, 2) - 1) * 12.0f;
}

// Vertical offset within a column: odd places give 0, even ones 10; zero or less gives 0.
float GameMain::cardY(int formation) const
{
    const int row = formation > 0 ? (formation - 1) % 2 : 0;
    return static_cast<float>(row) * 10.0f;
}

// Builds one side from the lists filled by beginBattle and stores its nodes in the scene's
// per-side arrays. The HP values are set first, because the bar and labels drawn afterwards show
// them.
void battleparts::initSide(GameMain& game, GameMain::Side side)
{
    const bool mine = side == GameMain::kMySide;
    nv::RefArray<CardInfo>& cards = mine ? *game.m_pMyCards : *game.m_pEnemyCards;

    // 1. The card shown at the start.
    const int shown = game.nextRandom() % GameMain::kCrewPerSide;

    // 2. The ship and its battle values; without a ship in use the side keeps 0 HP.
    nv::RefPtr<BattleShipInfo> ship = BattleShipInfo::firstInUse(mine ? *game.m_pMyShips : *game.m_pEnemyShips);
    if (ship) {
        int max = ship->getMaxHp(game.m_pApp->m_fBattleConst[2]);
        if (mine) {
            // Only the player's ship starts worn: a first weapon at condition 0 costs half of the
            // maximum, at 100 nothing. The reduced value becomes both current and maximum HP, so
            // the player's bar still starts full.
            max = battle::reducedMaxHp(max, game.m_pApp->m_nWeaponHp[0]);
            game.m_nMyMaxHp = game.m_nMyHp = max;
            // Stays at the limit of int instead of wrapping when the two bonuses are very large.
            game.m_nMyDamageBonus = rules::saturatingAdd(ship->nBonusValue1, ship->nBonusValue2);
            game.m_nMyShipType = ship->nShipType;
        } else {
            game.m_nEnemyMaxHp = game.m_nEnemyHp = max;
            game.m_nEnemyShipType = ship->nShipType;
        }
    } else {
        nv::log("GameMain: the %s side has no ship in use", mine ? "player's" : "opponent's");
    }

    // 3. HP bar, name, ship, HP labels, card display, shout label.
    auto barBg = nv::Sprite::create("image/game/battling_hp_bar_bg.png");
    barBg->setPosition(kHpBar[side]);
    barBg->setFlipX(mine);
    game.addChild(barBg, 6);
    auto fill = nv::Sprite::create("image/game/vs_hp.png");
    const nv::Size bgSize = barBg->getContentSize();
    // The player's bar empties toward the middle of the screen, the opponent's likewise.
    fill->setAnchorPoint({mine ? 1.0f : 0.0f, 0.5f});
    // The fixed end lies toward the middle of the screen: with a background 200 wide that is x 195
    // for the player and 5 for the opponent.
    fill->setPosition(mine ? bgSize.width - kHpFillInset : kHpFillInset, bgSize.height / 2);
    barBg->addChild(fill);
    game.m_hpBar[side] = fill.get();

    game.addChild(label(mine ? game.m_pApp->m_strCaptainName : game.m_pApp->m_strEnemyName, 20, kNameBar[side]), 7);

    // One of six holders, chosen by the side's first card, carries the ship picture.
    const int formation = cards.empty() ? 0 : cards.at(0)->nFormation;
    // Mirrored for the opponent, so the same formation moves both ships toward the middle or away
    // from it: place 5 puts them at x 205 + 12 = 217 and 595 - 12 = 583.
    const float dx = mine ? game.cardX(formation) : -game.cardX(formation);
    auto holder = nv::Node::create();
    holder->setPosition(kShipBase[side].x + dx, kShipBase[side].y + game.cardY(formation));
    game.addChild(holder, 10);
    // Without a ship an empty sprite takes its place, so m_shipSprite is set in either case.
    auto shipSprite = ship ? nv::Sprite::create(ship->getPath_Picture()) : nv::Sprite::create();
    shipSprite->setFlipX(!mine);
    holder->addChild(shipSprite);
    game.m_shipSprite[side] = shipSprite.get();
    game.setBattleShipAni(shipSprite.get(), 1, !mine);

    auto hpLabel = label("", 16, kHpLabel[side]);
    game.addChild(hpLabel, 7);
    game.m_hpLabel[side] = hpLabel.get();
    auto percent = label("", 16, kPercentLabel[side]);
    game.addChild(percent, 7);
    game.m_hpPercentLabel[side] = percent.get();
    // Comes after the fill and both labels have been stored, because it finds them through the
    // scene.
    battleparts::refreshHp(game, side, false);

    auto display = nv::Sprite::create("image/card/card_bg.png");
    display->setScale(0.65f);
    display->setPosition(game.m_cardAnchor[side]);
    game.addChild(display, 8);
    game.m_cardDisplay[side] = display.get();
    auto weapon = nv::Sprite::create();
    weapon->setPosition(kWeaponAt[side]);
    game.addChild(weapon, 8);
    game.m_weaponSprite[side] = weapon.get();
    // The draw covers a full crew, but the side may have fewer cards: with 3 cards a draw of 4
    // keeps the blank card and shows no weapon.
    if (static_cast<std::size_t>(shown) < cards.count()) {
        const CardInfo* card = cards.at(static_cast<std::size_t>(shown)).get();
        CardInfo::setCardImg(display.get(), card);
        weapon->setTexture(card->getPath_Weapon());
    }

    auto shout = label("", 20, kShoutBar[side]);
    game.addChild(shout, 7);
    game.m_shoutLabel[side] = shout.get();
}

// ---- Touch and countdown ------------------------------------------------------------------------

bool GameMain::onTouchBegan(const nv::Touch& /*touch*/)
{
    // Only the start popup waits for a touch; during the countdown and the battle touches do nothing.
    if (m_bWaitTouch) {
        // Cleared before the countdown starts, so a second tap cannot start it again.
        m_bWaitTouch = false;
        hidePopup();
        countdownStart();
    }
    return false;
}

void GameMain::countdownStart()
{
    m_nCountdown = kCountdownStart;
    hidePopup();
    auto layer = nv::Layer::create();
    addChild(layer, kPopupLayerZ);
    // Registered as the current popup layer, so the hidePopup call at the end of the countdown
    // removes it.
    m_pPopupLayer = layer.get();

    // Left edge of the digit on the sheet: 3 starts at 385 - 348 = 37, 1 at 385 - 116 = 269.
    const float x = kCountSheetOrigin - kCountSheetStep * static_cast<float>(m_nCountdown);
    auto digit = nv::Sprite::create(kCountSheet, nv::Rect(x, 0, kCountDigitWidth, kCountDigitHeight));
    digit->setPosition(m_winSize.width / 2, m_winSize.height / 2);
    layer->addChild(digit);
    m_countdownDigit = digit.get();
    pop(digit.get());

    // The first call comes after one second, so the opening digit stays up as long as the others.
    // The key lets countDownSchedule stop it.
    schedule([this](float dt) { countDownSchedule(dt); }, 1.0f, kCountdownKey);
}

// Runs once a second. While the count is above 0 it shows the next digit; at 0 it tears the
// countdown down and starts the battle. A start value of 3 shows 3, 2 and 1 and begins on the
// third call.
void GameMain::countDownSchedule(float /*elapsed*/)
{
    --m_nCountdown;
    if (m_nCountdown > 0) {
        m_pApp->Sound_Effect_Start("sound/timer_001.m4a");
        // The count goes on even if the digit has been removed, so the battle still starts.
        if (nv::Sprite* digit = m_countdownDigit.get()) {
            const float x = kCountSheetOrigin - kCountSheetStep * static_cast<float>(m_nCountdown);
            digit->setTextureRect(nv::Rect(x, 0, kCountDigitWidth, kCountDigitHeight));
            pop(digit);
        }
        return;
    }
    // Without this the next tick would arrive with the count below 0 and create the battle a
    // second time.
    unschedule(kCountdownKey);
    if (auto digit = m_countdownDigit.lock())
        digit->removeFromParentAndCleanup(true);
    hidePopup();
    createBattle();
    // Set only after createBattle has returned, so the battle does not count as running while it
    // is being set up.
    m_bRunning = true;
}
