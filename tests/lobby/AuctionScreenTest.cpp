// The auction screen from the player's side: the search checks and the search body, pages,
// the buy, sell and status tabs with their checks, and the server's answers 57 to 65, delivered
// through the scripted Java side with bodies built at literal offsets.

#include "LobbyViewFixture.hpp"

#include "auction/AuctionLayer.hpp"
#include "model/AuctionInfo.hpp"
#include "wire/Commands.hpp"
#include "platform/EditBox.hpp"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The write goes through the raw pointer and cannot grow the vector, so the body must already hold
// at least `at` + 4 bytes. Callers size it first, filled with zeros.
void putI32(Bytes& b, std::size_t at, int value) { HVUtil::reverseIntToByte4(b.data(), value, static_cast<int>(at)); }

// The columns the tests vary, in the order of the braces: {5, 101, 1, 40, 100} is seller 5, card
// 101, character 1, ability 40, price 100. listingRows fills the other four columns itself.
struct Listing {
    int seller, cardNo, character, ability, price;
};

// Answer 57: rows of 36 bytes, nine integers: seller, card, character, ability, level, enchant,
// class, gun port, price.
Bytes listingRows(const std::vector<Listing>& rows)
{
    // Full size before the first write, because putI32 never grows the body. No rows give an empty
    // body, which is how an empty page arrives.
    Bytes b(36 * rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row i starts at 36 * i, so the price of the second row lies at 36 + 32 = 68.
        const std::size_t at = 36 * i;
        putI32(b, at + 0, rows[i].seller);
        putI32(b, at + 4, rows[i].cardNo);
        putI32(b, at + 8, rows[i].character);
        putI32(b, at + 12, rows[i].ability);
        // Level, enchant, class and gun port are the same in every row; no test here depends on
        // them.
        putI32(b, at + 16, 3);
        putI32(b, at + 20, 1);
        putI32(b, at + 24, 2);
        putI32(b, at + 28, 10);
        putI32(b, at + 32, rows[i].price);
    }
    return b;
}

// A 140-byte card record at `at`: number, character, class, gun port, formation, a first stat.
void putCard(Bytes& b, std::size_t at, int cardNo)
{
    // Only some of the 140 bytes are written, the last four at `at` + 68; the others keep what the
    // buffer held. `at` lets one body carry several cards, as the status list does with cards at 0
    // and 148.
    putI32(b, at + 0, cardNo);
    putI32(b, at + 4, 2);
    putI32(b, at + 8, 1);
    putI32(b, at + 12, 7);
    putI32(b, at + 16, 0);
    putI32(b, at + 20, 1);
    putI32(b, at + 56, 10);
    putI32(b, at + 60, 1);
    putI32(b, at + 68, 30);
}

// A body holding one card and nothing else, as the answers for the detail, the delivery and the
// cancel carry it.
Bytes cardRecord(int cardNo)
{
    Bytes b(140, 0);
    putCard(b, 0, cardNo);
    return b;
}

// Opens the auction screen with a chosen first page, and finds text boxes by their placeholder,
// since the popups' boxes are not reached through fields here.
class AuctionScreen : public LobbyViewTest {
protected:
    // The player's own key. A listing with seller 77 counts as the player's own; sellers such as 5
    // or 6 are other people.
    static constexpr int kMe = 77;

    // Leaves the screen on the buy tab with its first page answered. The user key is set before
    // the screen opens, so whatever the screen compares with sellers is in place from the start.
    // Without rows the opening search is answered with an empty page.
    AuctionLayer& openAuction(MainMenu& lobby, const std::vector<Listing>& firstPage = {})
    {
        app().m_nUserKey = kMe;
        openMainScreen(lobby);
        lobby.menuCallBack(lobby.auctionButton.get());
        AuctionLayer& screen = present(lobby.auctionLayer, "auction screen");
        EXPECT_EQ(lobby.listKind, AuctionLayer::kBuyTab);
        EXPECT_NE(side->lastSent(CMD_AUCTION_LIST), nullptr) << "the buy tab searches at once";
        // The parameter announces how many rows come and the body holds them. Here the two agree;
        // ShortAnswersReadOnlyWhatArrived makes them differ.
        side->deliverResponse(CMD_AUCTION_LIST, static_cast<int>(firstPage.size()), listingRows(firstPage));
        frame();
        // Forgets the opening search. Without this, a later check that no list request was sent
        // would find this one.
        side->sent.clear();
        return screen;
    }

    // Goes depth first and returns the first box whose placeholder matches exactly, or null if the
    // subtree has none. `node` itself must not be null. A box with another placeholder is not the
    // end of its branch: its children are searched too.
    static nv::EditBox* findBox(nv::Node* node, const std::string& placeholder)
    {
        if (auto* b = dynamic_cast<nv::EditBox*>(node); b && b->getPlaceHolder() == placeholder)
            return b;
        for (const auto& child : node->getChildren())
            if (auto* found = findBox(child.get(), placeholder))
                return found;
        return nullptr;
    }

    // The box with this placeholder, or a fresh one so a failed lookup stops only its case.
    nv::EditBox* box(const std::string& placeholder)
    {
        if (auto* found = findBox(runningScene(), placeholder))
            return found;
        // ADD_FAILURE marks the test as failed but lets it run on, so the caller still needs a box
        // it can use. Text set on the spare reaches no popup, because the spare is never added to
        // the scene.
        ADD_FAILURE() << "no box with the placeholder " << placeholder;
        spare = nv::EditBox::create({10, 10}, "image/auction/bar_sc2.png");
        return spare.get();
    }
    // Keeps the stand-alone box alive after box() returns its raw pointer. The next failed lookup
    // puts a new box here, so a pointer from an earlier one must not be kept.
    nv::RefPtr<nv::EditBox> spare;

    // The numbers shown on the rows, in list order. They tell whether a later page was numbered on
    // from the one before or began again at 1.
    std::vector<int> rowNumbers()
    {
        std::vector<int> numbers;
        for (const auto& row : *app().m_pAuctionList)
            numbers.push_back(row->nRowNo);
        return numbers;
    }
};

// Most rows break a later rule as well as the one they name, so the toast shows which check runs
// first.
TEST_F(AuctionScreen, SearchChecksInTheirOrder)
{
    struct Case {
        int weapon, side;
        std::string max, min, name;
        const char* toast;
    };
    // "abc" with weapon 1 gets the weapon and side toast, so that check comes before the digits.
    // "12a" with 10000 gets the digits toast before the limit. 10000 with 9 gets the upper limit
    // before the lower. 10 with 10 and an unknown name gets the range toast, so equal limits are
    // refused, and before the name is looked up. Only 11 with 10 gets as far as the name.
    const std::vector<Case> cases{
        {1, 0, "abc", "", "", "전체 검색은 '무기'와 '위치'모두 전체만 가능 합니다."},
        {0, 2, "", "", "", "전체 검색은 '무기'와 '위치'모두 전체만 가능 합니다."},
        {0, 0, "12a", "10000", "", "가격은 숫자만 입력 가능합니다."},
        {0, 0, "10000", "9", "", "10000이상은 등록 할 수 없습니다."},
        {0, 0, "", "9", "", "10 이하는 검색 할 수 없습니다."},
        {0, 0, "10", "10", "없는이름", "최대 스탯이 최소 스탯보다 큽니다."},
        {0, 0, "11", "10", "없는이름", "이름 검색결과와 일치하는 값이 없습니다."},
    };
    MainMenu& lobby = lobbyAfterTitle();
    AuctionLayer& screen = openAuction(lobby);
    for (const Case& c : cases) {
        ASSERT_TRUE(tapImage("image/auction/btn_condition_off.png"));
        // The two filters are set on the screen's fields, while prices and name go through the
        // popup's boxes, found by the placeholders 9999, 10 and 전체.
        screen.weaponFilter = c.weapon;
        screen.sideFilter = c.side;
        box("9999")->setText(c.max);
        box("10")->setText(c.min);
        box("전체")->setText(c.name);
        ASSERT_TRUE(tapImage("image/auction/btn_search_off.png"));
        EXPECT_TRUE(toastShown(c.toast)) << c.toast;
        EXPECT_EQ(side->lastSent(CMD_AUCTION_LIST), nullptr) << c.toast;
        // A refused search leaves the popup to be closed by hand, so that the next case opens a
        // fresh one.
        lobby.hidePopup2();
        frame(3.0f);
    }

    // Minimum 10 under maximum 11 and a known name go out.
    ASSERT_TRUE(tapImage("image/auction/btn_condition_off.png"));
    // The last case left both filters at 0, so the weapon and side check passes here without
    // setting them again.
    box("9999")->setText("11");
    box("10")->setText("10");
    // The name is taken from the game's own table, so the test holds whatever character 3 is
    // called. An empty name would search for everything, hence the assertion.
    const std::string known = app().getCardName(3);
    ASSERT_FALSE(known.empty());
    box("전체")->setText(known);
    ASSERT_TRUE(tapImage("image/auction/btn_search_off.png"));
    const auto* sent = side->lastSent(CMD_AUCTION_LIST);
    ASSERT_NE(sent, nullptr);
    // The body carries the number compareCardName finds for the name, not the text. The maximum
    // follows at 12 and the minimum at 16.
    EXPECT_EQ(bodyInt(*sent, 0), app().compareCardName(known));
    EXPECT_EQ(bodyInt(*sent, 12), 11);
    EXPECT_EQ(bodyInt(*sent, 16), 10);
}

// Every box stays untouched, so the request shows what goes out when the player sets only weapon
// and side.
TEST_F(AuctionScreen, FrontWeaponOnTheMiddleSideSearchesPosition10WithTheDefaults)
{
    MainMenu& lobby = lobbyAfterTitle();
    AuctionLayer& screen = openAuction(lobby);
    ASSERT_TRUE(tapImage("image/auction/btn_condition_off.png"));
    EXPECT_NE(findImage("image/auction/text_price.png"), nullptr) << "the sort key's caption";
    // The weapon's caption (the third), then the front gun.
    ASSERT_TRUE(tapNode(screen.searchCaptions[2].get()));
    ASSERT_TRUE(tapImage("image/crew/btn_front_off.png"));
    EXPECT_NE(findImage("image/auction/text_frontfo.png"), nullptr);
    // The side's caption, then the middle.
    ASSERT_TRUE(tapNode(screen.searchCaptions[3].get()));
    ASSERT_TRUE(tapImage("image/auction/btn_md_off.png"));
    EXPECT_NE(findImage("image/auction/text_m.png"), nullptr);
    ASSERT_TRUE(tapImage("image/auction/btn_search_off.png"));
    const auto* sent = side->lastSent(CMD_AUCTION_LIST);
    ASSERT_NE(sent, nullptr);
    // Seven integers of four bytes. Those known from these tests are the name at 0, sort key at 4,
    // maximum at 12, minimum at 16, gun position at 20 and page at 24.
    ASSERT_EQ(sent->body.size(), 28u);
    EXPECT_EQ(bodyInt(*sent, 0), 0);
    EXPECT_EQ(bodyInt(*sent, 4), 2) << "no key chosen: key 2 though the caption shows the price";
    EXPECT_EQ(bodyInt(*sent, 8), 1);
    // Empty price boxes send the limits their placeholders show, 9999 and 10.
    EXPECT_EQ(bodyInt(*sent, 12), 9999);
    EXPECT_EQ(bodyInt(*sent, 16), 10);
    // Weapon and side travel as one number: the front gun in the middle is position 10.
    EXPECT_EQ(bodyInt(*sent, 20), 10);
    EXPECT_EQ(bodyInt(*sent, 24), 1);
}

// The player's side choice stays as chosen: a second search from the popup left open by an empty
// page, and the next page, search the same gun position as the first.
TEST_F(AuctionScreen, ASearchRepeatedFromTheOpenPopupSearchesTheSamePosition)
{
    MainMenu& lobby = lobbyAfterTitle();
    AuctionLayer& screen = openAuction(lobby);
    ASSERT_TRUE(tapImage("image/auction/btn_condition_off.png"));
    ASSERT_TRUE(tapNode(screen.searchCaptions[2].get()));
    ASSERT_TRUE(tapImage("image/crew/btn_left_off.png"));
    ASSERT_TRUE(tapNode(screen.searchCaptions[3].get()));
    ASSERT_TRUE(tapImage("image/auction/btn_left2_off.png"));
    std::vector<int> positions;
    // The empty answer at the end of each round leaves the popup open, so the second round presses
    // search again without choosing anything. Clearing the sent requests first makes sure the
    // position read belongs to this round.
    for (int search = 0; search < 2; ++search) {
        side->sent.clear();
        ASSERT_TRUE(tapImage("image/auction/btn_search_off.png"));
        const auto* sent = side->lastSent(CMD_AUCTION_LIST);
        ASSERT_NE(sent, nullptr);
        positions.push_back(bodyInt(*sent, 20));
        side->deliverResponse(CMD_AUCTION_LIST, 0);
        ASSERT_TRUE(toastShown("매물이 없거나 마지막 페이지 입니다."));
    }
    lobby.hidePopup2();
    side->sent.clear();
    ASSERT_TRUE(tapImage("image/auction/btn_next_off.png"));
    // The third position comes from the next page, which builds its request from the same stored
    // choices without the popup.
    const auto* next = side->lastSent(CMD_AUCTION_LIST);
    ASSERT_NE(next, nullptr);
    positions.push_back(bodyInt(*next, 20));
    EXPECT_EQ(positions, (std::vector<int>{3, 3, 3})) << "left gun on the left side is position 3";
}

// Page 1 has two rows, page 2 adds two more, and page 3 is empty.
TEST_F(AuctionScreen, PagesAppendNumberedOnAndAnEmptyPageStepsBack)
{
    MainMenu& lobby = lobbyAfterTitle();
    AuctionLayer& screen = openAuction(lobby, {{5, 101, 1, 40, 100}, {6, 102, 2, 50, 200}});
    ASSERT_EQ(app().m_pAuctionList->count(), 2u);

    ASSERT_TRUE(tapImage("image/auction/btn_next_off.png"));
    const auto* sent = side->lastSent(CMD_AUCTION_LIST);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(bodyInt(*sent, 24), 2);
    // The answer is appended, not put in place of page 1: cards 103 and 104 become rows 3 and 4,
    // and the table grows to four cells.
    side->deliverResponse(CMD_AUCTION_LIST, 2, listingRows({{7, 103, 3, 60, 300}, {8, 104, 4, 70, 400}}));
    EXPECT_EQ(rowNumbers(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(lobby.tableView->getNumberOfCells(), 4u);

    ASSERT_TRUE(tapImage("image/auction/btn_next_off.png"));
    // The page goes up with the tap, before the answer is known. The empty answer therefore has to
    // take it back from 3 to 2, or the next tap would skip a page.
    EXPECT_EQ(screen.page, 3);
    side->deliverResponse(CMD_AUCTION_LIST, 0);
    EXPECT_EQ(screen.page, 2);
    EXPECT_TRUE(toastShown("매물이 없거나 마지막 페이지 입니다."));
    EXPECT_EQ(app().m_pAuctionList->count(), 4u) << "the pages before stay";
}

// The counterpart to an empty later page: on page 1 there are no earlier rows to keep, so the old
// listing goes.
TEST_F(AuctionScreen, AnEmptyFirstPageEmptiesTheList)
{
    MainMenu& lobby = lobbyAfterTitle();
    AuctionLayer& screen = openAuction(lobby, {{5, 101, 1, 40, 100}});
    ASSERT_TRUE(tapImage("image/auction/btn_9me_off.png"));
    side->deliverResponse(CMD_AUCTION_LIST, 0);
    EXPECT_EQ(app().m_pAuctionList->count(), 0u);
    // The step back stops at page 1; it does not reach 0.
    EXPECT_EQ(screen.page, 1);
    EXPECT_TRUE(toastShown("매물이 없거나 마지막 페이지 입니다."));
}

TEST_F(AuctionScreen, NextPageAndSearchOnlyOnTheBuyTab)
{
    MainMenu& lobby = lobbyAfterTitle();
    // The sell tab needs a card that is not deployed, marked by the last argument 0. Without one
    // it shows a toast instead of a list.
    app().m_pCardList->add(card(31, 3, 0));
    openAuction(lobby);
    ASSERT_TRUE(tapImage("image/crew/btn_crewsell_off.png"));
    ASSERT_EQ(lobby.listKind, AuctionLayer::kSellTab);
    ASSERT_TRUE(tapImage("image/auction/btn_next_off.png"));
    EXPECT_TRUE(toastShown("선원구매 항목에서만 가능 합니다."));
    EXPECT_EQ(side->lastSent(CMD_AUCTION_LIST), nullptr);
}

// Follows one purchase through: touching a row asks for the detail, its answer sets the price,
// buying checks minerals and room, and the answer to the purchase takes the price and the row.
TEST_F(AuctionScreen, OwnListingsAreRefusedOthersOpenAndAreBought)
{
    MainMenu& lobby = lobbyAfterTitle();
    openAuction(lobby, {{kMe, 101, 1, 40, 100}, {5, 102, 2, 50, 150}});
    touchRow(lobby, 0);
    EXPECT_TRUE(toastShown("본인이 올린 카드는 구매 할 수 없습니다."));
    EXPECT_EQ(side->lastSent(CMD_AUCTION_DETAIL), nullptr);

    touchRow(lobby, 1);
    const auto* detail = side->lastSent(CMD_AUCTION_DETAIL);
    ASSERT_NE(detail, nullptr);
    // The card number identifies the listing, not the row touched: row 1 asks for card 102.
    EXPECT_EQ(detail->header.nParam, 102);
    EXPECT_FALSE(app().isNetworkDialogShown());
    side->deliverResponse(CMD_AUCTION_DETAIL, 150, cardRecord(102));
    // The price used for buying comes from the parameter of the detail answer.
    EXPECT_EQ(app().m_nAuctionPrice, 150);
    EXPECT_NE(findLabel("150"), nullptr);

    // One mineral short of the price of 150.
    app().m_nMineral = 149;
    ASSERT_TRUE(tapImage("image/auction/btn_9hagi_off.png"));
    EXPECT_TRUE(toastShown("미네랄이 부족합니다."));
    // Now the minerals suffice, so only the full crew can be the reason for the refusal.
    app().m_nMineral = 200;
    fillCards(app().m_nCrewMax);
    ASSERT_TRUE(tapImage("image/auction/btn_9hagi_off.png"));
    EXPECT_TRUE(toastShown("선원이 머무를 자리가 부족합니다."));
    EXPECT_EQ(side->lastSent(CMD_AUCTION_BUY), nullptr);
    app().m_pCardList->clear();
    ASSERT_TRUE(tapImage("image/auction/btn_9hagi_off.png"));
    const auto* buy = side->lastSent(CMD_AUCTION_BUY);
    ASSERT_NE(buy, nullptr);
    // The price travels in the header and the card number in the body.
    EXPECT_EQ(buy->header.nParam, 150);
    EXPECT_EQ(bodyInt(*buy, 0), 102);

    side->deliverResponse(CMD_AUCTION_BUY, 150);
    // 200 - 150 = 50. The bought card 102 leaves the list and the player's own 101 stays.
    EXPECT_EQ(app().m_nMineral, 50);
    ASSERT_EQ(app().m_pAuctionList->count(), 1u);
    EXPECT_EQ(app().m_pAuctionList->at(0)->nCardNo, 101);
    EXPECT_TRUE(toastShown("이적이 완료되었습니다. 판매현황에서 확인하세요."));
}

TEST_F(AuctionScreen, ACardAlreadySoldChangesNothing)
{
    MainMenu& lobby = lobbyAfterTitle();
    openAuction(lobby, {{5, 102, 2, 50, 150}});
    app().m_nMineral = 500;
    // selectedRow holds a card number here, as a touch would leave it, so a wrong removal would
    // hit the listing for 102.
    lobby.selectedRow = 102;
    // The last argument is the answer's result code. For a purchase, 2 means the card is already
    // sold and 1 brings the cheating verdict; the codes are read per command, since 1 on a cancel
    // means it came too late.
    side->deliverResponse(CMD_AUCTION_BUY, 150, {}, 2);
    EXPECT_TRUE(toastShown("이미 판매 완료된 카드 입니다."));
    EXPECT_EQ(app().m_nMineral, 500);
    EXPECT_EQ(app().m_pAuctionList->count(), 1u);
    EXPECT_FALSE(director().hasEnded());
}

TEST_F(AuctionScreen, TheCheatingVerdictEndsTheGame)
{
    MainMenu& lobby = lobbyAfterTitle();
    openAuction(lobby, {{5, 102, 2, 50, 150}});
    app().m_nMineral = 500;
    side->deliverResponse(CMD_AUCTION_BUY, 150, {}, 1);
    EXPECT_EQ(app().m_nMineral, 500);
    ASSERT_NE(findLabel("부정행위가 발견되어 신고가 접수되었습니다.\n 게임을 종료합니다."), nullptr);
    // The message alone does not end the game; the player's confirmation does.
    EXPECT_FALSE(director().hasEnded());
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    frame(0);
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(AuctionScreen, ListingChecksAndTheFeeAtPrices10And9999)
{
    struct Case {
        std::string price;
        int minerals;
        const char* toast;   // null: sent
        int fee;
    };
    // Each price is tried around its limit: 9 and 10 for the lowest price, 0 and 1 mineral for the
    // fee of 10, 998 and 999 minerals for the fee of 9999. The fees 1 and 999 are a tenth of the
    // price without its fraction.
    const std::vector<Case> cases{
        {"", 1000, "입력하지 않은 항목이 있습니다.", 0},
        {"1a", 1000, "가격은 숫자만 입력 가능합니다.", 0},
        {"9", 1000, "10미네랄 미만은 등록 할 수 없습니다.", 0},
        {"10", 0, "수수료가 부족합니다.", 0},
        {"10", 1, nullptr, 1},
        {"9999", 998, "수수료가 부족합니다.", 0},
        {"9999", 999, nullptr, 999},
    };
    MainMenu& lobby = lobbyAfterTitle();
    app().m_pCardList->add(card(31, 3, 1));   // deployed: not offered
    app().m_pCardList->add(card(32, 3, 0));
    openAuction(lobby);
    ASSERT_TRUE(tapImage("image/crew/btn_crewsell_off.png"));
    ASSERT_EQ(app().m_pAuctionList->count(), 1u);
    EXPECT_EQ(app().m_pAuctionList->at(0)->nCardNo, 32);
    // The player's own card is listed with the player as seller.
    EXPECT_EQ(app().m_pAuctionList->at(0)->nAuctionKey, kMe);
    for (const Case& c : cases) {
        side->sent.clear();
        touchRow(lobby, 0);
        EXPECT_EQ(lobby.selectedRow, 32);
        nv::EditBox* price = box("가격입력");
        ASSERT_NE(price, nullptr);
        price->setText(c.price);
        // Set after the popup opened, so the fee is checked against the minerals held when the
        // player confirms.
        app().m_nMineral = c.minerals;
        ASSERT_TRUE(tapImage("image/common/btn_ok_off.png"));
        const auto* sent = side->lastSent(CMD_AUCTION_REGISTER);
        if (c.toast) {
            EXPECT_TRUE(toastShown(c.toast)) << c.price << " / " << c.minerals;
            EXPECT_EQ(sent, nullptr) << c.price << " / " << c.minerals;
            lobby.hidePopup2();
        } else {
            ASSERT_NE(sent, nullptr) << c.price;
            EXPECT_EQ(sent->header.nParam, std::stoi(c.price));
            EXPECT_EQ(bodyInt(*sent, 0), 32);
            EXPECT_EQ(AuctionLayer::registrationFee(std::stoi(c.price)), c.fee);
            // This request is never answered, so the network dialog is taken down by hand before
            // the next case touches the row.
            app().hideNetworkDialog();
        }
        frame(3.0f);
    }

    // The answer takes the card and the fee; the sell tab is built again, now empty.
    Bytes body(4, 0);
    // The body names the card that was listed and the parameter the fee: 1000 - 999 leaves 1
    // mineral. The deployed card 31 is the one that remains.
    putI32(body, 0, 32);
    app().m_nMineral = 1000;
    side->deliverResponse(CMD_AUCTION_REGISTER, 999, body);
    EXPECT_EQ(app().m_nMineral, 1);
    EXPECT_EQ(app().m_pCardList->count(), 1u);
    EXPECT_TRUE(toastShown("수수료 999 미네랄이 차감 되었습니다."));
    frame();
    // Only the deployed card is left, so the rebuilt tab has nothing to offer.
    EXPECT_TRUE(toastShown("후보 카드가 부족하여 판매 할 수 없습니다."));
}

TEST_F(AuctionScreen, StatusTabProceedsOf100WithFee20Add80)
{
    MainMenu& lobby = lobbyAfterTitle();
    openAuction(lobby);
    ASSERT_TRUE(tapImage("image/auction/btn_status_off.png"));
    ASSERT_NE(side->lastSent(CMD_AUCTION_MY_LIST), nullptr);
    // Two entries of 148 bytes: a card record, then the state at 140 and the price at 144.
    Bytes entries(296, 0);
    putCard(entries, 0, 41);
    putI32(entries, 140, 1);
    // Entry 0 is sold, state 1, for 100. Entry 1 begins at 148, so its state lies at 148 + 140 =
    // 288 and its price at 148 + 144 = 292.
    putI32(entries, 144, 100);
    putCard(entries, 148, 42);
    putI32(entries, 288, 2);
    putI32(entries, 292, 300);
    side->deliverResponse(CMD_AUCTION_MY_LIST, 2, entries);
    ASSERT_EQ(app().m_pAuctionCardList->count(), 2u);
    EXPECT_EQ(app().m_pAuctionCardList->at(1)->nTradeState, 2);
    EXPECT_EQ(app().m_pAuctionCardList->at(1)->nTradePrice, 300);
    ASSERT_NE(lobby.tableView.get(), nullptr);
    EXPECT_EQ(lobby.listKind, AuctionLayer::kStatusTab);
    // The state picks the caption: 1 shows the finished sale, 2 the purchase.
    EXPECT_NE(findImage("image/auction/text_saleend.png"), nullptr);
    EXPECT_NE(findImage("image/auction/text_buy.png"), nullptr);

    side->sent.clear();
    touchRow(lobby, 0);
    ASSERT_TRUE(tapImage("image/auction/btn_gold_off.png"));
    const auto* sent = side->lastSent(CMD_AUCTION_PROCEEDS);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 41);

    app().m_nMineral = 5;
    Bytes proceeds(8, 0);
    putI32(proceeds, 0, 100);
    putI32(proceeds, 4, 20);
    side->deliverResponse(CMD_AUCTION_PROCEEDS, 41, proceeds);
    // The body holds the price and then the fee: 5 + 100 - 20 = 85.
    EXPECT_EQ(app().m_nMineral, 85);
    EXPECT_NE(findLabel("판매 완료"), nullptr);
    side->sent.clear();
    ASSERT_TRUE(tapImage("image/common/btn_ok_off.png"));
    frame();
    // The collected entry 41 is gone once the player has confirmed, and the list is asked for
    // again.
    ASSERT_EQ(app().m_pAuctionCardList->count(), 1u);
    EXPECT_EQ(app().m_pAuctionCardList->at(0)->nCardNo, 42);
    EXPECT_NE(side->lastSent(CMD_AUCTION_MY_LIST), nullptr) << "the status tab runs again";
}

TEST_F(AuctionScreen, DeliveryAndCancelNeedRoomAndBringTheCardBack)
{
    MainMenu& lobby = lobbyAfterTitle();
    openAuction(lobby);
    ASSERT_TRUE(tapImage("image/auction/btn_status_off.png"));
    Bytes entries(296, 0);
    putCard(entries, 0, 41);                 // on sale
    // The state at 140 is left at the zero the body was filled with, which means still on sale.
    // Such an entry offers the cancel button, and state 2 offers the delivery.
    putI32(entries, 144, 100);
    putCard(entries, 148, 42);               // bought
    putI32(entries, 288, 2);
    side->deliverResponse(CMD_AUCTION_MY_LIST, 2, entries);

    // Both ways of getting a card back need a free place, so a full crew has to stop each before
    // anything is sent.
    fillCards(app().m_nCrewMax);
    touchRow(lobby, 0);
    ASSERT_TRUE(tapImage("image/auction/btn_sellc_off.png"));
    EXPECT_TRUE(toastShown("선원이 머무를 자리가 부족하여 취소 할 수 없습니다."));
    lobby.hidePopup2();
    touchRow(lobby, 1);
    ASSERT_TRUE(tapImage("image/auction/btn_hd_off.png"));
    EXPECT_TRUE(toastShown("선원이 머무를 자리가 부족하여 카드를 획득 할 수 없습니다."));
    EXPECT_EQ(side->lastSent(CMD_AUCTION_RECEIVE), nullptr);
    lobby.hidePopup2();
    app().m_pCardList->clear();

    touchRow(lobby, 1);
    ASSERT_TRUE(tapImage("image/auction/btn_hd_off.png"));
    ASSERT_NE(side->lastSent(CMD_AUCTION_RECEIVE), nullptr);
    EXPECT_EQ(side->lastSent(CMD_AUCTION_RECEIVE)->header.nParam, 42);
    // The answer brings the whole card, and the crew list takes it from there.
    side->deliverResponse(CMD_AUCTION_RECEIVE, 42, cardRecord(42));
    ASSERT_EQ(app().m_pCardList->count(), 1u);
    EXPECT_EQ(app().m_pCardList->at(0)->nCardNo, 42);
    EXPECT_TRUE(toastShown("성공적으로 카드를 획득 했습니다."));

    // A cancel that comes too late changes nothing.
    side->deliverResponse(CMD_AUCTION_CANCEL, 41, {}, 1);
    EXPECT_TRUE(toastShown("이미 이적이 완료된 카드 입니다."));
    EXPECT_EQ(app().m_pCardList->count(), 1u);
    // Without a result code the same answer returns the card, and the crew goes from one to two.
    side->deliverResponse(CMD_AUCTION_CANCEL, 41, cardRecord(41));
    EXPECT_EQ(app().m_pCardList->count(), 2u);
}

TEST_F(AuctionScreen, ShortAnswersReadOnlyWhatArrived)
{
    MainMenu& lobby = lobbyAfterTitle();
    openAuction(lobby);
    // Three rows announced, one and a half arrived.
    Bytes rows = listingRows({{5, 101, 1, 40, 100}, {6, 102, 2, 50, 200}});
    // 54 bytes are one row of 36 and half of the next. Only the whole row may be read, although
    // three are announced.
    rows.resize(54);
    side->deliverResponse(CMD_AUCTION_LIST, 3, rows);
    EXPECT_EQ(app().m_pAuctionList->count(), 1u);
    // 200 bytes are one entry of 148 and 52 bytes of a second, which must not be read, although
    // five are announced.
    Bytes entries(200, 0);
    putCard(entries, 0, 41);
    side->deliverResponse(CMD_AUCTION_MY_LIST, 5, entries);
    EXPECT_EQ(app().m_pAuctionCardList->count(), 1u);
}

} // namespace
