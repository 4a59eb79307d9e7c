// The fleet screens against the reference server: what the client offers, the server accepts.

#include "PairFixture.hpp"

#include "fleet/BattleShipLayer.hpp"

#include <algorithm>
#include <vector>

namespace {

// Plays ship evolution through the client's screens while the server in the same process judges
// each request. Ships and money are set before the login. After that, taps send requests, which
// the server handles at once, and answer() brings its replies back to the client.
class FleetPair : public PairTest {
protected:
    BattleShipLayer& openShips(MainMenu& lobby)
    {
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // reference cannot do.
        EXPECT_TRUE(tapNode(lobby.battleShipButton.get()));
        frame();
        return present(lobby.battleShipLayer, "battleship screen");
    }
};

// Every ship the evolution offers as material is one the server lets the evolution consume: never
// the ship in use.
TEST_F(FleetPair, EveryOfferedEvolutionMaterialIsAccepted)
{
    const int64_t inUse = addShip(3, 1, 20);
    const int64_t target = addShip(3, 0, 20);
    addShip(3, 0, 20);
    server->setMoney(accountId, 0, 1000);
    const std::size_t shipsBefore = server->ships(accountId).size();
    MainMenu& lobby = signedIn();
    ASSERT_EQ(app().m_nMineral, 1000);
    BattleShipLayer& screen = openShips(lobby);
    ASSERT_TRUE(tapImage("image/battleship/btn_bs evolution_off.png"));

    int evolutions = 0;
    // One spare ship allows one evolution; the second round should find no material and leave the
    // loop.
    for (int round = 0; round < 3; ++round) {
        tapEvolutionSlot(screen, BattleShipLayer::kSlotTargetTag);
        touchNumbered(lobby, static_cast<int>(target));
        ASSERT_TRUE(tapImage("image/battleship/btn_scbs_off.png"));
        tapEvolutionSlot(screen, BattleShipLayer::kSlotMaterialTag);
        const std::vector<int> offered = listedShips();
        // A popup still visible means that the material list did not open.
        if (!screen.evolvePopup || screen.evolvePopup->isVisible()) {
            EXPECT_TRUE(toastShown("진화 재료 함선 없음"));
            break;
        }
        EXPECT_EQ(std::count(offered.begin(), offered.end(), static_cast<int>(inUse)), 0)
            << "the ship in use is offered as material";
        touchRow(lobby, 0);
        ASSERT_TRUE(tapImage("image/battleship/btn_scbs_off.png"));
        ASSERT_TRUE(tapImage("image/battleship/btn_bsevolution2_off.png"));
        const auto* sent = side->lastSent(CMD_SHIP_UPGRADE);
        ASSERT_NE(sent, nullptr);
        answer();
        // The refusal has already failed the test, so the remaining taps are skipped.
        if (!refusals.empty())
            break;
        ++evolutions;
        advance(3.0);
        ASSERT_TRUE(tapImage("image/common/btn_ok_off2.png"));
        frame();
        advance(4.0);   // the toasts go
    }
    EXPECT_EQ(evolutions, 1) << "the one ship not in use was consumed";
    EXPECT_EQ(server->ships(accountId).size(), shipsBefore - 1);
    // One evolution costs 1000 - 800 = 200.
    EXPECT_EQ(server->account(accountId).mineral, 800);
}

} // namespace
