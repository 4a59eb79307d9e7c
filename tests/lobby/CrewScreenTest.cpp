// The crew screen from the player's side: the cannon buttons and crew frames, a crew change
// refused by cost and one accepted with its answer, the sale tab with its limits, the sale quote
// and the completed sale.

#include "LobbyViewFixture.hpp"

#include "fleet/CrewLayer.hpp"
#include "wire/Commands.hpp"
#include "ui/GenericP.hpp"

#include <vector>

namespace {

// Each test fills the card collection, opens the crew screen, and acts through taps or direct
// callbacks. It then checks what was sent, shown or changed. The layer's callbacks read the
// lobby's selected row or the marks in the display list and send a request, which "side" records.
// Answers go in through "side" as well and alter cards, cost and gold before the tab is rebuilt.
// Cards and limits are set before the step that reads them, and a frame's change list is opened
// before its put-in callback runs.
class CrewScreen : public LobbyViewTest {
protected:
    // Crew cost is one per 50 points of basic ability up to 500.
    static nv::RefPtr<CardInfo> costed(int cardNo, int cannon, int formation, int cost)
    {
        // Ability is worked back from the wanted cost: cost 3 gives 150 points and cost 6 gives
        // 300. Keep the cost between 1 and 10, because the rule above stops at 500 points.
        return card(cardNo, cannon, formation, 5, 50 * cost);
    }

    // The lobby on the crew screen's change tab.
    CrewLayer& openCrew(MainMenu& lobby) { return openMenu(lobby, lobby.crewButton, lobby.crewLayer, "crew screen"); }

    // Card numbers shown in the three crew frames (0 for a hidden frame).
    std::vector<int> frameCards(CrewLayer& crew)
    {
        // The result has three entries in frame order, so a test can tell an empty left frame from
        // an empty right one.
        std::vector<int> shown;
        for (std::size_t i = 0; i < 3; ++i) {
            auto* frame = crew.crewFrames[i].get();
            // Visibility is tested before the number is read, so a missing or hidden frame gives 0
            // whatever its slot in frameCardNo still holds.
            shown.push_back(frame && frame->isVisible() ? crew.frameCardNo[i] : 0);
        }
        return shown;
    }

    // Searches the current sub-layer on every call, since changing tab or gun may replace the
    // buttons. The result is null when the sub-layer, its menu or the tag is missing, so a test
    // that needs the button asserts it first.
    nv::Node* frameButton(CrewLayer& crew, int tag)
    {
        nv::Node* menu = crew.subLayer ? crew.subLayer->getChildByTag(CrewLayer::kCrewFrameMenuTag) : nullptr;
        return menu ? menu->getChildByTag(tag) : nullptr;
    }

    // Builds the body of a sale answer: the count first, then the numbers, four bytes each. {7, 9}
    // gives 12 bytes, with 2 at offset 0, 7 at offset 4 and 9 at offset 8.
    std::vector<unsigned char> numbersBody(const std::vector<int>& numbers)
    {
        // Sized in full beforehand, because the writer below gets only a raw pointer and an offset
        // and cannot grow the buffer.
        std::vector<unsigned char> body(4 + 4 * numbers.size());
        HVUtil::reverseIntToByte4(body.data(), static_cast<int>(numbers.size()), 0);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            HVUtil::reverseIntToByte4(body.data(), numbers[i], static_cast<int>(4 + 4 * i));
        return body;
    }
};

TEST_F(CrewScreen, CannonButtonsShowTheDeployedCrewOfTheirThreePositions)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Cards 1 to 3 stand on the front positions 5, 10 and 15, cards 4 to 6 on the left positions
    // 3, 8 and 13. Card 7 shares position 3 with card 4 but has formation 0, so it is in reserve
    // and must not reach a frame.
    addCards({card(1, 5, 1), card(2, 10, 2), card(3, 15, 3), card(4, 3, 4), card(5, 8, 5), card(6, 13, 6),
              card(7, 3, 0)});
    CrewLayer& crew = openCrew(lobby);
    EXPECT_EQ(lobby.listKind, CrewLayer::kChangeTab);
    EXPECT_EQ(frameCards(crew), (std::vector<int>{1, 2, 3})) << "the front gun first";

    ASSERT_TRUE(tapImage("image/crew/btn_left_off.png"));
    EXPECT_EQ(crew.selectedGun, 3);
    EXPECT_EQ(frameCards(crew), (std::vector<int>{4, 5, 6})) << "positions 3, 8 and 13";

    ASSERT_TRUE(tapImage("image/crew/btn_top_off.png"));
    // No card has position 1, 6 or 11, so the upper gun hides all three frames and has no bonus to
    // name.
    EXPECT_EQ(frameCards(crew), (std::vector<int>{0, 0, 0}));
    EXPECT_NE(findLabel("버프없음"), nullptr);
}

TEST_F(CrewScreen, WithEveryCardDeployedTheSaleTabFallsBackToTheChangeTab)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Both cards have a formation above 0, which leaves no reserve card to offer for sale.
    addCards({card(1, 5, 1), card(2, 10, 2)});
    openCrew(lobby);
    ASSERT_TRUE(tapImage("image/crew/btn_crewsell_off.png"));
    EXPECT_TRUE(toastShown("후보 선원이 부족하여 판매 할 수 없습니다."));
    EXPECT_EQ(lobby.listKind, CrewLayer::kChangeTab);
    EXPECT_EQ(lobby.tableView.get(), nullptr);
}

TEST_F(CrewScreen, ACrewChangeBeyondTheCostLimitIsRefusedAndOneWithinIsSent)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({costed(1, 5, 1, 3), costed(2, 5, 0, 6), costed(3, 5, 0, 5), costed(4, 10, 2, 1)});
    app().m_nCrewCostMax = 6;   // serving costs 3 + 1 = 4; room for 2 more
    CrewLayer& crew = openCrew(lobby);
    // The callback below takes this button as its sender, so the test stops here if the lookup
    // found none.
    ASSERT_NE(frameButton(crew, 0), nullptr);
    crew.crewChangeCallBack(frameButton(crew, 0));
    ASSERT_NE(lobby.tableView.get(), nullptr);
    // Rows count from 1 in this list: row 1 is card 1, row 2 is card 2 and row 3 is card 3, which
    // is why choosing row 3 later sends card number 3.
    EXPECT_EQ(lobby.selectedRow, 1) << "the serving crew is the selected row";
    EXPECT_EQ(app().m_nCrewCost, 4);

    lobby.selectedRow = 2;   // cost 6 in place of 3: 4 + 3 = 7 > 6
    crew.crewCallBack(nullptr);
    EXPECT_TRUE(toastShown("포문이 부족하여 교체 할 수 없습니다."));
    // The refusal happens before anything is sent, so no request may be on record yet. The
    // accepted change below then has to be the first one.
    EXPECT_EQ(side->lastSent(CMD_CREW_CHANGE), nullptr);

    lobby.selectedRow = 3;   // cost 5 in place of 3: 4 + 2 = 6
    crew.crewCallBack(nullptr);
    const auto* sent = side->lastSent(CMD_CREW_CHANGE);
    ASSERT_NE(sent, nullptr);
    // The header carries the position being filled, and the four-byte body carries only the number
    // of the card coming in.
    EXPECT_EQ(sent->header.nParam, 5) << "the card's gun-port position";
    EXPECT_EQ(sent->body.size(), 4u);
    EXPECT_EQ(bodyInt(*sent, 0), 3);
    EXPECT_TRUE(app().isNetworkDialogShown());
}

TEST_F(CrewScreen, TheCrewCountStandsClearOfThePutInButtonAfterTheListTab)
{
    // The list tab lowers the count under its taller list; the change list opened from a frame
    // afterwards shows the put-in button there.
    MainMenu& lobby = lobbyAfterTitle();
    addCards({costed(1, 5, 1, 3), costed(2, 5, 0, 5)});
    CrewLayer& crew = openCrew(lobby);
    ASSERT_TRUE(tapImage("image/crew/btn_crewlist_off.png"));
    ASSERT_TRUE(tapImage("image/crew/btn_crewchange_off.png"));
    crew.crewChangeCallBack(frameButton(crew, 0));
    auto* count = crew.countLabel.get();
    auto* button = crew.actionButton.get();
    ASSERT_TRUE(count && count->isVisible());
    ASSERT_TRUE(button && button->isVisible());
    const nv::Rect a = count->worldBoundingBox(), b = button->worldBoundingBox();
    // Two boxes overlap only when their ranges cross on both axes. The comparisons are strict, so
    // touching edges pass: a count ending at 20 and a button starting at 20 do not overlap.
    EXPECT_FALSE(a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY())
        << "the count " << count->getString() << " lies on the put-in button";
}

TEST_F(CrewScreen, TheChangeAnswerSwapsTheServingCrewAndRebuildsTheTab)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({costed(1, 3, 1, 3), costed(2, 3, 0, 5), costed(4, 5, 2, 1)});
    app().m_nCrewCostMax = 20;
    CrewLayer& crew = openCrew(lobby);
    ASSERT_TRUE(tapImage("image/crew/btn_left_off.png"));
    crew.crewChangeCallBack(frameButton(crew, 0));
    // The answer below brings only the position, 3, so the card coming in must be known from the
    // choice made here: row 2, card 2.
    lobby.selectedRow = 2;
    crew.crewCallBack(nullptr);
    side->deliverResponse(CMD_CREW_CHANGE, 3);

    EXPECT_FALSE(app().isNetworkDialogShown());
    EXPECT_TRUE(toastShown("선원 교체 완료!"));
    std::vector<int> order, formation;
    for (const auto& c : *app().m_pCardList) {
        order.push_back(c->nCardNo);
        formation.push_back(c->nFormation);
    }
    // Card 2 takes formation 1 from card 1, which drops to 0. Card 4 keeps formation 2, so the
    // order is 2, 4, then card 1 as the reserve.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1})) << "placed by formation, then the reserve";
    EXPECT_EQ(formation, (std::vector<int>{1, 2, 0}));
    // Before the change the deployed cards cost 3 + 1 = 4. With card 2 in place of card 1 they
    // cost 5 + 1 = 6.
    EXPECT_EQ(app().m_nCrewCost, 6);
    // The layer is fetched again from the lobby because the answer replaces it. The reference
    // taken before the answer must not be used from here on.
    CrewLayer* rebuilt = lobby.crewLayer.get();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(lobby.listKind, CrewLayer::kChangeTab);
    EXPECT_EQ(rebuilt->selectedGun, 3) << "the gun chosen before";
    EXPECT_EQ(frameCards(*rebuilt)[0], 2);
}

// The crew change as a player makes it, then the list tab: the answer reorders the collection
// (placed cards by formation, then the reserve in its order) before the tab sorts it by ability,
// so reserve cards of equal ability come out in the order that reordering gives them.
TEST_F(CrewScreen, AfterACrewChangeTheListTabShowsTheCollectionReordered)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Cards 11, 12 and 15 share ability 300, so only their order before the sort decides how they
    // are listed. Card 14 has position 3 like the serving card 13, which makes it a candidate for
    // that frame.
    addCards({card(11, 1, 0, 5, 300), card(12, 2, 0, 5, 300), card(13, 3, 1, 5, 500), card(14, 3, 0, 5, 100),
              card(15, 4, 0, 5, 300)});
    // High enough to keep cost out of this test: card 13 costs 500 / 50 = 10 and card 14 costs 2.
    app().m_nCrewCostMax = 100;
    CrewLayer& crew = openCrew(lobby);
    ASSERT_TRUE(tapImage("image/crew/btn_left_off.png"));
    ASSERT_TRUE(tapNode(frameButton(crew, 0)));
    // The choice is made by touch instead of by setting selectedRow, so the path from the touched
    // row to the card number in the request is covered too.
    touchNumbered(lobby, 14);
    ASSERT_TRUE(tapImage("image/crew/btn_increw_off.png"));
    const auto* sent = side->lastSent(CMD_CREW_CHANGE);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(bodyInt(*sent, 0), 14);
    side->deliverResponse(CMD_CREW_CHANGE, 3);
    frame();

    ASSERT_TRUE(tapImage("image/crew/btn_crewlist_off.png"));
    std::vector<int> rows;
    for (const auto& row : *app().m_pViewList)
        if (const auto* c = dynamic_cast<const CardInfo*>(row.get()))
            rows.push_back(c->nCardNo);
    // The answer's reordering gives [14, 13, 15, 11, 12]; the two tab sorts then keep 15 ahead of
    // its equals 11 and 12. Sorted from the unreordered [13, 15, 11, 12, 14] it would end last.
    EXPECT_EQ(rows, (std::vector<int>{14, 13, 15, 11, 12}));
}

// Here the outgoing and the incoming card are the same. If the handler gave the formation to the
// new card and then cleared the old one, card 1 would end up in reserve.
TEST_F(CrewScreen, TheChangeAnswerForTheServingCardChangesNoFormation)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({costed(1, 5, 1, 3), costed(2, 5, 0, 5)});
    app().m_nCrewCostMax = 20;
    CrewLayer& crew = openCrew(lobby);
    crew.crewChangeCallBack(frameButton(crew, 0));
    crew.crewCallBack(nullptr);   // the serving card itself
    ASSERT_NE(side->lastSent(CMD_CREW_CHANGE), nullptr);
    side->deliverResponse(CMD_CREW_CHANGE, 5);
    EXPECT_EQ(app().m_pCardList->at(0)->nCardNo, 1);
    EXPECT_EQ(app().m_pCardList->at(0)->nFormation, 1);
    EXPECT_EQ(app().m_pCardList->at(1)->nFormation, 0);
    EXPECT_TRUE(toastShown("선원 교체 완료!"));
}

TEST_F(CrewScreen, SellingTenIsQuotedElevenOrNoneAreRefused)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Card 100 is deployed, so it stays out of the sale list: twelve cards are owned and eleven
    // rows are shown.
    addCards({card(100, 5, 1)});
    for (int i = 1; i <= 11; ++i)
        addCards({card(i, 5, 0)});
    CrewLayer& crew = openCrew(lobby);
    ASSERT_TRUE(tapImage("image/crew/btn_crewsell_off.png"));
    ASSERT_EQ(lobby.listKind, CrewLayer::kSaleTab);
    ASSERT_EQ(app().m_pViewList->count(), 11u);
    auto* first = dynamic_cast<CardInfo*>(app().m_pViewList->at(0).get());
    EXPECT_TRUE(first->materialMark) << "the first row starts chosen";

    // The marks are set on the display list's items, because that is where the sale callback looks
    // for the chosen cards.
    for (const auto& item : *app().m_pViewList)
        dynamic_cast<CardInfo*>(item.get())->materialMark = true;
    crew.crewCallBack(nullptr);
    EXPECT_TRUE(toastShown("10개 까지만 판매가 가능 합니다."));
    EXPECT_EQ(side->lastSent(CMD_CREW_SELL_PRICE), nullptr);

    // This also clears the mark the first row had from the start, without which one card would
    // still be chosen.
    for (const auto& item : *app().m_pViewList)
        dynamic_cast<CardInfo*>(item.get())->materialMark = false;
    crew.crewCallBack(nullptr);
    EXPECT_TRUE(toastShown("선택된 카드가 없습니다."));
    EXPECT_EQ(side->lastSent(CMD_CREW_SELL_PRICE), nullptr);

    // Marks rows 1 to 10 and leaves row 0 out, which makes exactly ten, the largest sale allowed.
    // The first number sent must then come from row 1.
    for (std::size_t i = 1; i < 11; ++i)
        dynamic_cast<CardInfo*>(app().m_pViewList->at(i).get())->materialMark = true;
    crew.crewCallBack(nullptr);
    const auto* sent = side->lastSent(CMD_CREW_SELL_PRICE);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 10);
    // Ten numbers of four bytes each. The count travels in the header, so the body starts with the
    // first card number.
    ASSERT_EQ(sent->body.size(), 40u);
    EXPECT_EQ(bodyInt(*sent, 0), dynamic_cast<CardInfo*>(app().m_pViewList->at(1).get())->nCardNo);
}

TEST_F(CrewScreen, TheQuoteOpensTheConfirmationAndTheSaleRemovesTheCards)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(100, 5, 1), card(1, 5, 0), card(2, 5, 0), card(3, 5, 0)});
    app().m_nGold = 1000;
    CrewLayer& crew = openCrew(lobby);
    ASSERT_TRUE(tapImage("image/crew/btn_crewsell_off.png"));
    // Row 0 is already marked when the tab opens, so one more mark makes two.
    dynamic_cast<CardInfo*>(app().m_pViewList->at(1).get())->materialMark = true;   // two chosen
    crew.crewCallBack(nullptr);
    ASSERT_NE(side->lastSent(CMD_CREW_SELL_PRICE), nullptr);

    side->deliverResponse(CMD_CREW_SELL_PRICE, 340);
    EXPECT_NE(findLabel("선원 판매"), nullptr);
    EXPECT_NE(findTextContaining("선원 2장을 선택하였습니다."), nullptr);
    EXPECT_NE(findTextContaining("340 골드에 판매하시겠습니까?"), nullptr);

    lobby.cardSellOKCallBack(nullptr);
    const auto* sale = side->lastSent(CMD_CREW_SELL);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->header.nParam, 2);
    // The numbers are read back from the request, so the answer names the cards really offered,
    // whatever order the list put them in.
    const int a = bodyInt(*sale, 0), b = bodyInt(*sale, 4);
    EXPECT_TRUE(app().isNetworkDialogShown());

    // Unlike the request, the answer's body has the count in front of the numbers. Its header
    // brings the price, and 1000 + 340 gives the 1340 gold below.
    side->deliverResponse(CMD_CREW_SELL, 340, numbersBody({a, b}));
    EXPECT_EQ(app().m_nGold, 1340);
    EXPECT_EQ(app().m_pCardList->count(), 2u);
    EXPECT_TRUE(toastShown("판매가 완료 되었습니다."));
    EXPECT_TRUE(soundRequested("sound/giftcoin.m4a"));
    EXPECT_FALSE(app().isNetworkDialogShown());
    frame();
    EXPECT_EQ(lobby.listKind, CrewLayer::kSaleTab) << "the sale tab is rebuilt";
    ASSERT_NE(lobby.tableView.get(), nullptr);
    // Two cards are left in the collection, but card 100 is deployed, so the rebuilt list has a
    // single row.
    EXPECT_EQ(lobby.tableView->getNumberOfCells(), 1u);
}

} // namespace
