// One turn: which crew fires, whether the shot is blocked, the damage it does, the heal of both
// ships before every turn, and how the shot looks and sounds.

#include "battle/GameMain.hpp"
#include "battle/BattleParts.hpp"

#include "app/GameApp.hpp"
#include "battle/BattleRules.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/GameRules.hpp"
#include "platform/Actions.hpp"
#include "platform/Log.hpp"

#include <cstdio>
#include <vector>

namespace {

// How each gun type's shot is shown.
struct ShotLook {
    const char* launchSound;
    const char* effectFamily;     // frames effectFamily + 1 ... + frames + ".png"
    int frames;
    // Also the number of m_impactSprites entries an unblocked shot uses, so it must not exceed the
    // five that array holds.
    int impacts;
    const char* impactFamily;     // frames impactFamily + 1 ... 3 + ".png"
    float shakeAfter;
    // Seconds from launch to just before the first impact; attackCard adds 0.1 for each impact,
    // the first included.
    float impactStart;
    float effectRise;             // where the effect shows beside the attacking ship
};
// Indexed by gun type minus one, so the rows must stay in gun type order 1 to 5.
constexpr ShotLook kShotLook[5] = {
    {"sound/missile_u.mp3", "image/game/effect/sm", 11, 5, "image/game/effect/lze", 0.7f, 0.5f, 45},
    {"sound/missile_u.mp3", "image/game/effect/btm", 9, 5, "image/game/effect/lze", 0.6f, 0.5f, -35},
    {"sound/missile_f.mp3", "image/game/effect/rb", 8, 1, "image/game/effect/lze1_", 0.6f, 0.35f, 15},
    {"sound/missile_l.mp3", "image/game/effect/m", 7, 1, "image/game/effect/lze", 0.6f, 0.35f, -15},
    {"sound/missile_f.mp3", "image/game/effect/lz", 7, 2, "image/game/effect/lze", 0.5f, 0.35f, 0},
};
// Replaces only the picture family of gun type 5. The frame count still comes from that gun's row,
// so this family needs pictures 1 to 7.
constexpr const char* kBeamFamily = "image/game/effect/blz";   // front gun of ship type 11
constexpr int kBeamShipType = 11;
constexpr int kImpactFrames = 3;
constexpr float kImpactSpacing = 20.0f;

nv::RefPtr<nv::Animation> frames(const std::string& family, int count)
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
        names.push_back(family + std::to_string(i) + ".png");
    return nv::Animation::create(std::move(names), GameMain::kFrameTime);
}

std::string hpText(int hp, int max)
{
    // Two ints of up to 11 characters, the slash and the terminator need 24 bytes, so nothing is
    // cut off.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", hp, max);
    return text;
}

} // namespace

// ---- Crew choice --------------------------------------------------------------------------------

void GameMain::turnAction()
{
    if (m_bFinished)
        return;
    const Side side = actingSide();
    const nv::RefArray<CardInfo>& cards = side == kMySide ? *m_pMyCards : *m_pEnemyCards;

    // The pending record already carries the heals cardAllHeal stored for this turn; starting from
    // a fresh one would lose them.
    TurnRecord record = m_pendingTurn;
    record.side = side;
    // A draw of 7 gives 7 % 5 + 1 = 3. Here and below, the order and number of draws decide the
    // battle a seed produces, so adding, dropping or moving one changes every later result.
    record.gun = nextRandom() % 5 + 1;

    std::vector<CardInfo*> candidates;
    for (const auto& card : cards)
        if (card && rules::gunType(card->nCannon) == record.gun)
            candidates.push_back(card.get());

    if (candidates.empty()) {
        // Nobody serves that gun on this side: the turn passes to the other side after the
        // usual pause instead of leaving the battle to the timer.
        nv::log("GameMain: no %s crew on gun type %d; the turn passes", side == kMySide ? "player" : "opponent",
                record.gun);
        // The passed turn is recorded too, with its heals and fired still false. The pending
        // record is then emptied so that nothing carries over into the next turn.
        m_turns.push_back(record);
        m_pendingTurn = TurnRecord{};
        attackDelayCallBack();
        return;
    }

    // The empty case has returned above, so the modulo never divides by zero. With three
    // candidates, a draw of 10 picks index 1.
    CardInfo* card = candidates[static_cast<std::size_t>(nextRandom()) % candidates.size()];
    record.cardNo = card->nCardNo;
    record.fired = true;
    // Must be stored before attackChance, because setDamage, reached through attackCard, completes
    // m_pendingTurn and appends it to m_turns.
    m_pendingTurn = record;

    if (nv::Sprite* display = m_cardDisplay[side].get())
        CardInfo::setCardImg(display, card);
    attackChance(card, side == kMySide ? *m_pEnemyShips : *m_pMyShips);
}

// ---- Block chance -------------------------------------------------------------------------------

void GameMain::attackChance(CardInfo* card, const nv::RefArray<BattleShipInfo>& defending)
{
    // A roll from 1 to 100, settled before anything is shown, so that picture, sound and damage
    // all follow the same blocked flag.
    const int d = nextRandom() % 100 + 1;
    // The buff kind for the block is looked up against the defending crew, whereas setDamage looks
    // it up against the attacker's own crew.
    const nv::RefArray<CardInfo>& defenders = actingSide() == kMySide ? *m_pEnemyCards : *m_pMyCards;
    const int kind = m_pApp->checkBuffPoint(card, defenders);
    const float rate = battle::evadeRate(m_pApp->m_fBattleConst[3], kind);
    const float chance = battle::blockChance(BattleShipInfo::firstInUse(defending).get(), rate);
    attackCard(card, battle::isBlocked(d, chance));
}

// ---- Shot presentation --------------------------------------------------------------------------

void GameMain::attackCard(CardInfo* card, bool blocked)
{
    const Side attacker = actingSide();
    const Side defender = attacker == kMySide ? kEnemySide : kMySide;
    // turnAction picked this card because its gun type equals a draw from 1 to 5, which keeps the
    // table index below within 0 to 4. Any other caller must ensure the same.
    const int gun = rules::gunType(card->nCannon);
    m_nAttackGun = gun;
    const ShotLook& look = kShotLook[gun - 1];

    // 1. The hit ship shakes a moment after the launch.
    m_shakeSide = defender;
    // The callback receives only a time, so the side to shake is left in m_shakeSide beforehand.
    scheduleOnce([this](float dt) { shipAniSchedule(dt); }, look.shakeAfter, kShipShakeKey);
    m_pApp->Sound_Effect_Start(look.launchSound);

    // 2. Impacts on the defending ship, or shields when the shot is blocked.
    const nv::Sprite* target = m_shipSprite[defender].get();
    // Without a ship sprite, fixed positions stand in: the player's ship on the left, the
    // opponent's on the right.
    nv::Vec2 hit = target ? target->getWorldPosition() : nv::Vec2{defender == kMySide ? 205.0f : 595.0f, 235.0f};
    // Sign of the sideways spread for gun types 1 and 2: successive impacts move right on the
    // opponent's ship and left on the player's. Five impacts lie 0, 20, 40, 60 and 80 from the hit
    // point.
    const float away = defender == kEnemySide ? 1.0f : -1.0f;
    for (int i = 0; i < look.impacts; ++i) {
        // For gun type 1 the impacts start 0.6, 0.7, 0.8, 0.9 and 1.0 seconds after the launch.
        const float delay = look.impactStart + 0.1f * static_cast<float>(i + 1);
        nv::Vec2 at = hit;
        if (gun <= 2)
            at.x += away * kImpactSpacing * static_cast<float>(i);
        if (blocked) {
            // A shield is created for this shot alone and removed by the last step of its
            // sequence, while the impact sprites below are kept and reused.
            auto shield = nv::Sprite::create("image/game/effect/sd1.png");
            shield->setPosition(at);
            shield->setVisible(false);
            addChild(shield, 30);
            shield->runAction(nv::Sequence::create({nv::DelayTime::create(delay), nv::Show::create(),
                                                    nv::Animate::create(frames("image/game/effect/sd", kImpactFrames)),
                                                    nv::CallFuncN::create([this](nv::Node* n) { removeColImg(n); })}));
        } else if (nv::Sprite* impact = m_impactSprites[static_cast<std::size_t>(i)].get()) {
            // The sprite is shared by successive shots; a sequence left over from an earlier one
            // could show or hide it at the wrong moment.
            impact->stopAllActions();
            impact->setVisible(false);
            impact->setPosition(at);
            impact->runAction(nv::Sequence::create({nv::DelayTime::create(delay), nv::Show::create(),
                                                    nv::Animate::create(frames(look.impactFamily, kImpactFrames)),
                                                    nv::Hide::create()}));
        }
    }

    // 3. The weapon effect beside the attacking ship; its end ends the turn.
    const int shipType = attacker == kMySide ? m_nMyShipType : m_nEnemyShipType;
    const std::string family = gun == 5 && shipType == kBeamShipType ? kBeamFamily : look.effectFamily;
    if (nv::Sprite* effect = m_effectSprites[static_cast<std::size_t>(gun - 1)].get()) {
        const nv::Sprite* ship = m_shipSprite[attacker].get();
        const nv::Vec2 from = ship ? ship->getWorldPosition() : nv::Vec2{attacker == kMySide ? 205.0f : 595.0f, 235.0f};
        effect->stopAllActions();
        // Sets the first frame before the sprite is shown, so that the last picture of an earlier
        // shot does not appear.
        effect->setTexture(family + "1.png");
        effect->setFlipX(attacker == kMySide);
        effect->setPosition(from.x + (attacker == kMySide ? 190.0f : -190.0f), from.y + look.effectRise);
        // The final step hands control to attackDelayCallBack, so stopping this sequence early
        // would leave the turn without its end. For gun type 1 it comes after about 1.32 seconds.
        effect->runAction(nv::Sequence::create({nv::Show::create(), nv::Animate::create(frames(family, look.frames)),
                                                nv::Hide::create(),
                                                nv::CallFunc::create([this] { attackDelayCallBack(); })}));
    } else {
        // With no effect sprite there is no sequence to end the turn, so the callback is called
        // directly.
        attackDelayCallBack();
    }

    // 4 to 7: the shout, the sound of the hit, the damage, the weapon picture.
    if (nv::Label* shout = m_shoutLabel[attacker].get())
        shout->setString(getLineText(card));
    // Keep this ahead of setDamage: an unblocked shot of gun types 3 to 5 takes a draw here, and
    // the accuracy roll takes the next one.
    shotSound(gun, blocked);
    setDamage(card, blocked);
    changeWeaPonImg(card);
}

void GameMain::shotSound(int gunType, bool blocked)
{
    if (blocked) {
        m_pApp->Sound_Effect_Start("sound/shield.mp3");
        return;
    }
    if (gunType == 1 || gunType == 2) {
        // Runs every 0.1 seconds until upMissileSchedule unschedules itself, so this path takes no
        // random draw.
        schedule([this](float dt) { upMissileSchedule(dt); }, 0.1f, kMissileKey);
        return;
    }
    m_pApp->Sound_Effect_Start(nextRandom() % 2 == 0 ? "sound/shot1.mp3" : "sound/shot2.mp3");
}

void GameMain::upMissileSchedule(float /*elapsed*/)
{
    // Counting down from 6, the first five calls play a sound and the sixth stops the schedule.
    --m_nMissileSounds;
    if (m_nMissileSounds > 0) {
        m_pApp->Sound_Effect_Start("sound/missile_u.mp3");
        return;
    }
    unschedule(kMissileKey);
    // Restores the count for the next salvo; left at 0, the next one would stop on its first call
    // without a sound.
    m_nMissileSounds = kMissileSoundsAtRest;
}

std::string GameMain::getLineText(const CardInfo* card)
{
    const int32_t r = nextRandom();
    // A null card falls back to gender 0; the draw above has been taken either way.
    return GameContent::shared().shouts.line(card ? card->nGender : 0, r);
}

void GameMain::changeWeaPonImg(const CardInfo* card)
{
    if (nv::Sprite* weapon = m_weaponSprite[actingSide()].get(); weapon && card)
        weapon->setTexture(card->getPath_Weapon());
}

void GameMain::removeColImg(nv::Node* node)
{
    if (node)
        node->removeFromParentAndCleanup(true);
}

// ---- Damage -------------------------------------------------------------------------------------

void GameMain::setDamage(CardInfo* card, bool blocked)
{
    const Side attacker = actingSide();
    const Side defender = attacker == kMySide ? kEnemySide : kMySide;
    // A reference, so the assignment below changes the defending side's member itself.
    int& hp = defender == kMySide ? m_nMyHp : m_nEnemyHp;

    // A blocked shot leaves the HP alone and skips the accuracy draw, so blocked and unblocked
    // shots use up different numbers of draws.
    if (!blocked) {
        const nv::RefArray<CardInfo>& side = attacker == kMySide ? *m_pMyCards : *m_pEnemyCards;
        const int kind = m_pApp->checkBuffPoint(card, side);
        const battle::StatSums sums =
            battle::statSums(*card, kind, m_pApp->m_fBattleConst[0], m_pApp->m_fBattleConst[1]);
        const int p = battle::accuracy(nextRandom() % 100 + 1, sums.aim);
        const int bonus = attacker == kMySide ? m_nMyDamageBonus : m_nEnemyDamageBonus;
        // The player's own weapon conditions count for both sides' shots.
        const int gun = rules::gunType(card->nCannon);
        // Indexed by the gun type itself, not by type minus one as kShotLook is, so the array must
        // reach index 5.
        const int condition = m_pApp->m_nWeaponHp[static_cast<std::size_t>(gun)];
        const float damage = battle::shotDamage(sums.gunnery, p, bonus, condition);
        hp = battle::hpAfterShot(hp, damage);
        // Only the record is truncated; hpAfterShot above received the full fractional damage.
        m_pendingTurn.damage = battle::truncToInt(damage);
    }
    m_pendingTurn.blocked = blocked;
    m_pendingTurn.defenderHp = hp;
    // Each fired turn is appended here, hit or blocked, after the HP is final; turnAction appends
    // only the turns that pass without a shot.
    m_turns.push_back(m_pendingTurn);
    m_pendingTurn = TurnRecord{};

    battleparts::refreshHp(*this, defender, true);
    // After a hit the fire check waits 0.3 seconds; after a block it has no added delay.
    scheduleOnce([this](float dt) { fireSchedule(dt); }, blocked ? 0.0f : 0.3f, kFireKey);
}

// Redraws one side's HP text, bar and percentage from the current members, so the HP must be
// updated before the call. The bar's horizontal scale is the HP ratio, and an animated change
// takes 0.5 seconds divided by m_nSpeed, 0.25 at speed 2, so the speed must not be 0.
void battleparts::refreshHp(GameMain& game, GameMain::Side side, bool animateBar)
{
    const int hp = side == GameMain::kMySide ? game.m_nMyHp : game.m_nEnemyHp;
    const int max = side == GameMain::kMySide ? game.m_nMyMaxHp : game.m_nEnemyMaxHp;
    const float ratio = battle::hpRatio(hp, max);
    if (nv::Label* l = game.m_hpLabel[side].get())
        l->setString(hpText(hp, max));
    if (nv::Sprite* bar = game.m_hpBar[side].get()) {
        // An earlier scaling still under way would otherwise go on changing the bar against the
        // new value.
        bar->stopAllActions();
        if (animateBar)
            bar->runAction(nv::ScaleTo::create(0.5f / static_cast<float>(game.m_nSpeed), ratio, 1.0f));
        else
            bar->setScale(ratio, 1.0f);
    }
    if (nv::Label* l = game.m_hpPercentLabel[side].get()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(ratio * 100.0f));
        l->setString(text);
    }
}

// ---- Healing ------------------------------------------------------------------------------------

void GameMain::cardAllHeal()
{
    // Two draws, the player's first and then the opponent's; each amount depends on its own side's
    // level.
    const int h1 = battle::healAmount(nextRandom(), m_pApp->m_nLevel);
    const int h2 = battle::healAmount(nextRandom(), m_nEnemyLevel);
    m_nMyHp = battle::healedHp(m_nMyHp, h1, m_nMyMaxHp);
    m_nEnemyHp = battle::healedHp(m_nEnemyHp, h2, m_nEnemyMaxHp);
    // Held in the pending record until turnAction copies it, so the healing has to run before
    // turnAction for the same turn.
    m_pendingTurn.healMine = h1;
    m_pendingTurn.healEnemy = h2;

    battleparts::showHeal(*this, kMySide, h1);
    battleparts::showHeal(*this, kEnemySide, h2);
    // Only the HP text is renewed here; the bar and the percentage are left to refreshHp.
    if (nv::Label* l = m_hpLabel[kMySide].get())
        l->setString(hpText(m_nMyHp, m_nMyMaxHp));
    if (nv::Label* l = m_hpLabel[kEnemySide].get())
        l->setString(hpText(m_nEnemyHp, m_nEnemyMaxHp));
}

void battleparts::showHeal(GameMain& game, GameMain::Side side, int amount)
{
    const nv::Sprite* ship = game.m_shipSprite[side].get();
    const nv::Vec2 at = ship ? ship->getWorldPosition() : nv::Vec2{side == GameMain::kMySide ? 205.0f : 595.0f, 235.0f};
    auto plus = nv::Sprite::create("image/game/plus.png");
    plus->setScale(0.8f);
    plus->setPosition(at.x - 20, at.y + 70);
    game.addChild(plus, 35);
    auto number = nv::LabelAtlas::create(std::to_string(amount), "image/number.png", 15, 20, '.');
    number->setScale(1.5f);
    // Anchored at its left edge, the number grows to the right, away from the plus sign, however
    // many digits it has.
    number->setAnchorPoint({0, 0.5f});
    number->setPosition(at.x - 8, at.y + 70);
    game.addChild(number, 35);
    // Both nodes rise 15 units in half a second and then remove themselves, so the heals of
    // successive turns do not pile up in the scene.
    for (nv::Node* node : {static_cast<nv::Node*>(plus.get()), static_cast<nv::Node*>(number.get())})
        node->runAction(nv::Sequence::create({nv::MoveBy::create(0.5f, {0, 15}), nv::RemoveSelf::create()}));
}
