// The battleship screen from the player's side: the change and sale tabs, the evolution panel's
// order of choices, the mineral check that opens the shop, and the upgrade result.

#include "LobbyViewFixture.hpp"

#include "fleet/BattleShipLayer.hpp"
#include "wire/Commands.hpp"

#include <vector>

namespace {

// Opens the battleship screen through the lobby's own button. The tests fill the ship list first,
// because the screen picks its tab content and selected ship from it.
class BattleShipScreen : public LobbyViewTest {
protected:
    BattleShipLayer& openShips(MainMenu& lobby)
    {
        return openMenu(lobby, lobby.battleShipButton, lobby.battleShipLayer, "battleship screen");
    }
};

// The third argument of ship() marks the one in use, here ship 2, and the second chooses the
// picture, here 4.
TEST_F(BattleShipScreen, OpensOnTheChangeTabWithTheShipInUse)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_pShipList->add(ship(1, 3, 0));
    app().m_pShipList->add(ship(2, 4, 1));
    BattleShipLayer& screen = openShips(lobby);
    EXPECT_EQ(lobby.listKind, BattleShipLayer::kChangeTab);
    // selectedRow holds the ship's number, not its place in the table.
    EXPECT_EQ(lobby.selectedRow, 2);
    ASSERT_NE(screen.shipPicture.get(), nullptr);
    EXPECT_EQ(screen.shipPicture->getTexturePath(), "image/card/4.png");
    ASSERT_NE(lobby.tableView.get(), nullptr);
    EXPECT_EQ(lobby.tableView->getNumberOfCells(), 2u);

    // The callback reads the selection from the lobby, so setting it stands in for touching the
    // row. The request names the ship in its header and needs no body.
    lobby.selectedRow = 1;
    screen.selectCallBack(nullptr);
    const auto* sent = side->lastSent(CMD_SHIP_CHANGE);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 1);
    EXPECT_TRUE(sent->body.empty());
}

// The sale tab leaves out the ship in use. With nothing else owned it would be empty, so the
// screen shows a toast and goes back to the change tab.
TEST_F(BattleShipScreen, WithOnlyTheShipInUseTheSaleTabFallsBack)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_pShipList->add(ship(1, 3, 1));
    BattleShipLayer& screen = openShips(lobby);
    ASSERT_TRUE(tapImage("image/battleship/btn_bssell_off.png"));
    EXPECT_TRUE(toastShown("판매할 함선이 없습니다."));
    EXPECT_EQ(lobby.listKind, BattleShipLayer::kChangeTab);
    (void)screen;
}

TEST_F(BattleShipScreen, SellingTenIsQuotedElevenAreRefused)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Room for all twelve ships: the one in use and the eleven to sell.
    app().m_nShipMax = 20;
    app().m_pShipList->add(ship(100, 3, 1));
    for (int i = 1; i <= 11; ++i)
        app().m_pShipList->add(ship(i, 3, 0));
    BattleShipLayer& screen = openShips(lobby);
    ASSERT_TRUE(tapImage("image/battleship/btn_bssell_off.png"));
    ASSERT_EQ(lobby.listKind, BattleShipLayer::kSaleTab);
    // Plain pointers into the view list, which must not be rebuilt while they are in use. Eleven
    // of the twelve ships are listed, since the one in use cannot be sold.
    std::vector<BattleShipInfo*> ships;
    for (const auto& item : *app().m_pViewList)
        ships.push_back(dynamic_cast<BattleShipInfo*>(item.get()));
    ASSERT_EQ(ships.size(), 11u);
    for (auto* s : ships)
        s->sellMark = true;
    screen.selectCallBack(nullptr);
    EXPECT_TRUE(toastShown("10개 까지만 판매가 가능 합니다."));
    EXPECT_EQ(side->lastSent(CMD_SHIP_SELL_PRICE), nullptr);
    // Taking one mark away brings the count from eleven to ten, the most that may be sold at once.
    ships.back()->sellMark = false;
    screen.selectCallBack(nullptr);
    const auto* sent = side->lastSent(CMD_SHIP_SELL_PRICE);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 10);
    // Ten ship numbers of four bytes each; the header carries the count.
    EXPECT_EQ(sent->body.size(), 40u);

    // The quote counts the ships still marked, not the crew's material marks.
    side->deliverResponse(CMD_SHIP_SELL_PRICE, 720);
    EXPECT_NE(findLabel("함선 판매"), nullptr);
    EXPECT_NE(findTextContaining("함선 10장을 선택하였습니다."), nullptr);
    EXPECT_NE(findTextContaining("720 골드에 판매하시겠습니까?"), nullptr);
}

// The evolution as a player makes it: the target first (here a ship not in use), then a material
// from a list that holds neither the target nor the ship in use, then the price in minerals.
TEST_F(BattleShipScreen, TheEvolutionSendsTheChosenTargetAndMaterialAndWantsMinerals)
{
    MainMenu& lobby = lobbyAfterTitle();
    for (auto s : {ship(1, 3, 1, 20, 20), ship(2, 3, 0, 20, 20), ship(3, 3, 0, 20, 20)})
        app().m_pShipList->add(s);
    // Exactly the price of one evolution, so that the second attempt finds nothing left.
    app().m_nMineral = 200;
    BattleShipLayer& screen = openShips(lobby);
    ASSERT_TRUE(tapImage("image/battleship/btn_bs evolution_off.png"));
    ASSERT_NE(screen.evolvePopup.get(), nullptr);
    EXPECT_NE(findLabel("이곳을 터치하여\n 함선을 장착 하세요.\n (총 능력치가 100미만은\n장착 할 수 없습니다.)"), nullptr);

    // The material list depends on the target, so the material slot refuses until a target is
    // chosen.
    tapEvolutionSlot(screen, BattleShipLayer::kSlotMaterialTag);
    EXPECT_TRUE(toastShown("진화을 먼저 설정하세요."));

    tapEvolutionSlot(screen, BattleShipLayer::kSlotTargetTag);
    EXPECT_EQ(listedShips(), (std::vector<int>{1, 2, 3})) << "the ship in use first";
    touchNumbered(lobby, 2);
    ASSERT_TRUE(tapImage("image/battleship/btn_scbs_off.png"));
    EXPECT_EQ(screen.evolveTargetShipNo, 2);

    tapEvolutionSlot(screen, BattleShipLayer::kSlotMaterialTag);
    EXPECT_EQ(listedShips(), (std::vector<int>{3})) << "neither the target nor the ship in use";
    touchNumbered(lobby, 3);
    ASSERT_TRUE(tapImage("image/battleship/btn_scbs_off.png"));
    ASSERT_TRUE(tapImage("image/battleship/btn_bsevolution2_off.png"));
    const auto* sent = side->lastSent(CMD_SHIP_UPGRADE);
    ASSERT_NE(sent, nullptr);
    // The price goes in the header; the body holds the target at 0 and the material at 4.
    EXPECT_EQ(sent->header.nParam, 200);
    EXPECT_EQ(bodyInt(*sent, 0), 2);
    EXPECT_EQ(bodyInt(*sent, 4), 3);

    std::vector<unsigned char> body(16);
    // The answer repeats target and material, then gives the raised value at 8, counted from 1.
    put(body, 0, 2);
    put(body, 4, 3);
    put(body, 8, 1);
    put(body, 12, 6);
    side->deliverResponse(CMD_SHIP_UPGRADE, 200, body);
    advance(2.0);
    ASSERT_TRUE(tapImage("image/common/btn_ok_off2.png"));
    frame();
    // 200 - 200 = 0: the minerals are taken on the answer.
    EXPECT_EQ(app().m_nMineral, 0);
    EXPECT_EQ(screen.evolveTargetShipNo, 2) << "the evolved ship stays the target";
    // Forgets the first evolution, so that finding an upgrade request below would mean a second
    // one was sent.
    side->sent.clear();

    // With the minerals spent the start opens the shop and sends no evolution.
    advance(4.0);
    ASSERT_TRUE(tapImage("image/battleship/btn_bsevolution2_off.png"));
    EXPECT_TRUE(toastShown("미네랄이 부족 합니다."));
    EXPECT_EQ(side->lastSent(CMD_SHIP_UPGRADE), nullptr);
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuShop) << "the shortage opens the shop";
    EXPECT_NE(side->lastSent(CMD_SHOP_LIST), nullptr);
}

TEST_F(BattleShipScreen, TheUpgradeIsSentAndItsResultTintsTheRaisedValueOnly)
{
    // The answer counts the raised value from 1 and the sheet's numbers from 0: value 4 tints
    // number 3, and value 0 tints none.
    struct Case {
        int value;
        int tinted;   // index of the tinted number, -1 for none
    };
    MainMenu& lobby = lobbyAfterTitle();
    for (const Case& c : {Case{4, 3}, Case{0, -1}}) {
        // Both cases run in the same lobby, so the ships of the case before have to go first.
        app().m_pShipList->clear();
        app().m_pShipList->add(ship(1, 3, 1, 20, 20));
        app().m_pShipList->add(ship(2, 3, 0, 20, 20));
        BattleShipLayer& screen = openShips(lobby);
        screen.battleShipCallBack(screen.tabButton(BattleShipLayer::kEvolveTab));
        // Target and material are set directly, without the slots and lists. Here the target is
        // the ship in use, which is allowed for a target but not for a material.
        screen.evolveTargetShipNo = 1;
        screen.evolveMaterialShipNo = 2;
        screen.evolveTargetSet = screen.evolveMaterialSet = true;
        app().m_nMineral = 200;
        screen.upgradeCallBack(nullptr);
        const auto* sent = side->lastSent(CMD_SHIP_UPGRADE);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->header.nParam, 200);
        EXPECT_EQ(bodyInt(*sent, 0), 1);
        EXPECT_EQ(bodyInt(*sent, 4), 2);

        std::vector<unsigned char> body(16);
        HVUtil::reverseIntToByte4(body.data(), 1, 0);
        HVUtil::reverseIntToByte4(body.data(), 2, 4);
        HVUtil::reverseIntToByte4(body.data(), c.value, 8);
        HVUtil::reverseIntToByte4(body.data(), 6, 12);
        side->deliverResponse(CMD_SHIP_UPGRADE, 200, body);
        ASSERT_NE(lobby.popupLayer2.get(), nullptr);
        // The result sheet is not there at once; it is looked up only after two seconds have
        // passed.
        advance(2.0);
        auto* sheet = lobby.popupLayer2->getChildByTag(MainMenu::kResultSheetTag);
        ASSERT_NE(sheet, nullptr) << "value " << c.value;
        for (int i = 0; i < 6; ++i) {
            auto* number = sheet->getChildByTag(MainMenu::kShipStatTag + i);
            ASSERT_NE(number, nullptr);
            // All six numbers are compared, so a tint on a wrong number fails as well as a missing
            // one.
            const bool tinted = number->getColor() == MainMenu::kStatHighlight;
            EXPECT_EQ(tinted, i == c.tinted) << "value " << c.value << " number " << i;
        }
        ASSERT_TRUE(tapImage("image/common/btn_ok_off2.png"));
        frame();
        EXPECT_EQ(lobby.listKind, BattleShipLayer::kEvolveTab) << "back to the evolution tab";
        // The raises are back to zero after the confirmation, so the next result does not show the
        // tint of this one.
        EXPECT_EQ(app().m_nStatUp, (std::array<int, 6>{}));
    }
}

} // namespace
