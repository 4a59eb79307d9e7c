#pragma once
// The battle scene: one ship against another, each manned by its side's crew cards. The whole
// battle runs on the client from the opponent's crew and ship that the battle-start response
// brought and the player's own deployed cards; the outcome goes to the server, which decides the
// rewards, and the post-battle chain (result, crew experience, level-ups, account level-up,
// reward box, won card) runs inside this scene until the player returns to the lobby.
//
// Flow: the battle-start handler creates the scene (scene()), fills the lists, pushes it over the
// lobby and calls initGameUi(), startBattle(), initializeBattle(). A touch on the start popup
// starts the three-second countdown; then the sides alternate one shot each under a 30-second
// limit, both ships healed before every turn. gameFinish() reports the outcome (command 14).
//
// The scene registers itself as GameApp::m_pGameMain while it initialises and clears that link
// when it goes (returnToLobby, or its destructor at the latest).
//
// Every random draw comes from the scene's own 48-bit generator, seeded once at creation (the
// processor clock, or the battle seed override for replays); the seed is logged.
//
// Methods are spread over files by concern:
//   GameMain.cpp               creation, screen, start popup, both sides, touch and countdown
//   GameMainTurns.cpp          battle start, turn loop, time limit, ship motion, fires
//   GameMainAttack.cpp         crew choice, block, damage, healing, shot presentation, shouts
//   GameMainFinish.cpp         gameFinish, result popup, crew experience and level-ups,
//                              account level-up, the post-battle buttons
//   GameMainReward.cpp         box draw, won card, quarters notices
//   GameMainLobbyReturn.cpp    the way back to the lobby
//   GameMainNetworkError.cpp   the network-error popup while a battle exists
// The work several steps share (a side's display, the post-battle popups, leaving the scene) is
// in battleparts (BattleParts.hpp).

#include "battle/Rand48.hpp"
#include "platform/Label.hpp"
#include "platform/Layer.hpp"
#include "platform/Menu.hpp"
#include "platform/Scene.hpp"
#include "platform/Sprite.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameApp;
class GenericP;
class CardInfo;
class BattleShipInfo;

class GameMain : public nv::Layer {
public:
    // Sides of the battle, also the index of per-side arrays.
    enum Side : int { kMySide = 0, kEnemySide = 1 };
    // Tags of the post-battle buttons (gameCloseCallBack).
    enum CloseTag : int { kCloseResult = 0, kCloseLevelUp = 1, kCloseCardWon = 2, kCloseToLobby = 3 };

    static constexpr int kCrewPerSide = 15;
    static constexpr int kPopupLayerZ = 10000;
    static constexpr float kTimeLimit = 30.0f;
    static constexpr int kCountdownStart = 3;
    static constexpr int kMissileSoundsAtRest = 6;
    static constexpr float kTurnEndDelay = 0.4f;
    static constexpr float kFrameTime = 0.12f;      // every shot and impact frame
    // Box pictures of the draw carry the item's tag + this.
    static constexpr int kBoxPictureTagBase = 101;

    // One turn as it happened, for replays and for the log.
    struct TurnRecord {
        Side side = kMySide;
        int gun = 0;            // gun type drawn, 1 to 5
        int cardNo = 0;         // the crew that fired; 0 when no crew of that gun type served
        bool fired = false;
        bool blocked = false;
        int damage = 0;         // truncated damage of a hit
        int defenderHp = 0;     // the defending ship's HP after the shot
        int healMine = 0, healEnemy = 0;   // the heals that came before this turn
    };

    // A scene holding one new, initialised GameMain.
    static nv::RefPtr<nv::Scene> scene();
    // The GameMain inside a scene made by scene(), or null.
    static GameMain* fromScene(nv::Scene* scene);

    ~GameMain() override;

    bool init();

    // ---- Set-up (the battle-start handler calls these in this order) --------------------------
    void initGameUi();
    void startBattle();
    void initializeBattle();
    void initMyBoss();
    void initYouBoss();

    // ---- Start, turn loop, time limit ---------------------------------------------------------
    bool onTouchBegan(const nv::Touch& touch) override;
    void countdownStart();
    void countDownSchedule(float elapsed);
    void createBattle();
    void gameTimer(float elapsed);
    void turnAction();
    void checkTurn();
    void playAgain();
    void delaySchedule(float elapsed);
    void attackDelayCallBack();
    // 2: the opponent's ship is destroyed; 1: the player's; 0: neither.
    int checkHp() const;
    void hidePopup();
    // kind 1: bob forever; kind 2: one shake (flag mirrors it); anything else: nothing.
    void setBattleShipAni(nv::Sprite* ship, int kind, bool flag);
    void shipAniSchedule(float elapsed);
    void fireSchedule(float elapsed);
    // A looping fire at (x, y) on the ship of `side`.
    void setFire(float x, float y, int side);
    void setStar(float halfPeriod, float x, float y);
    // Holder position of a formation number: column (formation - 1) / 2, row (formation - 1) mod 2.
    float cardX(int formation) const;
    float cardY(int formation) const;

    // ---- One attack ---------------------------------------------------------------------------
    void attackChance(CardInfo* card, const nv::RefArray<BattleShipInfo>& defending);
    void attackCard(CardInfo* card, bool blocked);
    void setDamage(CardInfo* card, bool blocked);
    void cardAllHeal();
    void shotSound(int gunType, bool blocked);
    void upMissileSchedule(float elapsed);
    std::string getLineText(const CardInfo* card);
    void changeWeaPonImg(const CardInfo* card);
    void removeColImg(nv::Node* node);

    // ---- End of the battle and the post-battle chain ------------------------------------------
    void gameFinish();
    // The two trailing values (crew and account experience) are taken and not shown.
    void battleResultPopup(int result, int gold, int minerals, int crewExp, int accountExp);
    void expCheck();
    void levelupCheck();
    void levelupCards(int count, const std::array<int, kCrewPerSide>& cardNos,
                      const std::array<int, kCrewPerSide>& groups);
    void accountLevelUp(int minerals, int gold, int costIncrease);
    void cardGetScreen();
    void cardFlipCallBack(nv::MenuItem* sender);
    void getCardOK();
    void getCardFail();
    void resultCardPopup();
    void crewMaxPopup();
    void crewFullPopup();
    void gameCloseCallBack(nv::MenuItem* sender);
    // The box draw when the card list has room, else the full-quarters notice.
    void openBoxDrawOrNotice();
    // Back to the lobby: main music, the scene popped and removed, m_pGameMain cleared,
    // command 80, the lobby refreshed.
    void returnToLobby();
    // The retry button of the network-error popup: closes it, leaves the battle for the lobby
    // and reconnects; the login that follows reloads the lobby chain up to the main screen.
    void networkErrorCallBack(nv::MenuItem* sender);
    // The back key answers a shown popup as its button would (the network-error popup's retry);
    // without a popup the battle takes no notice of it.
    void keyBackClicked() override;

    // ---- Random numbers -----------------------------------------------------------------------
    // The next draw of the battle generator (a non-negative 31-bit number).
    int32_t nextRandom() { return m_random.next(); }
    Rand48& random() { return m_random; }
    uint32_t getSeed() const { return m_seed; }
    const std::vector<TurnRecord>& turns() const { return m_turns; }

    // ==== State ==================================================================================
    nv::RefPtr<nv::RefArray<CardInfo>> m_pMyCards;
    nv::RefPtr<nv::RefArray<CardInfo>> m_pEnemyCards;
    nv::RefPtr<nv::RefArray<CardInfo>> m_pMyCardsResult;
    nv::RefPtr<nv::RefArray<BattleShipInfo>> m_pMyShips;
    nv::RefPtr<nv::RefArray<BattleShipInfo>> m_pEnemyShips;
    nv::RefPtr<nv::RefArray<CardInfo>> m_pLevelUpCards;
    GameApp* m_pApp = nullptr;
    std::unique_ptr<GenericP> m_pPopup;
    nv::WeakRef<nv::Layer> m_pPopupLayer;

    int m_nMyDamageBonus = 1, m_nEnemyDamageBonus = 1;
    int m_nMyShipType = 0, m_nEnemyShipType = 0;
    int m_nMyMaxHp = 0, m_nMyHp = 0, m_nEnemyMaxHp = 0, m_nEnemyHp = 0;
    bool m_bMyTurn = false;
    bool m_bWaitTouch = false;
    bool m_bRunning = false;
    bool m_bFinished = false;
    float m_fTimeLeft = kTimeLimit;
    int m_nCountdown = kCountdownStart;
    int m_nAttackGun = 0;
    int m_nMissileSounds = kMissileSoundsAtRest;
    // Fire shown (or passed) on the player's ship at 75, 50, 30 %, then the opponent's.
    std::array<bool, 6> m_bFire{};
    int m_nSpeed = 1;
    int m_nEnemyLevel = 0;
    int m_nMyRank = 0, m_nEnemyRank = 0;
    int m_nEnemyWins = 0, m_nEnemyLosses = 0;
    int m_nChosenBox = -1, m_nChosenBoxTag = 0, m_nWonCardNo = 0;

    // ---- Nodes of the scene (weak: they read null once removed) -------------------------------
    std::array<nv::WeakRef<nv::Sprite>, 2> m_shipSprite;
    std::array<nv::WeakRef<nv::Sprite>, 2> m_hpBar;
    std::array<nv::WeakRef<nv::Label>, 2> m_hpLabel;
    std::array<nv::WeakRef<nv::Label>, 2> m_hpPercentLabel;
    std::array<nv::WeakRef<nv::Sprite>, 2> m_cardDisplay;
    std::array<nv::WeakRef<nv::Sprite>, 2> m_weaponSprite;
    std::array<nv::WeakRef<nv::Label>, 2> m_shoutLabel;
    std::array<nv::Vec2, 2> m_cardAnchor{};
    nv::WeakRef<nv::LabelAtlas> m_timerLabel;
    nv::WeakRef<nv::MenuItemImage> m_skipButton;
    std::array<nv::WeakRef<nv::Sprite>, 5> m_impactSprites;
    std::array<nv::WeakRef<nv::Sprite>, 5> m_effectSprites;
    nv::WeakRef<nv::Sprite> m_countdownDigit;
    nv::WeakRef<nv::LabelAtlas> m_levelUpCountLabel;
    nv::WeakRef<nv::Label> m_noLevelUpLabel;
    std::array<nv::WeakRef<nv::MenuItem>, 3> m_boxItems;

    nv::Size m_winSize;

    // Names of the scheduled callbacks.
    static constexpr const char* kTimerKey = "gameTimer";
    static constexpr const char* kCountdownKey = "countDownSchedule";
    static constexpr const char* kDelayKey = "delaySchedule";
    static constexpr const char* kShipShakeKey = "shipAniSchedule";
    static constexpr const char* kFireKey = "fireSchedule";
    static constexpr const char* kMissileKey = "upMissileSchedule";

protected:
    GameMain() = default;

private:
    // The side whose turn it is, and the other one.
    Side actingSide() const { return m_bMyTurn ? kMySide : kEnemySide; }

    Rand48 m_random;
    uint32_t m_seed = 0;
    Side m_shakeSide = kEnemySide;
    std::vector<TurnRecord> m_turns;
    TurnRecord m_pendingTurn;
};
