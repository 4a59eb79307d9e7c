// The battle under way: its start, the alternating turns, the 30-second limit, the ships'
// motion and the fires that show their damage.

#include "battle/GameMain.hpp"

#include "app/GameApp.hpp"
#include "battle/BattleRules.hpp"
#include "platform/Actions.hpp"
#include "platform/Log.hpp"

#include <cstdio>

namespace {

// Fire places on a ship picture (design points from its bottom-left corner, for a ship facing
// right), for 75 %, 50 % and 30 % HP left.
constexpr nv::Vec2 kFirePlace[3] = {{70, 95}, {150, 62}, {112, 112}};
constexpr float kFireThreshold[3] = {75.0f, 50.0f, 30.0f};

} // namespace

// ---- Start and turns ----------------------------------------------------------------------------

void GameMain::createBattle()
{
    schedule([this](float dt) { gameTimer(dt); }, 1.0f, kTimerKey);
    // An even draw gives the player the first turn.
    m_bMyTurn = nextRandom() % 2 == 0;
    nv::log("GameMain: %s moves first", m_bMyTurn ? "the player" : "the opponent");
    cardAllHeal();
    turnAction();
}

void GameMain::checkTurn()
{
    m_bMyTurn = !m_bMyTurn;
}

void GameMain::playAgain()
{
    if (m_bFinished)
        return;
    checkTurn();
    cardAllHeal();
    turnAction();
}

void GameMain::attackDelayCallBack()
{
    scheduleOnce([this](float dt) { delaySchedule(dt); }, kTurnEndDelay, kDelayKey);
}

void GameMain::delaySchedule(float /*elapsed*/)
{
    unschedule(kDelayKey);
    if (checkHp() != 0 || !m_bRunning)
        gameFinish();
    else
        playAgain();
}

int GameMain::checkHp() const
{
    if (m_nEnemyHp <= 0)
        return 2;
    if (m_nMyHp <= 0)
        return 1;
    return 0;
}

// ---- Time limit ---------------------------------------------------------------------------------

void GameMain::gameTimer(float /*elapsed*/)
{
    m_fTimeLeft -= 1.0f;
    const int s = battle::truncToInt(m_fTimeLeft);
    nv::LabelAtlas* timer = m_timerLabel.get();
    if (timer) {
        char text[16];
        if (s > 9)
            std::snprintf(text, sizeof text, "%d", s);
        else if (s >= 0)
            std::snprintf(text, sizeof text, "0%d", s);
        else
            std::snprintf(text, sizeof text, "00");
        timer->setString(text);
    }

    if (s <= 0) {
        if (timer)
            timer->setString("00");
        m_bRunning = false;
        gameFinish();
        return;
    }
    if (s <= 20 && timer) {
        // The last ten seconds blink red with a warning sound, the ten before them yellow.
        const nv::Color3B tint = s <= 10 ? nv::Color3B::red() : nv::Color3B::yellow();
        if (s <= 10)
            m_pApp->Sound_Effect_Start("sound/fight_end.m4a");
        timer->stopAllActions();
        timer->runAction(nv::Sequence::create({nv::TintTo::create(0.5f, tint), nv::TintTo::create(0.5f, nv::Color3B::white())}));
    }
}

// ---- Ship motion --------------------------------------------------------------------------------

void GameMain::setBattleShipAni(nv::Sprite* ship, int kind, bool flag)
{
    if (!ship)
        return;
    ship->stopAllActions();
    if (kind == 1) {
        ship->runAction(nv::RepeatForever::create(
            nv::Sequence::create({nv::MoveBy::create(1.0f, {0, -3}), nv::MoveBy::create(1.0f, {0, 3})})));
    } else if (kind == 2) {
        const float mirror = flag ? -1.0f : 1.0f;
        const nv::Vec2 start = ship->getPosition();
        ship->runAction(nv::Sequence::create({
            nv::MoveBy::create(0.02f, {flag ? -5.0f : 0.0f, 0}),
            nv::MoveBy::create(0.02f, {-15.0f * mirror, -5}),
            nv::MoveBy::create(0.02f, {5.0f * mirror, 20}),
            nv::MoveBy::create(0.02f, {-5.0f * mirror, -5}),
            nv::MoveTo::create(0.02f, start),
        }));
    }
}

void GameMain::shipAniSchedule(float /*elapsed*/)
{
    unschedule(kShipShakeKey);
    setBattleShipAni(m_shipSprite[m_shakeSide].get(), 2, m_shakeSide == kEnemySide);
}

// ---- Fires --------------------------------------------------------------------------------------

void GameMain::fireSchedule(float /*elapsed*/)
{
    unschedule(kFireKey);
    for (Side side : {kEnemySide, kMySide}) {
        const int max = side == kMySide ? m_nMyMaxHp : m_nEnemyMaxHp;
        if (max <= 0)
            continue;
        const int hp = side == kMySide ? m_nMyHp : m_nEnemyHp;
        const float p = battle::hpRatio(hp, max) * 100.0f;
        // Only the deepest band the ship is in may add its fire, each place once: a ship that
        // fell below 30 % in one hit shows that fire alone, and gets the 50 % or 75 % one only
        // if it heals back into that band.
        for (int place = 2; place >= 0; --place) {
            if (!(p < kFireThreshold[place]))
                continue;
            const std::size_t flag = static_cast<std::size_t>(side * 3 + place);
            if (!m_bFire[flag]) {
                const nv::Sprite* ship = m_shipSprite[side].get();
                float x = kFirePlace[place].x;
                if (side == kEnemySide && ship)
                    x = ship->getContentSize().width - x;   // the opponent's ship faces left
                setFire(x, kFirePlace[place].y, side);
                m_bFire[flag] = true;
            }
            break;
        }
    }
}

void GameMain::setFire(float x, float y, int side)
{
    nv::Sprite* ship = m_shipSprite[side == kMySide ? kMySide : kEnemySide].get();
    if (!ship)
        return;
    auto fire = nv::Sprite::create("image/game/effect/fire1.png");
    fire->setPosition(x, y);
    ship->addChild(fire, 2);
    auto frames = nv::Animation::create(
        {"image/game/effect/fire1.png", "image/game/effect/fire2.png", "image/game/effect/fire3.png"}, 0.2f);
    fire->runAction(nv::RepeatForever::create(nv::Animate::create(frames)));
}
