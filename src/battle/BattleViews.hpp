#pragma once
// The battle scene's side of the battle view (net/views/BattleView.hpp), and the factory that
// builds the scene for the session.

#include "net/views/BattleView.hpp"

class GameApp;
class GameMain;

class GameMainBattleView final : public BattleView {
public:
    explicit GameMainBattleView(GameApp& app) : m_app(app) {}

    // Creates the battle scene and pushes it over the lobby; false when it could not be made.
    bool open();

    void beginBattle(const BattleLineup& lineup) override;
    void creditCrewExp(int exp) override;
    void battleResultPopup(int win, int gold, int minerals, int crewExp, int accountExp) override;
    void levelupCheck() override;
    void levelupCards(int count, const CrewNumbers& cardNos, const CrewNumbers& groups) override;
    void returnToLobby() override;
    void openBoxDrawOrNotice() override;
    void accountLevelUp(int minerals, int gold, int costIncrease) override;
    void getCardFail() override;
    void getCardOK(int cardNo) override;
    void showNetworkError(const std::string& title, const std::string& text) override;

private:
    GameMain* scene() const;
    GameApp& m_app;
};
