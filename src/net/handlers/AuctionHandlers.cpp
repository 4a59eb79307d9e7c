// Responses of the auction house: search pages (57), a listing's detail (64), purchase (58),
// listing a card (59), one's own sales and purchases (60), cancel (65), proceeds (62) and
// delivery (61). The server decides every trade; these apply its answer to GameApp's lists and
// refresh the auction screen, if it is still open.

#include "net/Dispatcher.hpp"
#include "net/handlers/HandlerSupport.hpp"

#include "app/GameApp.hpp"
#include "model/AuctionInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/RecordReaders.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/views/AuctionView.hpp"
#include "net/views/LobbyView.hpp"
#include "net/views/Screens.hpp"
#include "wire/Bodies.hpp"
#include "wire/Commands.hpp"
#include "wire/RecordLayouts.hpp"
#include "platform/Log.hpp"
#include "rules/Formulas.hpp"
#include "rules/Saturate.hpp"

#include <cstdint>
#include <string>

namespace {

using handlers::redrawLobby;
using handlers::toast;

// cFlag has a meaning per command: 1 is kFlagCheating in onBuy but kFlagTooLate in onCancel.
constexpr uint8_t kFlagCheating = 1;
constexpr uint8_t kFlagSoldOut = 2;
constexpr uint8_t kFlagTooLate = 1;
constexpr std::size_t kListingSize = wire::AuctionRecord::kSize;
constexpr std::size_t kEntrySize = wire::AuctionEntryRecord::kSize;

// Null when there is no auction screen. Handlers test for that and still apply the answer to
// GameApp's data.
AuctionView* screen(GameApp& app) { return app.screens().auction(); }

// Creates the list on first use. It returns the member itself by reference, so the new list is
// stored in GameApp and not in a temporary.
nv::RefPtr<nv::RefArray<AuctionInfo>>& listings(GameApp& app)
{
    if (!app.m_pAuctionList)
        app.m_pAuctionList = nv::makeRef<nv::RefArray<AuctionInfo>>();
    return app.m_pAuctionList;
}

// Reruns a tab of the auction screen from an action, after this answer is handled.
void rerunTab(GameApp& app, AuctionView::Tab tab)
{
    if (AuctionView* auction = screen(app))
        auction->rerunTab(tab);
}

void onSearch(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    AuctionView* auction = screen(app);
    auto& list = listings(app);
    // Page 1, or an answer without a screen, starts a new list; a later page is appended to the
    // rows already there.
    if (!auction || auction->auctionPage() <= 1)
        list->clear();
    const wire::PacketReader body = packet.bodyReader();
    // The header's nParam is the number of rows announced; fitCount holds it to the whole records
    // the body really carries, so the loop does not decode past the end.
    const std::size_t n = body.fitCount(0, kListingSize, packet.header.nParam);
    if (n == 0) {
        // An empty page: the rows of the pages before stay; the page number steps back.
        if (auction && auction->auctionPage() > 1)
            auction->stepPageBack();
        toast(app, "매물이 없거나 마지막 페이지 입니다.");
        return;
    }
    // Taken before the loop adds rows, so numbering runs on across pages: with 20 rows present,
    // the first new one gets 20 + 0 + 1 = 21.
    const std::size_t before = list->count();
    for (std::size_t i = 0; i < n; ++i) {
        const wire::AuctionRecord r = wire::decodeAuction(body, i * kListingSize);
        auto row = nv::makeRef<AuctionInfo>(r.seller, r.cardNo, r.character, r.basicAbility, r.level, r.enchant, r.cls,
                                            r.cannon, r.price, static_cast<int>(before + i + 1),
                                            app.get_GradeStar(r.basicAbility),
                                            rules::starCountOfGrade(app.getCardGrade(r.basicAbility)));
        row->strName = app.getCardName(r.character);
        list->add(row);
    }
    if (auction)
        auction->showAuctionPage();
}

// The price comes in the header and the card in the body. The card is shown in the trade popup and
// is not added to m_pCardList, since nothing has been bought yet; its number and price are kept in
// GameApp.
void onDetail(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    app.m_nAuctionPrice = packet.header.nParam;
    nv::RefPtr<CardInfo> card = record::readCard(packet.bodyReader(), 0);
    if (AuctionView* auction = screen(app))
        auction->initTradePopup(card.get(), app.m_nAuctionPrice);
    app.m_nAuctionCardNo = card->nCardNo;
}

// Both refusals return before any minerals are taken or a row is removed. The popup is hidden
// first, so it closes whatever the answer says.
void onBuy(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    LobbyView* lobby = handlers::lobby(app);
    if (lobby)
        lobby->hidePopup2();
    if (packet.header.cFlag == kFlagCheating) {
        app.screens().showGameEndVerdict("부정행위가 발견되어 신고가 접수되었습니다.\n 게임을 종료합니다.");
        return;
    }
    if (packet.header.cFlag == kFlagSoldOut) {
        toast(app, "이미 판매 완료된 카드 입니다.");
        return;
    }
    // nParam is the amount to take off. It is widened to 64 bits before the minus sign because
    // negating the smallest int would overflow.
    rules::addTo(app.m_nMineral, -int64_t{packet.header.nParam});
    redrawLobby(app);
    AuctionView* auction = screen(app);
    // The value of selectedRow() is matched against nCardNo, so it serves here as a card number
    // and not as a position in the list. Without a screen the search is for 0; when no row
    // matches, nothing is removed.
    const int bought = auction ? auction->selectedRow() : 0;
    if (AuctionInfo* row = numbered(app.m_pAuctionList.get(), &AuctionInfo::nCardNo, bought))
        app.m_pAuctionList->remove(row);
    // Reloaded after the removal so that the table is rebuilt from the shortened list.
    if (auction)
        auction->reloadTableView();
    toast(app, "이적이 완료되었습니다. 판매현황에서 확인하세요.");
}

// The fee is in the header and the card number in the body. The listed card leaves the player's
// own cards; if it is not found there, the fee is still charged.
void onRegister(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const int fee = packet.header.nParam;
    const int cardNo = wire::decodeBody<wire::AuctionCardBody>(packet.bodyReader()).cardNo;
    if (CardInfo* card = handlers::findCard(app, cardNo))
        app.m_pCardList->remove(card);
    rules::addTo(app.m_nMineral, -int64_t{fee});
    redrawLobby(app);
    if (LobbyView* lobby = handlers::lobby(app))
        lobby->hidePopup2();
    toast(app, "수수료 " + std::to_string(fee) + " 미네랄이 차감 되었습니다.");
    rerunTab(app, AuctionView::Tab::Sell);
}

void onMyList(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    if (!app.m_pAuctionCardList)
        app.m_pAuctionCardList = nv::makeRef<nv::RefArray<CardInfo>>();
    // Cleared before the count is known, so an answer without entries also leaves the list empty.
    app.m_pAuctionCardList->clear();
    const wire::PacketReader body = packet.bodyReader();
    const std::size_t n = body.fitCount(0, kEntrySize, packet.header.nParam);
    for (std::size_t i = 0; i < n; ++i) {
        // Each entry is read twice from the same offset: once as a card, once for the status and
        // price of the trade, which are then stored on that card.
        nv::RefPtr<CardInfo> card = record::readCard(body, i * kEntrySize);
        const wire::AuctionEntryRecord entry = wire::decodeAuctionEntry(body, i * kEntrySize);
        card->nTradeState = entry.status;
        card->nTradePrice = entry.price;
        app.m_pAuctionCardList->add(card);
    }
    if (n == 0) {
        toast(app, "경매 목록이 없습니다.");
        return;
    }
    if (AuctionView* auction = screen(app))
        auction->showMyListings();
}

// On success the body holds the withdrawn card, which goes back into the player's cards. The
// too-late answer returns before the body is read and changes no list.
void onCancel(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    if (packet.header.cFlag == kFlagTooLate) {
        toast(app, "이미 이적이 완료된 카드 입니다.");
        return;
    }
    app.m_pCardList->add(record::readCard(packet.bodyReader(), 0));
    redrawLobby(app);
    rerunTab(app, AuctionView::Tab::Status);
}

void onProceeds(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto [price, fee] = wire::decodeBody<wire::AuctionProceedsAnswer>(packet.bodyReader());
    // The fee comes off the price in 64-bit arithmetic: a price of 1000 with a fee of 50 adds 950
    // minerals. This happens even if the screen has been closed; only the popup needs it.
    rules::addTo(app.m_nMineral, int64_t{price} - int64_t{fee});
    redrawLobby(app);
    if (AuctionView* auction = screen(app))
        auction->completeSellPopup(packet.header.nParam, price, fee);
}

// The card is built from the body alone, so delivery does not depend on m_pAuctionCardList still
// holding the entry. The Status tab is rerun last, after the card has been added.
void onReceive(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    app.m_pCardList->add(record::readCard(packet.bodyReader(), 0));
    redrawLobby(app);
    toast(app, "성공적으로 카드를 획득 했습니다.");
    rerunTab(app, AuctionView::Tab::Status);
}

constexpr HandlerLine kHandlers[] = {
    {CMD_AUCTION_LIST, onSearch},
    {CMD_AUCTION_DETAIL, onDetail},
    {CMD_AUCTION_BUY, onBuy},
    {CMD_AUCTION_REGISTER, onRegister},
    {CMD_AUCTION_MY_LIST, onMyList},
    {CMD_AUCTION_CANCEL, onCancel},
    {CMD_AUCTION_PROCEEDS, onProceeds},
    {CMD_AUCTION_RECEIVE, onReceive},
};
// Checked at compile time against the commands listed as answered for the Auction family, so the
// handler table and that list have to be changed together.
static_assert(wire::listsExactly(kHandlers, wire::answeredIn(wire::Family::Auction)));

} // namespace

void registerAuctionHandlers(HandlerTable& table)
{
    table.addAll(kHandlers);
}
