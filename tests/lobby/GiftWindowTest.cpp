// Waiting gifts from the player's side: the received-item window and what it credits at once,
// taking a gift with the room checks for cards and ships, the full-collection popups, and the
// received card and ship popups whose button asks for the next gift.

#include "LobbyViewFixture.hpp"

#include "model/ShopInfoList.hpp"
#include "wire/Commands.hpp"
#include "ui/GenericP.hpp"

namespace {

// Checks what the player sees, gains and sends while waiting gifts are handed out. Tests start
// from lobbyAfterTitle(), put money, cards or ships on app(), then call getItemWindow,
// recvCardPopup or recvShipPopup directly where the running game would react to the server. These
// popups share the slot lobby.popupLayer2, and a tap on the confirm picture must empty it. What
// the tap asked for is read from side->sent, so a test that goes through two rounds has to clear
// that record in between. The last test skips the popups and fills a bare ship sheet.
class GiftWindow : public LobbyViewTest {
protected:
    // Title and message are fixed, so a test varies only kind, amount and price. The window is
    // expected to show the message with a space added on each side.
    static nv::RefPtr<ShopInfoList> gift(int kind, int amount, int price)
    {
        return nv::makeRef<ShopInfoList>(kind, amount, price, "선물", "운영자의 선물입니다");
    }

    // Looks for a Label first and then a LabelAtlas under the same tag, because the windows draw
    // words with one and digits with the other. A missing parent or text comes back as a marker
    // string, so the comparison fails with a readable message instead of a crash. The first test
    // also uses "(none)" as the expected value for texts that must be absent.
    std::string textOf(nv::Node* parent, int tag)
    {
        if (!parent)
            return "(no parent)";
        if (auto* label = parent->getChildByTag<nv::Label>(tag))
            return label->getString();
        if (auto* number = parent->getChildByTag<nv::LabelAtlas>(tag))
            return number->getString();
        return "(none)";
    }
};

TEST_F(GiftWindow, CreditsMineralsGoldAndFuelCansAsSoonAsItOpens)
{
    // Each row opens a gift of 250 over 1000 minerals, 2000 gold and 3 cans. Kind 1 gives 1000 +
    // 250 = 1250 minerals, kind 2 gives 2250 gold and kind 5 gives 253 cans. Kinds 3 and 4 credit
    // nothing on opening, and the unknown kind 9 still opens a window, with neither caption nor
    // amount.
    const struct {
        int kind;
        const char* caption;   // null: none
        // Separate from the caption because kind 3 has a caption but shows no amount.
        bool amountShown;
        int minerals, gold, cans;
    } cases[] = {
        {1, " 미네랄 획득 ", true, 1250, 2000, 3},
        {2, " 골드 획득 ", true, 1000, 2250, 3},
        {3, " 선원 획득 ", false, 1000, 2000, 3},
        {4, " 함선 획득 ", true, 1000, 2000, 3},
        {5, " 연료통 획득 ", true, 1000, 2000, 253},
        {9, nullptr, false, 1000, 2000, 3},
    };
    MainMenu& lobby = lobbyAfterTitle();
    for (const auto& t : cases) {
        // Opening the window changes these counters, so they are reset for each row; otherwise
        // kind 2 would start with the 1250 minerals left by kind 1.
        app().m_nMineral = 1000;
        app().m_nGold = 2000;
        app().m_nFuelCan = 3;
        // Without this, the sound requested by an earlier row would satisfy the check for the
        // current one.
        clearSoundRequests();
        lobby.getItemWindow(gift(t.kind, 250, 40).get());

        SCOPED_TRACE(t.kind);
        EXPECT_TRUE(soundRequested("sound/giftcoin.m4a"));
        EXPECT_EQ(app().m_nMineral, t.minerals);
        EXPECT_EQ(app().m_nGold, t.gold);
        EXPECT_EQ(app().m_nFuelCan, t.cans);
        nv::Layer* window = lobby.popupLayer2.get();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getZOrder(), 11);
        EXPECT_EQ(textOf(window, MainMenu::kItemTextTag), " 운영자의 선물입니다 ");
        EXPECT_EQ(textOf(window, MainMenu::kItemCaptionTag), t.caption ? t.caption : "(none)");
        EXPECT_EQ(textOf(window, MainMenu::kItemAmountTag), t.amountShown ? "250" : "(none)");
        EXPECT_NE(findSprite("image/ranking_battle_main/bg.jpg"), nullptr);
        nv::MenuItem* confirm = findMenuItem("image/common/btn_confirm_off.png");
        ASSERT_NE(confirm, nullptr);
        // The button's tag holds the gift kind, the same number the later tests find in nParam of
        // the request.
        EXPECT_EQ(confirm->getTag(), t.kind);
        EXPECT_EQ(lobby.giftItem.get() ? lobby.giftItem->nItemNo : -1, t.kind);
    }
    // One window at a time.
    EXPECT_EQ(findAll([](nv::Node& n) {
        auto* s = dynamic_cast<nv::Sprite*>(&n);
        return s && s->getTexturePath() == "image/common/popup.png";
    }).size(), 1u);
    // Six windows were opened and none confirmed, so crediting on opening must not send anything
    // by itself.
    EXPECT_TRUE(side->sent.empty());
}

TEST_F(GiftWindow, ConfirmingAnItemGiftNamesItInTheRequest)
{
    MainMenu& lobby = lobbyAfterTitle();
    fillCards(5);
    app().m_nCrewMax = 5;   // a full card list does not matter for items
    auto item = gift(2, 500, 31);
    item->nPrice = 1;       // the request carries the second price
    item->nPrice2 = 77;
    lobby.getItemWindow(item.get());
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));

    EXPECT_TRUE(soundRequested("sound/button.m4a"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    ASSERT_EQ(side->sent.size(), 1u);
    const auto& sent = side->sent[0];
    EXPECT_EQ(sent.header.nCommand, CMD_GIFT_ACCEPT);
    EXPECT_EQ(sent.header.nParam, 2);
    // The body is two four-byte integers, the amount at offset 0 and the price at offset 4.
    EXPECT_EQ(sent.header.nLength, 8);
    ASSERT_EQ(sent.body.size(), 8u);
    EXPECT_EQ(bodyInt(sent, 0), 500);
    EXPECT_EQ(bodyInt(sent, 4), 77);
    EXPECT_TRUE(app().isNetworkDialogShown());
}

TEST_F(GiftWindow, CardGiftNeedsRoomInTheCardList)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nCrewMax = 50;
    // 49 cards against a limit of 50 is the last count that still leaves room for one more.
    fillCards(49);
    lobby.getItemWindow(gift(3, 1, 12).get());
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    ASSERT_EQ(side->sent.size(), 1u);
    EXPECT_EQ(side->sent[0].header.nCommand, CMD_GIFT_CARD);
    EXPECT_EQ(side->sent[0].header.nParam, 3);
    EXPECT_EQ(bodyInt(side->sent[0], 0), 1);
    EXPECT_EQ(bodyInt(side->sent[0], 4), 12);
    EXPECT_FALSE(lobby.popup->isGenericShown());
}

TEST_F(GiftWindow, CardGiftWithAFullCardListIsRefusedAndTheLoadingGoesOn)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nCrewMax = 50;
    fillCards(50);
    lobby.getItemWindow(gift(3, 1, 12).get());
    // The room check belongs to the confirm tap, not to the opening: the window opens although the
    // list is already full.
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));

    EXPECT_TRUE(side->sent.empty());
    EXPECT_FALSE(app().isNetworkDialogShown());
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    // This popup's button has the same picture as the gift window's, so the next tap on that image
    // lands here now that the window is closed.
    ASSERT_TRUE(lobby.popup->isGenericShown());
    EXPECT_NE(findLabel("선원 보유공간 부족"), nullptr);
    EXPECT_NE(findLabel("선원이 머무를 공간아 부족합니다.\n판매를 통해 공간을 확보하신 뒤에 다시 접속해 주세요."), nullptr);

    // The refused gift still waits on the server; asking again would bring it back, so the
    // chain goes on to the battle constants and the main screen.
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_FALSE(lobby.popup->isGenericShown());
    EXPECT_EQ(lobby.giftItem.get(), nullptr);
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_GAME_CONSTANTS}));
    EXPECT_EQ(side->sent[0].bodyLength, 0);
    EXPECT_TRUE(app().isNetworkDialogShown());
}

TEST_F(GiftWindow, ShipGiftNeedsRoomInTheShipList)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nShipMax = 3;
    // Two ships against a limit of 3 leave one place. The third ship added below fills the list,
    // and the ship in use counts towards the limit like the others.
    app().m_pShipList->add(ship(1, 1, 1));
    app().m_pShipList->add(ship(2, 1, 0));
    lobby.getItemWindow(gift(4, 1, 5).get());
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    ASSERT_EQ(sentCommands(), (std::vector<int>{CMD_GIFT_SHIP}));
    EXPECT_EQ(side->sent[0].header.nParam, 4);

    // Drops the first half's request and waiting dialog, so the empty check below speaks only for
    // the second tap.
    side->sent.clear();
    app().hideNetworkDialog();
    app().m_pShipList->add(ship(3, 1, 0));
    lobby.getItemWindow(gift(4, 1, 5).get());
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_TRUE(side->sent.empty());
    EXPECT_NE(findLabel("함선 보유공간 부족"), nullptr);
    EXPECT_NE(findLabel("함선이 머무를 공간이 부족합니다.\n판매를 통해 공간을 확보하신 뒤에 다시 접속해 주세요."), nullptr);
}

TEST_F(GiftWindow, ReceivedCardShowsTheCardAndAsksForTheNextGift)
{
    MainMenu& lobby = lobbyAfterTitle();
    CardInfo::Stats stats{};
    // Every stat gets a different value, so one drawn under the wrong tag is noticed: index 0
    // shows "1" and index 17 shows "18".
    for (std::size_t i = 0; i < stats.size(); ++i)
        stats[i] = static_cast<int>(i) + 1;
    auto received = nv::makeRef<CardInfo>(77, 16, 24, 12, 0, 1, "셀나", 5, 1, 0, 50, 3, 2, stats);
    lobby.recvCardPopup(received.get());

    nv::Layer* layer = lobby.popupLayer2.get();
    ASSERT_NE(layer, nullptr);
    auto* face = layer->getChildByTag<nv::Sprite>(MainMenu::kRecvPictureTag);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getTexturePath(), "image/card/card_bg.png");
    auto* portrait = face->getChildByTag<nv::Sprite>(CardInfo::kFacePortraitTag);
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->getTexturePath(), "image/card/cardImg/card_16.png");
    auto* sheet = layer->getChildByTag<nv::Sprite>(MainMenu::kRecvSheetTag);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getTexturePath(), "image/crew/crew_status.png");
    EXPECT_EQ(textOf(sheet, MainMenu::kInfoStatTag), "1");
    EXPECT_EQ(textOf(sheet, MainMenu::kInfoStatTag + 17), "18");
    EXPECT_EQ(textOf(sheet, MainMenu::kInfoWeaponTag), "하단포");
    EXPECT_EQ(textOf(sheet, MainMenu::kInfoSideTag), "우측");

    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_GIFT_CHECK}));
    EXPECT_EQ(side->sent[0].bodyLength, 0);
    EXPECT_TRUE(app().isNetworkDialogShown());
}

TEST_F(GiftWindow, ReceivedShipShowsItsSheetAndAsksForTheNextGift)
{
    MainMenu& lobby = lobbyAfterTitle();
    // The weapon kinds are 3 and 0, their values 12 and 9. The second slot must show 0 although
    // its value is 9, because kind 0 means an empty slot.
    auto received = nv::makeRef<BattleShipInfo>(5, 4, "샤크", 0, BattleShipInfo::Triple{11, 12, 13},
                                                BattleShipInfo::Triple{21, 22, 23}, 3, 0, 12, 9);
    lobby.recvShipPopup(received.get());

    nv::Layer* layer = lobby.popupLayer2.get();
    ASSERT_NE(layer, nullptr);
    auto* picture = layer->getChildByTag<nv::Sprite>(MainMenu::kRecvPictureTag);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTexturePath(), "image/card/4.png");
    EXPECT_NE(findLabel("샤크"), nullptr);
    auto* sheet = layer->getChildByTag<nv::Sprite>(MainMenu::kRecvSheetTag);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getTexturePath(), "image/battleship/bg_bsstatus.png");
    // The six stats sit under consecutive tags, the first triple and then the second, so 21 is
    // found at kShipStatTag + 3.
    const char* stats[] = {"11", "12", "13", "21", "22", "23"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(textOf(sheet, MainMenu::kShipStatTag + i), stats[i]) << i;
    auto* second = sheet->getChildByTag(MainMenu::kShipStatTag + 1);
    auto* first = sheet->getChildByTag(MainMenu::kShipStatTag);
    ASSERT_TRUE(first && second);
    // The y axis points up, so a positive difference puts the second stat 20 below the first.
    EXPECT_FLOAT_EQ(first->getPositionY() - second->getPositionY(), 20.0f);
    // First slot: left gun 12; second slot empty, its value shown as 0.
    EXPECT_EQ(textOf(sheet, MainMenu::kShipWeaponNameTag), "좌측포");
    EXPECT_EQ(textOf(sheet, MainMenu::kShipWeaponValueTag), "12");
    EXPECT_EQ(textOf(sheet, MainMenu::kShipWeaponNameTag + 1), "없음");
    EXPECT_EQ(textOf(sheet, MainMenu::kShipWeaponValueTag + 1), "0");

    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_GIFT_CHECK}));
}

TEST_F(GiftWindow, ShipSheetNamesEveryWeaponKind)
{
    MainMenu& lobby = lobbyAfterTitle();
    const struct { int kind; const char* name; } cases[] = {
        {1, "상단포"}, {2, "하단포"}, {3, "좌측포"}, {4, "우측포"}, {5, "전방포"}, {0, "없음"}, {6, "없음"}, {-1, "없음"},
    };
    // One sheet serves all the cases, so labels left over from the previous ship would show up in
    // the texts or in the final count.
    auto sheet = nv::Sprite::create("image/battleship/bg_bsstatus.png");
    for (const auto& t : cases) {
        // Both slots get the same kind but different values, 7 and 8, so mixing up the slots would
        // fail.
        auto s = nv::makeRef<BattleShipInfo>(1, 1, "", 1, BattleShipInfo::Triple{}, BattleShipInfo::Triple{}, t.kind,
                                             t.kind, 7, 8);
        lobby.setShipStat(s.get(), sheet.get());
        EXPECT_EQ(textOf(sheet.get(), MainMenu::kShipWeaponNameTag), t.name) << t.kind;
        // Only kind 0 blanks the values. Kinds 6 and -1 are also named as empty, yet still show 7
        // and 8.
        EXPECT_EQ(textOf(sheet.get(), MainMenu::kShipWeaponValueTag), t.kind == 0 ? "0" : "7") << t.kind;
        EXPECT_EQ(textOf(sheet.get(), MainMenu::kShipWeaponValueTag + 1), t.kind == 0 ? "0" : "8") << t.kind;
    }
    // Ten children are six stats, two weapon names and two weapon values.
    EXPECT_EQ(sheet->getChildrenCount(), 10u);   // rebuilt, not stacked
}

} // namespace
