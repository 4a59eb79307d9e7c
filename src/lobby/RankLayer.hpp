#pragma once
// The ranking screen (menu 6): the league's name, the rewards of the first ten places, the
// player's own place, win rate and score, and the ranking list (lobby list kind 10). The ranking
// answer builds it; the ranking button only asks.

#include "lobby/LobbyScreen.hpp"
#include "platform/Label.hpp"

#include <string>

class RankLayer : public LobbyScreen {
public:
    static nv::RefPtr<RankLayer> create();
    ~RankLayer() override;

    void initBG();
    void initMyInfo(int place, float winRate, int score);

    // League names and reward bases by tier (1 to 8; anything else: no name, base 22).
    static std::string leagueName(int tier);
    static int rewardBase(int tier);
    // The reward shown for a place (1 to 10) in a tier.
    static int reward(int tier, int place);
    // Colour of the own win rate: green up to 40, yellow up to 60, red above.
    static nv::Color3B winRateColour(float rate);


    static constexpr int kLeagueLabelTag = 10;
    static constexpr int kRewardTag = 20;   // + 0 ... 9 for places 1 to 10
    static constexpr int kPlaceTag = 40;
    static constexpr int kPlaceUnitTag = 41;
    static constexpr int kNameTag = 42;
    static constexpr int kWinRateTag = 43;
    static constexpr int kScoreTag = 44;

protected:
    RankLayer();
};
