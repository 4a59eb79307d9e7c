// The ranking screen and the rows of its list.

#include "lobby/RankLayer.hpp"

#include "app/GameApp.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
#include "model/LeagueInfo.hpp"
#include "platform/Sprite.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Builds the ranking screen and fills the rows of its list. The screen is put together once from
// the application's league tier: two panels, the league name and ten rewards computed from the
// tier tables. Then the lobby is asked for the list table, whose rows are built and refreshed by
// the two MainMenu methods defined here. The player's own line is separate and can be written
// again later, because its labels are found by tag.
constexpr std::array<const char*, 8> kLeagueNames{"초보", "1단", "2단", "3단", "4단", "5단", "6단", "7단"};
constexpr std::array<int, 8> kRewardBases{22, 44, 72, 106, 146, 192, 244, 302};
constexpr float kRewardSpacing = 23.0f;

// Own line and reward panel positions (the board is on the left, the reward panel on the right).
constexpr float kBoardX = 245;
constexpr float kRewardPanelX = 640;

using lobbyparts::numberLabel;

nv::RefPtr<nv::Label> rightAligned(const std::string& text, float size)
{
    auto label = nv::Label::create(text, "Helvetaca", size);
    label->setHorizontalAlignment(nv::TextHAlignment::Right);
    label->setAnchorPoint({1.0f, 0.5f});
    return label;
}

// Row size 430 x 25.
constexpr nv::Vec2 kRowBackgroundAt{215, 12.5f};
constexpr nv::Vec2 kRowPlaceAt{40, 12.5f};
constexpr nv::Vec2 kRowNameAt{215, 12.5f};
constexpr nv::Vec2 kRowScoreAt{400, 12.5f};
// These tags are looked up on the cell, not on the screen, so they may overlap with the layer's
// own tags. A refresh finds the row's children only through them.
constexpr int kRankRowBackgroundTag = 1, kRankRowPlaceTag = 4, kRankRowNameTag = 5, kRankRowScoreTag = 6;
constexpr std::uint8_t kRowOpacity = 60;

} // namespace

nv::RefPtr<RankLayer> RankLayer::create()
{
    nv::RefPtr<RankLayer> layer(new RankLayer());
    layer->initBG();
    if (MainMenu* lobby = layer->lobby())
        lobby->createTableRank();
    return layer;
}

RankLayer::RankLayer() = default;

RankLayer::~RankLayer() = default;

// Tiers count from 1 while the table counts from 0: tier 1 gives "초보" and tier 8 gives "7단". The
// range test comes before the cast to size_t, which would turn tier 0 into a huge index.
std::string RankLayer::leagueName(int tier)
{
    if (tier < 1 || tier > static_cast<int>(kLeagueNames.size()))
        return "";
    return kLeagueNames[static_cast<std::size_t>(tier - 1)];
}

int RankLayer::rewardBase(int tier)
{
    if (tier < 1 || tier > static_cast<int>(kRewardBases.size()))
        return kRewardBases[0];
    return kRewardBases[static_cast<std::size_t>(tier - 1)];
}

// Each place lowers the reward by tier + 1 from the tier's base. Tier 1 has base 22 and step 2, so
// place 1 shows 20 and place 10 shows 2; tier 8 has base 302 and step 9, so its rewards run from
// 293 to 212. Tier 0 takes base 22 with step 1, giving 21 to 12.
int RankLayer::reward(int tier, int place)
{
    // A tier from the server outside 1 to 8 uses the first base; the step is kept in range too.
    const long long step = static_cast<long long>(std::clamp(tier, -1000, 1000)) + 1;
    return static_cast<int>(rewardBase(tier) - step * place);
}

// Both limits belong to the lower band: 40.0 is green and 60.0 is yellow. The unrounded rate
// decides, so 40.04 is yellow although initMyInfo prints it as 40.0.
nv::Color3B RankLayer::winRateColour(float rate)
{
    if (rate <= 40.0f)
        return {153, 255, 102};
    if (rate <= 60.0f)
        return {255, 255, 102};
    return {204, 41, 41};
}

void RankLayer::initBG()
{
    const float h = screenSize.height;
    // Both panels stand above the lobby's bottom menu, as every screen's do.
    auto board = nv::Sprite::create("image/ranking/bg_rank.png");
    board->setPosition({kBoardX, h / 2 + 10});
    addChild(board, 0);
    auto panel = nv::Sprite::create("image/ranking/reward.png");
    panel->setPosition({kRewardPanelX, h / 2 + 10});
    addChild(panel, 0);

    // Without an application the tier is 0: the league name stays blank and the rewards use the
    // fallback base.
    const int tier = app ? app->m_nLeague : 0;
    auto league = nv::Label::create(std::string("리그명 :  ") + leagueName(tier), "Helvetaca", 20);
    league->setAnchorPoint({0, 0.5f});
    league->setPosition({40, h - 85});
    addChild(league, 1, kLeagueLabelTag);

    for (int place = 1; place <= 10; ++place) {
        auto label = numberLabel(std::to_string(reward(tier, place)));
        label->setAnchorPoint({1.0f, 0.5f});
        // The right edge is fixed at x 720 so that numbers of different length line up; place 10
        // stands 9 x 23 = 207 below place 1.
        label->setPosition({kRewardPanelX + 80, h - 140 - kRewardSpacing * static_cast<float>(place - 1)});
        addChild(label, 1, kRewardTag + place - 1);
    }
}

void RankLayer::initMyInfo(int place, float winRate, int score)
{
    const float y = screenSize.height - 115;
    // The old labels go first, so a second call replaces the line instead of drawing over it.
    for (int tag : {kPlaceTag, kPlaceUnitTag, kNameTag, kWinRateTag, kScoreTag})
        removeChildByTag(tag, true);

    auto placeLabel = numberLabel(std::to_string(place));
    placeLabel->setAnchorPoint({1.0f, 0.5f});
    placeLabel->setPosition({90, y});
    addChild(placeLabel, 1, kPlaceTag);
    auto unit = nv::Label::create("위", "Helvetaca", 18);
    unit->setAnchorPoint({0, 0.5f});
    unit->setPosition({94, y});
    addChild(unit, 1, kPlaceUnitTag);

    auto name = rightAligned((app ? app->m_strCaptainName : std::string()) + " (이름)", 16);
    name->setPosition({250, y});
    addChild(name, 1, kNameTag);

    char rate[48];
    std::snprintf(rate, sizeof rate, "%s%.1f%s", "[ ", static_cast<double>(winRate), " ] %");
    auto rateLabel = rightAligned(rate, 16);
    rateLabel->setColor(winRateColour(winRate));
    rateLabel->setPosition({360, y});
    addChild(rateLabel, 1, kWinRateTag);

    auto scoreLabel = rightAligned(std::to_string(score) + " 점", 16);
    scoreLabel->setPosition({450, y});
    addChild(scoreLabel, 1, kScoreTag);
}

// ---- Rows of list kind 10 -----------------------------------------------------------------------

void MainMenu::initRankListTableView(nv::TableViewCell* cell, LeagueInfo* row)
{
    if (!cell || !row)
        return;
    for (int tag : {kRankRowBackgroundTag, kRankRowPlaceTag, kRankRowNameTag, kRankRowScoreTag})
        cell->removeChildByTag(tag);
    auto background = nv::Sprite::create("image/ranking/rank_bg.png");
    background->setPosition(kRowBackgroundAt);
    background->setOpacity(kRowOpacity);
    cell->addChild(background, 2, kRankRowBackgroundTag);
    auto place = numberLabel(std::to_string(row->nRank));
    place->setAnchorPoint({0.5f, 0.5f});
    place->setPosition(kRowPlaceAt);
    cell->addChild(place, 3, kRankRowPlaceTag);
    auto name = nv::Label::create(row->strName, "Helvetica", 16);
    name->setPosition(kRowNameAt);
    cell->addChild(name, 3, kRankRowNameTag);
    auto score = numberLabel(std::to_string(row->nScore));
    score->setAnchorPoint({1.0f, 0.5f});
    score->setPosition(kRowScoreAt);
    cell->addChild(score, 3, kRankRowScoreTag);
}

// Changes the existing children in place, and falls back to a full rebuild when one of the four is
// missing, as on a cell that has not been filled yet.
void MainMenu::reLoadRankListTableView(nv::TableViewCell* cell, LeagueInfo* row)
{
    if (!cell || !row)
        return;
    auto* background = cell->getChildByTag<nv::Sprite>(kRankRowBackgroundTag);
    auto* place = cell->getChildByTag<nv::LabelAtlas>(kRankRowPlaceTag);
    auto* name = cell->getChildByTag<nv::Label>(kRankRowNameTag);
    auto* score = cell->getChildByTag<nv::LabelAtlas>(kRankRowScoreTag);
    if (!background || !place || !name || !score) {
        initRankListTableView(cell, row);
        return;
    }
    background->setTexture("image/ranking/rank_bg.png");
    background->setOpacity(kRowOpacity);
    place->setString(std::to_string(row->nRank));
    name->setString(row->strName);
    score->setString(std::to_string(row->nScore));
}
