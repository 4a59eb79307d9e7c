// The ranking screen (built by answer 37) and the repair screen with its instant repair (33).

#include "LobbyViewFixture.hpp"

#include "lobby/RankLayer.hpp"
#include "lobby/RepairLayer.hpp"
#include "model/LeagueInfo.hpp"
#include "wire/Commands.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Plays the server's part against a real lobby: a button press sends a request, the test delivers
// a hand-built answer, and the checks then read the game state, the labels and the toasts. The two
// fixtures hold the opening sequence and the label readers, so a test states just its starting
// values and expected results. State on the app, such as gold and weapon conditions, is shared
// with the screen under test. Starting values a screen draws from must therefore be set before it
// is opened.
class RankScreen : public LobbyViewTest {
protected:
    struct Row {
        int rank;
        std::u16string name;
        int score;
    };

    // Answer 37's body with literal offsets: league, place, win rate (float), score, then rows of
    // 28 bytes (rank, 20 bytes of UTF-16 name, score).
    static std::vector<unsigned char> rankingBody(int league, int place, float rate, int score, const std::vector<Row>& rows)
    {
        // The vector starts as zeros, so a name shorter than ten units ends in zero units. With
        // two rows the body is 16 + 56 = 72 bytes: the second row begins at 44 and its score at
        // 68.
        std::vector<unsigned char> body(16 + 28 * rows.size());
        HVUtil::reverseIntToByte4(body.data(), league, 0);
        HVUtil::reverseIntToByte4(body.data(), place, 4);
        std::uint32_t bits;
        // Copies the float's bit pattern rather than its value, so that 55.5 goes out as a float
        // and is not cut to 55.
        std::memcpy(&bits, &rate, 4);
        HVUtil::reverseIntToByte4(body.data(), static_cast<int>(bits), 8);
        HVUtil::reverseIntToByte4(body.data(), score, 12);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::size_t at = 16 + 28 * i;
            HVUtil::reverseIntToByte4(body.data(), rows[i].rank, static_cast<int>(at));
            // Stops at ten UTF-16 units, which end at byte 23 of the row. A longer name is cut
            // here and cannot run into the score at byte 24. Units are written low byte first.
            for (std::size_t k = 0; k < rows[i].name.size() && k < 10; ++k) {
                body[at + 4 + 2 * k] = static_cast<unsigned char>(rows[i].name[k] & 0xFF);
                body[at + 5 + 2 * k] = static_cast<unsigned char>(rows[i].name[k] >> 8);
            }
            HVUtil::reverseIntToByte4(body.data(), rows[i].score, static_cast<int>(at + 24));
        }
        return body;
    }

    // The answer's parameter carries the row count, while the own place (4) and score (1234) are
    // fixed. The checks are EXPECT because an ASSERT cannot be used in a function that returns a
    // value; callers must test the returned pointer for null themselves.
    RankLayer* openRanking(MainMenu& lobby, int league, float rate, const std::vector<Row>& rows)
    {
        lobby.menuCallBack(lobby.rankingButton.get());
        EXPECT_NE(side->lastSent(CMD_LEAGUE_RANK), nullptr);
        EXPECT_TRUE(app().isNetworkDialogShown());
        side->deliverResponse(CMD_LEAGUE_RANK, static_cast<int>(rows.size()), rankingBody(league, 4, rate, 1234, rows));
        return lobby.rankLayer.get();
    }

    // Reads the ten reward labels by consecutive tags. A missing label becomes "?", so it shows up
    // in the comparison at its own position.
    std::vector<std::string> rewards(RankLayer& screen)
    {
        std::vector<std::string> shown;
        for (int i = 0; i < 10; ++i) {
            auto* label = screen.getChildByTag<nv::LabelAtlas>(RankLayer::kRewardTag + i);
            shown.push_back(label ? label->getString() : "?");
        }
        return shown;
    }
};

TEST_F(RankScreen, TheAnswerBuildsTheScreenWithTheLeagueRewardsAndRows)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_strCaptainName = "함장";
    openMainScreen(lobby);
    RankLayer* screen = openRanking(lobby, 3, 55.5f, {{1, u"첫째  ", 900}, {2, u"둘째", 700}});
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(app().isNetworkDialogShown());
    EXPECT_EQ(screen->getParent(), lobby.menuLayer.get());
    EXPECT_EQ(app().m_nLeague, 3);
    // The number in the name runs one behind the league: league 3 is shown as 2단, league 8 as 7단,
    // and league 1 has a name without a number.
    EXPECT_NE(findLabel("리그명 :  2단"), nullptr);
    // League 3 starts at 68 and loses 4 per place, so the tenth place gets 68 - 9 * 4 = 32.
    EXPECT_EQ(rewards(*screen),
              (std::vector<std::string>{"68", "64", "60", "56", "52", "48", "44", "40", "36", "32"}));
    ASSERT_EQ(app().m_pLeagueRankList->count(), 2u);
    EXPECT_EQ(app().m_pLeagueRankList->at(0)->strName, "첫째") << "trailing blanks trimmed";
    ASSERT_NE(lobby.tableView.get(), nullptr);
    EXPECT_EQ(lobby.listKind, 10);
    EXPECT_EQ(lobby.tableView->getNumberOfCells(), 2u);
    EXPECT_NE(findLabel("둘째"), nullptr);
    EXPECT_NE(findLabel("함장 (이름)"), nullptr);
    EXPECT_NE(findLabel("[ 55.5 ] %"), nullptr);
    EXPECT_NE(findLabel("1234 점"), nullptr);
}

TEST_F(RankScreen, RewardsByTier)
{
    struct Case {
        int tier;
        std::vector<int> shown;
    };
    // The expected step between places is the tier plus one: 2 for tier 1 (20 down to 2) and 9 for
    // tier 8 (293 down to 293 - 81 = 212).
    for (const Case& c : {Case{1, {20, 18, 16, 14, 12, 10, 8, 6, 4, 2}},
                          Case{8, {293, 284, 275, 266, 257, 248, 239, 230, 221, 212}}}) {
        for (int place = 1; place <= 10; ++place)
            EXPECT_EQ(RankLayer::reward(c.tier, place), c.shown[static_cast<std::size_t>(place - 1)])
                << "tier " << c.tier << " place " << place;
    }
    EXPECT_EQ(RankLayer::leagueName(1), "초보");
    EXPECT_EQ(RankLayer::leagueName(8), "7단");
    // A league above 8 has no name and gives an empty string.
    EXPECT_EQ(RankLayer::leagueName(9), "");
    EXPECT_EQ(RankLayer::rewardBase(0), 22);
}

TEST_F(RankScreen, WinRateColours)
{
    struct Case {
        float rate;
        nv::Color3B colour;
    };
    MainMenu& lobby = lobbyAfterTitle();
    openMainScreen(lobby);
    // The rates sit on both sides of each limit. 40.0 still belongs to the low band and 60.0 to
    // the middle one, so both limits are inclusive at the top; 40.1 and 60.1 are the first values
    // tried in the next band.
    for (const Case& c : {Case{40.0f, {153, 255, 102}}, Case{40.1f, {255, 255, 102}}, Case{60.0f, {255, 255, 102}},
                          Case{60.1f, {204, 41, 41}}}) {
        RankLayer* screen = openRanking(lobby, 1, c.rate, {});
        ASSERT_NE(screen, nullptr);
        auto* label = screen->getChildByTag<nv::Label>(RankLayer::kWinRateTag);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getColor(), c.colour) << "rate " << c.rate;
    }
}

TEST_F(RankScreen, AnEmptyRankingShowsTheBoardAndOwnLineWithNoRows)
{
    MainMenu& lobby = lobbyAfterTitle();
    openMainScreen(lobby);
    // With no rows the body is just the 16-byte head and the parameter is 0. The table must still
    // be created, with zero cells.
    RankLayer* screen = openRanking(lobby, 2, 10.0f, {});
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(findImage("image/ranking/bg_rank.png"), nullptr);
    EXPECT_NE(screen->getChildByTag(RankLayer::kPlaceTag), nullptr);
    ASSERT_NE(lobby.tableView.get(), nullptr);
    EXPECT_EQ(lobby.tableView->getNumberOfCells(), 0u);
}

class RepairScreen : public LobbyViewTest {
protected:
    // Clears the recorded requests after opening, so later checks see what the test itself caused.
    RepairLayer& openRepair(MainMenu& lobby)
    {
        openMainScreen(lobby);
        lobby.menuCallBack(lobby.repairButton.get());
        side->sent.clear();
        return present(lobby.repairLayer, "repair screen");
    }

    // Returns the weapon labels in order, followed by the average as the last entry.
    std::vector<std::string> damages(RepairLayer& screen)
    {
        std::vector<std::string> shown;
        for (const auto& label : screen.weaponDamageLabels)
            shown.push_back(label ? label->getString() : "?");
        shown.push_back(screen.averageDamageLabel ? screen.averageDamageLabel->getString() : "?");
        return shown;
    }
};

TEST_F(RepairScreen, LabelsShowDamageAsOneHundredMinusTheCondition)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nWeaponHp = {100, 100, 100, 100, 100, 95};
    RepairLayer& screen = openRepair(lobby);
    // The average uses integer division: 595 / 6 is 99, so a single weapon damaged by 5 already
    // shows an average of 1.
    EXPECT_EQ(damages(screen), (std::vector<std::string>{"0", "0", "0", "0", "0", "5", "1"}))
        << "100 - 595 / 6 = 1; no \"200\" left from the first build";
    EXPECT_NE(findLabel("'수리'를 하지 않으면\n 전투시, 능력이 감소됩니다."), nullptr);
    EXPECT_TRUE(soundRequested("sound/button.mp3"));
}

TEST_F(RepairScreen, TheInstantRepairNeedsGoldAndADamagedWeapon)
{
    struct Case {
        int gold;
        int lastCondition;
        const char* toast;   // null: sent
    };
    MainMenu& lobby = lobbyAfterTitle();
    openRepair(lobby);
    // Each refused case fails one condition alone: 2499 gold with a damaged weapon, then enough
    // gold with nothing damaged. The last case is the smallest that passes, exactly the price and
    // one point of damage.
    for (const Case& c : {Case{2499, 50, "골드가 부족 합니다."}, Case{2500, 100, "손상된 무기가 없습니다."},
                          Case{2500, 99, nullptr}}) {
        // Gold and conditions change while the screen is already open, so the button has to judge
        // the values at the time of the tap.
        app().m_nGold = c.gold;
        app().m_nWeaponHp = {100, 100, 100, 100, 100, c.lastCondition};
        side->sent.clear();
        advance(4.0);   // the previous toast goes
        ASSERT_TRUE(tapImage("image/repair/btn_nowrepair_off.png"));
        const auto* sent = side->lastSent(CMD_REPAIR_NOW);
        if (c.toast) {
            EXPECT_TRUE(toastShown(c.toast)) << c.gold;
            EXPECT_EQ(sent, nullptr);
        } else {
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ(sent->header.nParam, 2500);
            EXPECT_TRUE(sent->body.empty());
            EXPECT_FALSE(app().isNetworkDialogShown()) << "the instant repair shows no waiting dialog";
        }
    }
}

TEST_F(RepairScreen, TheRepairAnswerAddsClampsChargesAndRedraws)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nGold = 3000;
    app().m_nWeaponHp = {10, 50, 90, 100, 0, 60};
    RepairLayer& screen = openRepair(lobby);
    std::vector<unsigned char> body(24);
    // The amounts are added to the conditions and held within 0 to 100: 90 + 30 and 100 + 5 both
    // stop at 100, and 0 - 10 stays at 0. The answer's parameter, 2500, is the gold taken.
    const int amounts[6] = {90, 20, 30, 5, -10, 40};
    for (int i = 0; i < 6; ++i)
        HVUtil::reverseIntToByte4(body.data(), amounts[i], 4 * i);
    side->deliverResponse(CMD_REPAIR_NOW, 2500, body);
    EXPECT_EQ(app().m_nWeaponHp, (std::array<int, 6>{100, 70, 100, 100, 0, 100}));
    EXPECT_EQ(app().m_nGold, 500);
    // The conditions now sum to 470, and 470 / 6 is 78, which gives the average damage of 22.
    EXPECT_EQ(damages(screen), (std::vector<std::string>{"0", "30", "0", "0", "100", "0", "22"}));
    EXPECT_TRUE(toastShown("즉시 수리 완료!"));
    EXPECT_TRUE(soundRequested("sound/giftflag.m4a"));
}

// The open screen follows every change of the conditions, not only its own repair: a repair tick
// (81) and a status answer (80) both redraw it.
TEST_F(RepairScreen, ATickOrStatusWithTheScreenOpenRedrawsIt)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nWeaponHp = {50, 100, 100, 100, 100, 100};
    RepairLayer& screen = openRepair(lobby);
    ASSERT_EQ(damages(screen), (std::vector<std::string>{"50", "0", "0", "0", "0", "0", "9"}));

    // Six amounts follow the two leading integers, from byte 8 to the end at 32. They are changes
    // to add, unlike the status answer below, which carries the conditions themselves.
    std::vector<unsigned char> tick(32);
    HVUtil::reverseIntToByte4(tick.data(), 600, 0);   // next countdown
    HVUtil::reverseIntToByte4(tick.data(), 1, 4);     // applied
    HVUtil::reverseIntToByte4(tick.data(), 10, 8);    // first weapon +10
    side->deliverResponse(CMD_REPAIR_TICK, 0, tick);
    EXPECT_EQ(app().m_nWeaponHp[0], 60);
    EXPECT_EQ(damages(screen), (std::vector<std::string>{"40", "0", "0", "0", "0", "0", "7"}));

    // The body repeats the values already put in the app, so the check below is about the redraw:
    // 570 / 6 is 95, an average damage of 5.
    app().m_nWeaponHp = {100, 100, 100, 100, 100, 70};
    std::vector<unsigned char> status(28);
    HVUtil::reverseIntToByte4(status.data(), 300, 0);
    for (int i = 0; i < 6; ++i)
        HVUtil::reverseIntToByte4(status.data(), app().m_nWeaponHp[i], 4 + 4 * i);
    side->deliverResponse(CMD_STATUS, 0, status);
    EXPECT_EQ(damages(screen), (std::vector<std::string>{"0", "0", "0", "0", "0", "30", "5"}));
}

} // namespace
