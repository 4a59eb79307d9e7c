// The crew and ship management answers applied to the session: the enchant chain (39, 38), card
// evolution and position change (35, 36), ship change, sale and evolution (21, 23, 24), and the
// sale and enchant bodies that never hold more numbers than their buffers.

#include "LobbyViewFixture.hpp"

#include "fleet/BattleShipLayer.hpp"
#include "fleet/TrainingLayer.hpp"
#include "net/requests/FleetRequests.hpp"
#include "wire/Commands.hpp"

#include <initializer_list>
#include <vector>

namespace {

// Most tests here deliver a server answer and check what it did to the cards, ships, gold and
// minerals, while others check the bodies of requests going out. The answers rely on state the
// client already holds: the open screen and its target number, the marked materials in the display
// list, or the selected row. A test therefore sets that state up before it delivers the answer.
// Afterwards it looks cards up again by number, and a null result shows that a card was used up.
class FleetAnswers : public LobbyViewTest {
protected:
    // Packs the values one after another, four bytes each, with no count in front. {300, 10} gives
    // 8 bytes, with 300 at offset 0 and 10 at offset 4. An answer that needs a count gets it as
    // its first value.
    static std::vector<unsigned char> ints(std::initializer_list<int> values)
    {
        std::vector<unsigned char> body(4 * values.size());
        int i = 0;
        for (int v : values)
            HVUtil::reverseIntToByte4(body.data(), v, 4 * i++);
        return body;
    }

    // Hangs a training screen on the lobby without going through the menu. Being a child of the
    // lobby keeps it alive after the local handle is gone, so the returned reference stays usable.
    TrainingLayer& trainingOn(MainMenu& lobby, int targetNo)
    {
        auto screen = TrainingLayer::create();
        lobby.trainingLayer = screen;
        lobby.addChild(screen);
        screen->enchantTargetNo = targetNo;
        return *screen;
    }

    // Marks cards of the display list as enchant material.
    void viewMaterials(const std::vector<int>& cardNos)
    {
        // Materials from an earlier call must not count again, so the list starts empty.
        app().m_pViewList->clear();
        for (int n : cardNos) {
            for (const auto& c : *app().m_pCardList)
                if (c->nCardNo == n) {
                    // The mark goes on a copy, so the card in the collection stays unmarked. A
                    // number not found in the collection adds nothing.
                    auto copy = c->clone();
                    copy->materialMark = true;
                    app().m_pViewList->add(copy);
                }
        }
    }

    // Returns a plain pointer into the collection. Look the card up again after each answer, since
    // an answer may remove it.
    CardInfo* cardNo(int n)
    {
        for (const auto& c : *app().m_pCardList)
            if (c->nCardNo == n)
                return c.get();
        return nullptr;
    }
};

TEST_F(FleetAnswers, AnEnchantThatGainsExactlyTheNeedRaisesNoLevel)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1), card(2, 5, 0), card(3, 5, 0)});
    trainingOn(lobby, 1);
    app().m_nGold = 1000;
    viewMaterials({2, 3});
    // Read before the answer arrives, because the need depends on the enchant level.
    const int need = cardNo(1)->getNeedEnchantExp();   // 10 at enchant level 0

    // The body holds the gold spent and the experience gained: 1000 - 300 leaves 700, and a gain
    // of exactly 10 against a need of 10 stays as experience at level 0.
    side->deliverResponse(CMD_ENCHANT, 0, ints({300, need}));
    EXPECT_EQ(app().m_nGold, 700);
    EXPECT_EQ(cardNo(1)->nEnchant, 0);
    EXPECT_EQ(cardNo(1)->nEnchantExp, need);
    EXPECT_EQ(side->lastSent(CMD_ENCHANT_LEVELUP), nullptr) << "the comparison is strict";
    EXPECT_EQ(cardNo(2), nullptr) << "the materials are gone";
    EXPECT_EQ(cardNo(3), nullptr);
}

TEST_F(FleetAnswers, AnEnchantCoveringSeveralLevelsSendsOneLevelUpWithTheirNumber)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1), card(2, 5, 0)});
    trainingOn(lobby, 1);
    viewMaterials({2});
    // Needs at levels 0, 1, 2: 10, 20, 30 (one more step per level below five).
    side->deliverResponse(CMD_ENCHANT, 0, ints({0, 10 + 20 + 30 + 7}));
    // The gain is 67. Taking off 10, 20 and 30 leaves 7, which is below the next need of 40, so a
    // single request reports 3 levels and a remainder of 7.
    const auto* sent = side->lastSent(CMD_ENCHANT_LEVELUP);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 1);
    EXPECT_EQ(bodyInt(*sent, 0), 3);
    EXPECT_EQ(bodyInt(*sent, 4), 7);
    EXPECT_EQ(cardNo(1)->nEnchant, 3);
    EXPECT_NE(cardNo(2), nullptr) << "the materials wait for the level-up answer";
    EXPECT_TRUE(app().isNetworkDialogShown());

    // One value for each of the six stat groups, in group order.
    side->deliverResponse(CMD_ENCHANT_LEVELUP, 0, ints({1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(app().isNetworkDialogShown());
    EXPECT_EQ(cardNo(2), nullptr);
    const CardInfo& target = *cardNo(1);
    // Each group takes three places in nStat: the base at 3g and this bonus at 3g + 2. For the
    // last group, g = 5, the bonus is at index 17.
    for (int g = 0; g < 6; ++g) {
        EXPECT_EQ(target.nStat[static_cast<std::size_t>(3 * g + 2)], g + 1) << "bonus of group " << g + 1;
        EXPECT_EQ(app().m_nStatUp[static_cast<std::size_t>(g)], g + 1);
    }
    EXPECT_EQ(target.nStat[0], 10) << "the base is untouched";
}

TEST_F(FleetAnswers, EvolutionRaisesOneBaseAndTheCapsAndTakesTheMaterial)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1), card(2, 5, 0)});
    TrainingLayer& training = trainingOn(lobby, 0);
    training.evolveTargetSet = training.evolveMaterialSet = true;
    app().m_nMineral = 500;
    // The body starts with the target card, the material card and the group to raise. Group 3 has
    // its base at index 3 * (3 - 1) = 6. The header value, 200, is taken from the minerals.
    side->deliverResponse(CMD_MOVEUP, 200, ints({1, 2, 3, 25, 10, 5}));
    const CardInfo& target = *cardNo(1);
    EXPECT_EQ(target.nStat[6], 25) << "base of group 3";
    EXPECT_EQ(app().m_nStatUp, (std::array<int, 6>{0, 0, 25, 0, 0, 0}));
    EXPECT_EQ(target.nLevelMax, 60);
    EXPECT_EQ(target.nEnchantMax, 10);
    EXPECT_TRUE(target.movedMark);
    EXPECT_EQ(cardNo(2), nullptr);
    EXPECT_EQ(app().m_nMineral, 300);
    EXPECT_EQ(training.evolveTargetNo, 1);
    EXPECT_FALSE(training.evolveTargetSet);
    EXPECT_EQ(lobby.selectedRow, 1);

    side->deliverResponse(CMD_POSITION_CHANGE, 200, ints({1, 12}));
    EXPECT_EQ(cardNo(1)->nCannon, 12);
    EXPECT_EQ(app().m_nMineral, 100);
}

TEST_F(FleetAnswers, ShipEvolutionValueOutsideOneToSixRaisesTheFirstHullValue)
{
    struct Case {
        int value;
        std::array<int, 6> ship;   // hull 1 to 3, evasion 1 to 3 after the answer
        // For 0 and 7 this stays all zero: the first hull value still rises from 10 to 15, but no
        // raise is recorded.
        std::array<int, 6> statUp;
    };
    MainMenu& lobby = lobbyAfterTitle();
    for (const Case& c : {Case{0, {15, 10, 10, 10, 10, 10}, {}}, Case{7, {15, 10, 10, 10, 10, 10}, {}},
                          Case{2, {10, 15, 10, 10, 10, 10}, {0, 5, 0, 0, 0, 0}},
                          Case{6, {10, 10, 10, 10, 10, 15}, {0, 0, 0, 0, 0, 5}}}) {
        // Every case starts from fresh ships, since the one before raised ship 1 and used up ship
        // 2.
        app().m_pShipList->clear();
        app().m_pShipList->add(ship(1, 2, 1));
        app().m_pShipList->add(ship(2, 2, 0));
        // Filled with 9 so that a zero found later proves the answer reset the entry.
        app().m_nStatUp.fill(9);
        auto screen = BattleShipLayer::create();
        lobby.battleShipLayer = screen;
        lobby.addChild(screen);
        // The third number picks the value to raise, 1 to 3 for hull and 4 to 6 for evasion. The
        // fourth is the amount, so 6 takes the last evasion value from 10 to 15.
        side->deliverResponse(CMD_SHIP_UPGRADE, 200, ints({1, 2, c.value, 5}));
        const BattleShipInfo& target = *app().m_pShipList->at(0);
        std::array<int, 6> values{target.nHpStat[0],    target.nHpStat[1],    target.nHpStat[2],
                                  target.nEvadeStat[0], target.nEvadeStat[1], target.nEvadeStat[2]};
        EXPECT_EQ(values, c.ship) << "value " << c.value;
        EXPECT_EQ(app().m_nStatUp, c.statUp) << "value " << c.value;
        EXPECT_EQ(app().m_pShipList->count(), 1u) << "the material ship is gone";
        EXPECT_TRUE(screen->evolveTargetSet);
        EXPECT_EQ(screen->evolveTargetShipNo, 1);
        EXPECT_TRUE(app().m_bShipUpgraded);
        screen->removeFromParentAndCleanup(true);
    }
}

TEST_F(FleetAnswers, ShipChangeAndSale)
{
    MainMenu& lobby = lobbyAfterTitle();
    for (int i = 1; i <= 4; ++i)
        app().m_pShipList->add(ship(i, 2, i == 1 ? 1 : 0));
    auto screen = BattleShipLayer::create();
    lobby.battleShipLayer = screen;
    lobby.addChild(screen);
    screen->evolveTargetSet = true;
    screen->evolveTargetShipNo = 3;

    // The answer has no body, so the new ship comes from this row. Rows count from 1, which makes
    // row 3 ship 3.
    lobby.selectedRow = 3;
    side->deliverResponse(CMD_SHIP_CHANGE, 0);
    std::vector<int> inUse;
    for (const auto& s : *app().m_pShipList)
        if (s->nInUse > 0)
            inUse.push_back(s->nShipNo);
    EXPECT_EQ(inUse, (std::vector<int>{3})) << "the first ship in use leaves, the chosen one comes in";
    EXPECT_FALSE(screen->evolveTargetSet);
    EXPECT_EQ(screen->evolveTargetShipNo, -1);
    EXPECT_TRUE(toastShown("함선 교체 완료!"));

    // Marks the ships that stay as well, to show that the sale clears marks on the whole list.
    for (const auto& s : *app().m_pShipList)
        s->rowMark = s->sellMark = true;
    app().m_nGold = 10;
    // The body is the count, 2, then ships 2 and 4. The header's 90 is added to the 10 gold.
    side->deliverResponse(CMD_SHIP_SELL, 90, ints({2, 2, 4}));
    EXPECT_EQ(app().m_pShipList->count(), 2u);
    for (const auto& s : *app().m_pShipList)
        EXPECT_FALSE(s->rowMark || s->sellMark) << "no ship keeps a mark after a sale";
    EXPECT_EQ(app().m_nGold, 100);
}

TEST_F(FleetAnswers, SaleAndEnchantBodiesNeverHoldMoreNumbersThanTheirBuffers)
{
    lobbyAfterTitle();
    std::vector<int> eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.push_back(i);
    request::crewSell(app().outbox(), eleven);
    const auto* sale = side->lastSent(CMD_CREW_SELL);
    ASSERT_NE(sale, nullptr);
    // The eleventh number is dropped, and the count in the header matches what the body really
    // holds.
    EXPECT_EQ(sale->header.nParam, 10);
    EXPECT_EQ(sale->body.size(), 40u);

    request::shipSellPrice(app().outbox(), {7, 8});
    const auto* quote = side->lastSent(CMD_SHIP_SELL_PRICE);
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->header.nParam, 2);
    EXPECT_EQ(bodyInt(*quote, 4), 8);

    std::vector<int> many(150, 5);
    request::enchant(app().outbox(), 44, many);
    const auto* enchant = side->lastSent(CMD_ENCHANT);
    ASSERT_NE(enchant, nullptr);
    EXPECT_EQ(enchant->header.nParam, 44);
    // 150 materials are cut to 100. The header is taken up by the target card, so the count goes
    // first in the body: 4 + 4 * 100 = 404 bytes.
    EXPECT_EQ(enchant->body.size(), 404u);
    EXPECT_EQ(bodyInt(*enchant, 0), 100);
}

TEST_F(FleetAnswers, TheTrainingEnchantConfirmationChecksGoldFirst)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1), card(2, 5, 0)});
    trainingOn(lobby, 1);
    viewMaterials({2});
    // The same confirmation callback also sends crew sales, so the current menu has to say that
    // this one is an enchant.
    lobby.currentMenu = MainMenu::kMenuTraining;
    app().m_nEnchantPrice = 500;
    // One short of the price is refused, and exactly the price is accepted below.
    app().m_nGold = 499;
    lobby.cardSellOKCallBack(nullptr);
    EXPECT_TRUE(toastShown("골드가 부족 합니다."));
    EXPECT_EQ(side->lastSent(CMD_ENCHANT), nullptr);

    app().m_nGold = 500;
    lobby.cardSellOKCallBack(nullptr);
    const auto* sent = side->lastSent(CMD_ENCHANT);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 1);
    EXPECT_EQ(bodyInt(*sent, 0), 1);
    EXPECT_EQ(bodyInt(*sent, 4), 2);
}

} // namespace
