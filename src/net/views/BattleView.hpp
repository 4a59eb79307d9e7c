#pragma once
// What the battle handlers ask of the battle scene: its line-up, then the steps of the
// settlement chain.

#include <array>
#include <string>
#include <vector>

#include "platform/Ref.hpp"

class BattleShipInfo;
class CardInfo;

// The opponent the start answer names and the player's side as it goes into battle.
struct BattleLineup {
    int myRank = 0, enemyRank = 0, enemyWins = 0, enemyLosses = 0, enemyLevel = 0;
    nv::RefArray<CardInfo>* enemyCards = nullptr;          // decoded from the answer
    nv::RefPtr<BattleShipInfo> enemyShip;                  // null when no whole record arrived
    std::vector<const CardInfo*> myCards;                  // the deployed cards of the account
    std::vector<const BattleShipInfo*> myShips;            // the ships in use
};

class BattleView {
public:
    static constexpr int kCrewPerSide = 15;
    using CrewNumbers = std::array<int, kCrewPerSide>;

    virtual ~BattleView() = default;

    // Takes the line-up (the player's records as copies) and starts the battle.
    virtual void beginBattle(const BattleLineup& lineup) = 0;
    // Adds the won crew experience to the deployed cards of the result list.
    virtual void creditCrewExp(int exp) = 0;
    virtual void battleResultPopup(int win, int gold, int minerals, int crewExp, int accountExp) = 0;
    virtual void levelupCheck() = 0;
    virtual void levelupCards(int count, const CrewNumbers& cardNos, const CrewNumbers& groups) = 0;
    virtual void returnToLobby() = 0;
    virtual void openBoxDrawOrNotice() = 0;
    virtual void accountLevelUp(int minerals, int gold, int costIncrease) = 0;
    virtual void getCardFail() = 0;
    // The reward card `cardNo` was won.
    virtual void getCardOK(int cardNo) = 0;
    // The one-button network-error popup on the scene's popup helper; its button reconnects.
    virtual void showNetworkError(const std::string& title, const std::string& text) = 0;
};
