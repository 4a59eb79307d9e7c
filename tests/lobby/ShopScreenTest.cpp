// The shop from the player's side: the catalogue answer opens the screen, the draw buttons with
// the crew quarters' room, the purchases of each tab, their answers, and the draw sequence that
// shows every drawn card and ship before the shop comes back.

#include "LobbyViewFixture.hpp"

#include "shop/ShopLayer.hpp"
#include "model/ShopInfoList.hpp"
#include "wire/Commands.hpp"

#include <string>
#include <vector>

namespace {

// Drives the shop through taps and scripted answers, checking both what the client sends and how
// an answer changes gold, minerals, cards and ships. A purchase runs from the chosen item code in
// m_nShopKind through a confirmation popup to a request, and the balance changes when the answer
// arrives. Draws take a longer path: their answer fills separate lists of drawn cards and ships,
// which are shown one by one and then emptied. Balances and card counts live on the app, so tests
// set them before the tap that depends on them.
class ShopScreen : public LobbyViewTest {
protected:
    // Opens the main screen first because the shop button belongs to it, then answers the
    // catalogue request with the item count as parameter. Requests recorded up to here are
    // dropped, so a later search for a draw or purchase cannot find an older one. A test can pass
    // its own catalogue to change prices.
    ShopLayer& openShop(MainMenu& lobby, const std::vector<Item>& items = fullCatalogue())
    {
        openMainScreen(lobby);
        lobby.menuCallBack(lobby.shopButton.get());
        EXPECT_NE(side->lastSent(CMD_SHOP_LIST), nullptr);
        side->deliverResponse(CMD_SHOP_LIST, static_cast<int>(items.size()), catalogueBody(items));
        side->sent.clear();
        return present(lobby.shopLayer, "shop screen");
    }

    // A draw answer: unused, price paid, cards (140-byte records), ships (72-byte records).
    static std::vector<unsigned char> drawBody(int price, const std::vector<int>& cardNos, const std::vector<int>& shipNos)
    {
        // Both counts are part of the body, and the ship count is present even when no ship was
        // drawn. Two cards and one ship take 12 + 280 + 4 + 72 = 368 bytes; one card alone takes
        // 156.
        std::vector<unsigned char> body(12 + 140 * cardNos.size() + 4 + 72 * shipNos.size());
        put(body, 4, price);
        put(body, 8, static_cast<int>(cardNos.size()));
        for (std::size_t i = 0; i < cardNos.size(); ++i) {
            const std::size_t at = 12 + 140 * i;
            put(body, at, cardNos[i]);
            put(body, at + 4, 7);    // character
            put(body, at + 8, 2);    // class
            put(body, at + 12, 3);   // gun port
            put(body, at + 60, 1);   // level
            put(body, at + 68, 40);  // first base value
        }
        // The ship count has no fixed place, as it follows the last card record: at 152 after one
        // card, at 292 after two.
        const std::size_t ships = 12 + 140 * cardNos.size();
        put(body, ships, static_cast<int>(shipNos.size()));
        for (std::size_t i = 0; i < shipNos.size(); ++i) {
            const std::size_t at = ships + 4 + 72 * i;
            put(body, at, shipNos[i]);
            put(body, at + 4, 10);   // ship type
            put(body, at + 32, 90);  // first hull value
        }
        return body;
    }
};

TEST_F(ShopScreen, TheCatalogueOpensTheCrewTabWithTheRedCapsuleChosen)
{
    MainMenu& lobby = lobbyAfterTitle();
    ShopLayer& screen = openShop(lobby);
    EXPECT_EQ(screen.getParent(), lobby.menuLayer.get());
    EXPECT_EQ(app().m_pShopList->count(), fullCatalogue().size());
    EXPECT_EQ(app().m_pShopList->at(0)->strItemName, "상품");
    EXPECT_EQ(screen.currentTab, ShopLayer::kCrewTab);
    // 1008 is the single draw of the red capsule, the item that is chosen without any tap.
    EXPECT_EQ(app().m_nShopKind, 1008);
    ASSERT_NE(screen.infoLabel.get(), nullptr);
    EXPECT_EQ(screen.infoLabel->getString(), "뽑기 8");
    EXPECT_FALSE(screen.buyButton->isVisible()) << "draws have their own buttons";
    EXPECT_FALSE(app().isNetworkDialogShown());
}

TEST_F(ShopScreen, TenDrawsNeedElevenFreePlacesOneDrawNeedsOne)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nCrewMax = 40;
    app().m_nMineral = 1000;
    ShopLayer& screen = openShop(lobby);

    // Ten free places would hold ten cards, yet the ten-draw is refused: the limit tested is
    // eleven. The next step frees one more place and the same tap goes through to the popup.
    fillCards(30);   // 10 free places
    ASSERT_TRUE(tapImage("image/shop/btn_10rootup_off.png"));
    EXPECT_TRUE(toastShown("선원이 머무를 자리가 부족합니다"));
    EXPECT_EQ(app().m_nShopKind, 1008) << "the choice falls back to the single draw";
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);

    app().m_pCardList->removeAt(0);   // 11 free places
    ASSERT_TRUE(tapImage("image/shop/btn_10rootup_off.png"));
    EXPECT_EQ(app().m_nShopKind, 1009);
    ASSERT_NE(lobby.popupLayer2.get(), nullptr);
    EXPECT_NE(findLabel("아이템을 구매 하시겠습니까?"), nullptr);
    ASSERT_TRUE(tapImage("image/common/btn_cancle_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);

    fillCards(10);   // 39 of 40: one free place
    // Set by hand, so the single draw below does not depend on what the cancelled ten-draw left
    // chosen.
    app().m_nShopKind = 1008;
    ASSERT_TRUE(tapImage("image/shop/btn_rootup_off.png"));
    ASSERT_NE(lobby.popupLayer2.get(), nullptr);
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    const auto* sent = side->lastSent(CMD_DRAW);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 1008);
    // The request names the item in its header parameter, and its body is two integers: 1 for a
    // single draw, then the price of 100.
    ASSERT_EQ(sent->body.size(), 8u);
    EXPECT_EQ(bodyInt(*sent, 0), 1);
    EXPECT_EQ(bodyInt(*sent, 4), 100);
    (void)screen;
}

TEST_F(ShopScreen, ADrawPaidInGoldNeedsTheGold)
{
    MainMenu& lobby = lobbyAfterTitle();
    // One short of the price of 100, so the refusal is tested right at its limit.
    app().m_nGold = 99;
    ShopLayer& screen = openShop(lobby);
    // The screen opens on a capsule paid in minerals, so the one paid in gold has to be chosen
    // before the draw button is tapped.
    screen.crewSelectCallback(screen.itemButton(1001));
    ASSERT_TRUE(tapImage("image/shop/btn_rootup_off.png"));
    EXPECT_TRUE(toastShown("골드가 부족 합니다."));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_EQ(side->lastSent(CMD_DRAW), nullptr);
}

// A ten-draw refused for its price leaves the single draw chosen: the one-draw button then buys
// one capsule, not ten.
TEST_F(ShopScreen, ARefusedTenDrawLeavesTheSingleDrawChosen)
{
    struct Case {
        const char* capsule;
        int single;
        const char* toast;
    };
    MainMenu& lobby = lobbyAfterTitle();
    // Changes a copy of the catalogue so that the ten-draws cost 1000 while the single draws stay
    // at 100. A balance of 500 then refuses the first and still pays for the second.
    std::vector<Item> items = fullCatalogue();
    for (Item& item : items)
        if (item.code == 1004 || item.code == 1005 || item.code == 1009)
            item.price = 1000;
    openShop(lobby, items);
    for (const Case& c : {Case{"image/shop/capsule_r_off.png", 1008, "미네랄이 부족 합니다."},
                          Case{"image/shop/capsule_m_off.png", 1002, "미네랄이 부족 합니다."},
                          Case{"image/shop/capsule_g_off.png", 1001, "골드가 부족 합니다."}}) {
        SCOPED_TRACE(c.single);
        // Both balances are filled, so the toast shows which of them the capsule is priced in.
        app().m_nGold = app().m_nMineral = 500;
        side->sent.clear();
        advance(4.0);   // the previous toast goes
        ASSERT_TRUE(tapImage(c.capsule));
        ASSERT_TRUE(tapImage("image/shop/btn_10rootup_off.png"));
        EXPECT_TRUE(toastShown(c.toast));
        EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
        EXPECT_EQ(app().m_nShopKind, c.single);

        // The capsule is not tapped again here: the request must carry the single code purely
        // because the refusal put it back.
        ASSERT_TRUE(tapImage("image/shop/btn_rootup_off.png"));
        ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
        const auto* sent = side->lastSent(CMD_DRAW);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->header.nParam, c.single);
        EXPECT_EQ(bodyInt(*sent, 0), 1);
        EXPECT_EQ(bodyInt(*sent, 4), 100);
        // No answer to the draw is delivered in this loop, so the test takes the waiting dialog
        // down itself before the next capsule.
        app().hideNetworkDialog();
    }
}

TEST_F(ShopScreen, EachTabsPurchaseSendsItsCommandAndItsAnswerCredits)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nMineral = 30;   // exactly one item of the other tab
    app().m_nFuelCan = 2;
    ShopLayer& screen = openShop(lobby);
    ASSERT_TRUE(tapImage("image/shop/btn_cvg_off.png"));
    EXPECT_EQ(screen.currentTab, ShopLayer::kOtherTab);
    EXPECT_EQ(app().m_nShopKind, 1041) << "the other tab opens on the larger fuel cans";
    ASSERT_TRUE(screen.highlight.get() && screen.highlight->isVisible());
    // Moves from the preselected 1041 to 1040, whose price is exactly the 30 minerals available;
    // the changed info text shows that the choice took effect.
    screen.otherSelectCallback(screen.itemButton(1040));
    EXPECT_EQ(screen.infoLabel->getString(), "기타");
    ASSERT_TRUE(tapImage("image/shop/btn_9m_off.png"));
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    const auto* sent = side->lastSent(CMD_BUY_FUEL_CAN);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 1040);

    // A purchase answer holds the amount gained and then the price paid, with the item code as its
    // parameter. Here the cans go from 2 to 2 + 10 = 12 and the minerals from 30 to 0.
    std::vector<unsigned char> paid(8);
    put(paid, 0, 10);
    put(paid, 4, 30);
    side->deliverResponse(CMD_BUY_FUEL_CAN, 1040, paid);
    EXPECT_EQ(app().m_nFuelCan, 12);
    EXPECT_EQ(app().m_nMineral, 0) << "exactly the price leaves 0";
    EXPECT_TRUE(toastShown("성공적으로 구매가 완료 되었습니다."));
    // The screen reference is used again after the answer, so the test relies on the same shop
    // layer staying open, still on the tab of the purchase.
    EXPECT_EQ(screen.currentTab, ShopLayer::kOtherTab);

    ASSERT_TRUE(tapImage("image/shop/btn_gh_off.png"));
    EXPECT_EQ(app().m_nShopKind, 1025);
    // The gold answer uses the same layout: 5 + 40000 gives 40005 gold, and the price of 50
    // empties the minerals.
    app().m_nMineral = 50;
    app().m_nGold = 5;
    ASSERT_TRUE(tapImage("image/shop/btn_9m_off.png"));
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    ASSERT_NE(side->lastSent(CMD_BUY_GOLD), nullptr);
    std::vector<unsigned char> gold(8);
    put(gold, 0, 40000);
    put(gold, 4, 50);
    side->deliverResponse(CMD_BUY_GOLD, 1025, gold);
    EXPECT_EQ(app().m_nGold, 40005);
    EXPECT_EQ(app().m_nMineral, 0);
    EXPECT_TRUE(toastShown("성공적으로 골드가 구매 되었습니다."));
    EXPECT_EQ(screen.currentTab, ShopLayer::kGoldTab);

    // This answer is delivered without a purchase before it, which tests the crediting alone. The
    // price is 0, and the limit is compared with its value just before because the test never sets
    // it.
    std::vector<unsigned char> cost(8);
    put(cost, 0, 5);
    put(cost, 4, 0);
    const int before = app().m_nCrewCostMax;
    side->deliverResponse(CMD_BUY_COST_MAX, 1037, cost);
    EXPECT_EQ(app().m_nCrewCostMax, before + 5);
}

TEST_F(ShopScreen, TwoCardsAndAShipAreShownCardCardShipThenTheShop)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nMineral = 500;
    openShop(lobby);
    const std::size_t cardsBefore = app().m_pCardList->count();
    // The drawn cards go into two lists: the draw list that feeds the sequence and the player's
    // collection, which grows by two. The price in the body, 100, is what lowers the minerals to
    // 400.
    side->deliverResponse(CMD_DRAW, 1008, drawBody(100, {71, 72}, {9}));
    EXPECT_EQ(app().m_nMineral, 400);
    ASSERT_EQ(app().m_pDrawCardList->count(), 2u);
    ASSERT_EQ(app().m_pDrawShipList->count(), 1u);
    ASSERT_EQ(app().m_pCardList->count(), cardsBefore + 2);
    EXPECT_FALSE(app().m_pCardList->items().back()->drawMark) << "the collection's copies carry no mark";
    EXPECT_TRUE(soundRequested("sound/enchant_draw1.mp3"));

    advance(8 * 0.15 + 0.5);   // the effect, then the first card
    std::vector<std::string> shown;
    // Three pictures are expected, and the fourth pass is there to catch one too many. A picture
    // still showing then would be added to the list and fail the comparison; otherwise the loop
    // ends at the missing sprite.
    for (int step = 0; step < 4; ++step) {
        // The layer is looked up again on each pass because it is gone once the last picture has
        // been confirmed.
        nv::Node* picture = lobby.drawLayer ? lobby.drawLayer->getChildByTag(MainMenu::kRecvPictureTag) : nullptr;
        auto* sprite = dynamic_cast<nv::Sprite*>(picture);
        if (!sprite)
            break;
        shown.push_back(sprite->getTexturePath());
        ASSERT_TRUE(tapImage("image/common/btn_ok_off2.png"));
        frame();
    }
    // Both cards share one background image, so this proves the order of kinds and not which card
    // came first. The ship's picture follows its type, 10 in drawBody, and not its number, 9.
    EXPECT_EQ(shown, (std::vector<std::string>{"image/card/card_bg.png", "image/card/card_bg.png", "image/card/10.png"}));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_EQ(lobby.drawLayer.get(), nullptr);
    EXPECT_TRUE(app().m_pDrawCardList->empty());
    EXPECT_TRUE(app().m_pDrawShipList->empty());
    ASSERT_NE(lobby.shopLayer.get(), nullptr);
    EXPECT_EQ(lobby.shopLayer->currentTab, ShopLayer::kCrewTab);
}

TEST_F(ShopScreen, ADrawWithoutShipsEmptiesTheDrawnShips)
{
    MainMenu& lobby = lobbyAfterTitle();
    // A ship left from before is planted here; without it the list would be empty anyway and the
    // check would prove nothing.
    app().m_pDrawShipList->add(ship(5, 2, 0));
    openShop(lobby);
    side->deliverResponse(CMD_DRAW, 1001, drawBody(100, {71}, {}));
    EXPECT_TRUE(app().m_pDrawShipList->empty());
    EXPECT_EQ(app().m_pDrawCardList->count(), 1u);
}

TEST_F(ShopScreen, TheLeaguesFuelCanPathOpensTheOtherItemsTab)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nFuel = 0;
    app().m_nFuelCan = 0;
    app().m_pShipList->add(ship(1, 2, 1));
    // The steps of openShop are written out because the flag has to be set between opening the
    // main screen and pressing the shop button.
    openMainScreen(lobby);
    lobby.shopToFuelCans = true;   // as the fuel bar leaves it when there is no can
    lobby.menuCallBack(lobby.shopButton.get());
    const auto items = fullCatalogue();
    side->deliverResponse(CMD_SHOP_LIST, static_cast<int>(items.size()), catalogueBody(items));
    ASSERT_NE(lobby.shopLayer.get(), nullptr);
    EXPECT_EQ(lobby.shopLayer->currentTab, ShopLayer::kOtherTab);
    EXPECT_FALSE(lobby.shopToFuelCans) << "the flag is used once";
}

} // namespace
