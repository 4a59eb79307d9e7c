// Purchases through GameApp::showItemBuy: which request each item code sends, what it carries,
// the mineral check, and that a purchase that sends nothing leaves no waiting dialog behind.

#include "LobbyViewFixture.hpp"

#include "model/ShopInfoList.hpp"
#include "wire/Commands.hpp"
#include "ui/GenericP.hpp"

namespace {

// Buys items by code from a small catalogue and checks the request each purchase produces, or that
// there is none. The code leads to a catalogue record, whose amount and price fill the body, and
// the record is remembered in m_pShopItem. That memory outlasts a purchase, so a later code that
// finds no record can still act on the old one.
class ShopPurchase : public LobbyViewTest {
protected:
    MainMenu& lobbyWithCatalogue()
    {
        MainMenu& lobby = lobbyAfterTitle();
        // (code, amount, price)
        const int rows[][3] = {{1001, 1, 500}, {1009, 10, 3000}, {1023, 5000, 120}, {1025, 90000, 800},
                               {1039, 5, 200}, {1040, 3, 150}, {1041, 10, 400}};
        // Code 1041 goes in last on purpose: a later test withdraws it by removing the last
        // record.
        for (const auto& r : rows)
            app().m_pShopList->add(nv::makeRef<ShopInfoList>(r[0], r[1], r[2], "상품", "설명"));
        return lobby;
    }

    void buy(int code)
    {
        // Clears the traces of an earlier purchase, so that a request or waiting dialog found
        // afterwards belongs to this one.
        side->sent.clear();
        app().hideNetworkDialog();
        app().m_nShopKind = code;
        app().showItemBuy(code);
    }
};

TEST_F(ShopPurchase, EachItemCodeSendsItsRequestWithAmountAndPrice)
{
    lobbyWithCatalogue();
    app().m_nMineral = 100000;
    const struct { int code; int16_t command; int amount, price; } cases[] = {
        {1001, CMD_DRAW, 1, 500},          {1009, CMD_DRAW, 10, 3000},       {1023, CMD_BUY_GOLD, 5000, 120},
        {1025, CMD_BUY_GOLD, 90000, 800},  {1039, CMD_BUY_COST_MAX, 5, 200}, {1040, CMD_BUY_FUEL_CAN, 3, 150},
        {1041, CMD_BUY_FUEL_CAN, 10, 400},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.code);
        buy(t.code);
        ASSERT_EQ(side->sent.size(), 1u);
        const auto& sent = side->sent[0];
        EXPECT_EQ(sent.header.nCommand, t.command);
        EXPECT_EQ(sent.header.nParam, t.code);
        // Two four-byte numbers, the amount and then the price.
        EXPECT_EQ(sent.header.nLength, 8);
        ASSERT_EQ(sent.body.size(), 8u);
        EXPECT_EQ(bodyInt(sent, 0), t.amount);
        EXPECT_EQ(bodyInt(sent, 4), t.price);
        EXPECT_TRUE(app().isNetworkDialogShown());
        ASSERT_NE(app().m_pShopItem.get(), nullptr);
        EXPECT_EQ(app().m_pShopItem->nItemNo, t.code);
    }
}

TEST_F(ShopPurchase, MineralItemsNeedTheirPriceInMinerals)
{
    lobbyWithCatalogue();
    // The pair for 1023 tests the limit: 120 minerals just cover the price of 120, while 119 do
    // not.
    const struct { int code; int minerals; bool sent; } cases[] = {
        {1023, 120, true}, {1023, 119, false}, {1039, 199, false}, {1040, 150, true}, {1041, 0, false},
        // Draws are checked by the shop screen before.
        {1009, 0, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.code << " with " << t.minerals);
        app().m_nMineral = t.minerals;
        buy(t.code);
        EXPECT_EQ(side->sent.size(), t.sent ? 1u : 0u);
        EXPECT_EQ(app().isNetworkDialogShown(), t.sent);
        // A toast left over from the case before would also be found here, which is why every
        // round ends by letting time pass.
        EXPECT_EQ(findTextContaining("미네랄이 부족 합니다.") != nullptr, !t.sent);
        EXPECT_EQ(app().m_nMineral, t.minerals);   // the answer deducts, not the request
        advance(3.5);                             // the toast goes
    }
}

TEST_F(ShopPurchase, ClosesThePopupLayerFirst)
{
    MainMenu& lobby = lobbyWithCatalogue();
    app().m_nMineral = 1000;
    lobby.newPopupLayer2();
    ASSERT_NE(lobby.popupLayer2.get(), nullptr);
    buy(1040);
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_EQ(side->sent.size(), 1u);
}

TEST_F(ShopPurchase, ACodeOutsideTheCatalogueKeepsTheRecordBoughtLast)
{
    lobbyWithCatalogue();
    app().m_pShopList->removeAt(app().m_pShopList->count() - 1);   // 1041 is not offered now
    // Enough for either price, so the mineral check cannot be what decides the result.
    app().m_nMineral = 1000;
    buy(1040);
    buy(1041);
    // The helper empties the record of requests first, so this one comes from the second purchase,
    // although it carries code 1040 and its amount of 3.
    ASSERT_EQ(side->sent.size(), 1u);
    EXPECT_EQ(side->sent[0].header.nCommand, CMD_BUY_FUEL_CAN);
    EXPECT_EQ(side->sent[0].header.nParam, 1040);
    EXPECT_EQ(bodyInt(side->sent[0], 0), 3);
}

TEST_F(ShopPurchase, APurchaseThatSendsNothingLeavesNoWaitingDialog)
{
    lobbyWithCatalogue();
    app().m_nMineral = 100000;
    buy(1030);   // not a code the shop sells
    EXPECT_TRUE(side->sent.empty());
    EXPECT_FALSE(app().isNetworkDialogShown());

    // No catalogue at all: nothing to buy.
    app().m_pShopList->clear();
    // The remembered record has to go too. As the test above shows, it would otherwise be bought
    // again when the catalogue has no match.
    app().m_pShopItem.reset();
    buy(1040);
    EXPECT_TRUE(side->sent.empty());
    EXPECT_FALSE(app().isNetworkDialogShown());
}

} // namespace
