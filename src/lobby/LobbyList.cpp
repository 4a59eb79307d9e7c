// The lobby's one list view: MainMenu is its data source and delegate and hands each question to
// its LobbyList. `listKind` says what the list shows (ships 1 to 3, cards 4 to 9, ranking 10, auction 11 to 13), where its rows come from,
// how big a row is and what a touch on a row does. The rows of kinds 1 to 9 are copies in the
// display list, rebuilt by tableViewListSetting, so selections never mark the collections.

#include "lobby/LobbyList.hpp"

#include "app/GameApp.hpp"
#include "auction/AuctionLayer.hpp"
#include "fleet/BattleShipLayer.hpp"
#include "fleet/CrewLayer.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
#include "fleet/TrainingLayer.hpp"
#include "model/AuctionInfo.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/LeagueInfo.hpp"
#include "net/requests/AuctionRequests.hpp"
#include "rules/Formulas.hpp"
#include "rules/Economy.hpp"
#include "ui/GenericP.hpp"

#include <vector>

namespace {

// Answers the lobby's table view and carries out touches on its rows, with listKind deciding each
// case. For kinds 1 to 9, fillDisplayList first copies the matching ships or cards into
// m_pViewList; show then creates the view, which asks cellCount, cellSize and cellAt for its
// contents. A touch changes marks on those copies, redraws, and passes the record to the open
// screen. Kinds 10 to 13 read their own GameApp lists directly. The kind must therefore be set
// before filling or showing, and the display list refilled whenever the kind or a chosen target
// changes.
constexpr const char* kSellLimitToast = "10개 까지만 판매가 가능 합니다.";
constexpr const char* kEnchantLimitToast = "10개 까지만 강화가 가능 합니다.";

bool isShipKind(int kind) { return kind >= 1 && kind <= 3; }
bool isCardKind(int kind) { return kind >= 4 && kind <= 9; }

template <class T>
T* viewAt(const GameApp& app, std::size_t idx)
{
    // The display list holds ships or cards under one base type. An index past the end gives null,
    // and so does a record of the other type, for instance when the kind has changed but the list
    // has not been refilled.
    if (!app.m_pViewList || idx >= app.m_pViewList->count())
        return nullptr;
    return dynamic_cast<T*>(app.m_pViewList->at(idx).get());
}

template <class T, class Fn>
void forEachInView(const GameApp& app, Fn fn)
{
    if (!app.m_pViewList)
        return;
    // Records of another type are skipped, not treated as an error.
    for (const auto& item : *app.m_pViewList)
        if (auto* record = dynamic_cast<T*>(item.get()))
            fn(*record);
}

nv::RefPtr<BattleShipInfo> shipCopy(const BattleShipInfo& ship) { return ship.clone(); }

bool shipInUse(const BattleShipInfo& ship) { return ship.nInUse > 0; }
bool cardPlaced(const CardInfo& card) { return card.nFormation > 0; }
// Reserve means exactly 0, so a card with a negative position is neither placed nor reserve and
// appears in neither group.
bool cardReserve(const CardInfo& card) { return card.nFormation == 0; }

} // namespace

// ---- Sizes, counts and rows ---------------------------------------------------------------------

nv::Size LobbyList::rowSize(int kind)
{
    if (kind == 10)
        return {430, 25};
    if (kind >= 11 && kind <= 13)
        return {790, 50};
    // The size for kinds 1 to 9, and the fallback for an unknown kind.
    return {220, 50};
}

nv::Size LobbyList::cellSize() const
{
    return rowSize(m_lobby.listKind);
}

std::size_t LobbyList::cellCount() const
{
    if (!m_lobby.app)
        return 0;
    auto count = [](const auto& list) -> std::size_t { return list ? list->count() : 0; };
    // Each kind must count the same list that cellAt reads, or rows would be asked for that have
    // no record.
    if (m_lobby.listKind == 10)
        return count(m_lobby.app->m_pLeagueRankList);
    if (m_lobby.listKind == 11 || m_lobby.listKind == 12)
        return count(m_lobby.app->m_pAuctionList);
    if (m_lobby.listKind >= 13)
        return count(m_lobby.app->m_pAuctionCardList);
    return count(m_lobby.app->m_pViewList);
}

nv::RefPtr<nv::TableViewCell> LobbyList::cellAt(nv::TableView* table, std::size_t idx)
{
    nv::RefPtr<nv::TableViewCell> cell = table ? table->dequeueCell() : nullptr;
    // For an unknown kind the recycled cell goes back unchanged, and it may be null.
    if (!m_lobby.app || m_lobby.listKind < 1 || m_lobby.listKind > 13)
        return cell;
    // Must be taken before the next step creates a cell, since afterwards cell is set in both
    // cases. It decides between the init calls for a fresh cell and the reLoad calls for a
    // recycled one.
    const bool reused = static_cast<bool>(cell);
    if (!cell)
        cell = nv::TableViewCell::create();

    switch (m_lobby.listKind) {
    case 1:
    case 2:
    case 3: {
        auto* ship = viewAt<BattleShipInfo>(*m_lobby.app, idx);
        // A row without a record ends the switch, and the cell is still returned.
        if (!ship)
            break;
        if (m_lobby.listKind == 1)
            reused ? m_lobby.reLoadShipChangeTableView(cell.get(), ship) : m_lobby.initShipChangeTableView(cell.get(), ship);
        else if (m_lobby.listKind == 2)
            reused ? m_lobby.reLoadShipSellTableView(cell.get(), ship) : m_lobby.initShipSellTableView(cell.get(), ship);
        else
            reused ? m_lobby.reLoadShipUpgradeTableView(cell.get(), ship) : m_lobby.initShipUpgradeTableView(cell.get(), ship);
        break;
    }
    case 10: {
        if (!m_lobby.app->m_pLeagueRankList || idx >= m_lobby.app->m_pLeagueRankList->count())
            break;
        LeagueInfo* row = m_lobby.app->m_pLeagueRankList->at(idx).get();
        reused ? m_lobby.reLoadRankListTableView(cell.get(), row) : m_lobby.initRankListTableView(cell.get(), row);
        break;
    }
    case 11:
    case 12: {
        if (!m_lobby.app->m_pAuctionList || idx >= m_lobby.app->m_pAuctionList->count())
            break;
        AuctionInfo* row = m_lobby.app->m_pAuctionList->at(idx).get();
        reused ? m_lobby.reLoadAuctionListTableView(cell.get(), row) : m_lobby.initAuctionTableView(cell.get(), row);
        break;
    }
    case 13: {
        if (!m_lobby.app->m_pAuctionCardList || idx >= m_lobby.app->m_pAuctionCardList->count())
            break;
        CardInfo* card = m_lobby.app->m_pAuctionCardList->at(idx).get();
        reused ? m_lobby.reLoadAuctionInfoListTableView(cell.get(), card) : m_lobby.initAuctionInfoTableView(cell.get(), card);
        break;
    }
    // Only kinds 4 to 9 get here; the check at the top has turned away everything outside 1 to 13.
    default: {
        auto* card = viewAt<CardInfo>(*m_lobby.app, idx);
        if (!card)
            break;
        reused ? m_lobby.reLoadCardListTableView(cell.get(), card) : m_lobby.initCardListTableView(cell.get(), card);
        break;
    }
    }
    return cell;
}

// ---- Factories ----------------------------------------------------------------------------------

void LobbyList::show(nv::Size viewSize, nv::Vec2 topCentre)
{
    // The old view goes first, so the lobby has one list at a time.
    m_lobby.removeTableView();
    auto view = nv::TableView::create(&m_lobby, viewSize);
    view->setDirection(nv::ScrollDirection::Vertical);
    view->setDelegate(&m_lobby);
    view->setVerticalFillOrder(nv::TableViewFillOrder::TopDown);
    // Anchored at its top centre: the view's origin is its bottom-left corner.
    view->setPosition({topCentre.x - viewSize.width / 2, topCentre.y - viewSize.height});
    m_lobby.addChild(view, MainMenu::kListZ);
    // Kept in the lobby so that reload can find the view later.
    m_lobby.tableView = view;
    view->reloadData();
    view->setVisible(true);
}

void LobbyList::showMembers()
{
    // Kind 6 gets a height of 42 * 6 + 20 = 272, the others 42 * 4 + 20 = 188.
    const float rows = m_lobby.listKind == 6 ? 6.0f : 4.0f;
    const nv::Size size{220, 42 * rows + 20};
    // The right side of the screen, under the resource bar; the six-row list of kind 6 sits higher.
    const float top = m_lobby.listKind == 6 ? m_lobby.winSize.height - 62 : m_lobby.winSize.height - 112;
    // On a 960 by 640 screen a four-row list has its top centre at (820, 528), so show puts its
    // origin at (710, 340).
    show(size, {m_lobby.winSize.width - 140, top});
}

void LobbyList::showRanking()
{
    // Set before show, because the view's questions about row size and count are answered by kind.
    // showMembers and showAuction leave this to their callers.
    m_lobby.listKind = 10;
    show({430, 185}, {245, m_lobby.winSize.height - 190});
}

void LobbyList::showAuction()
{
    show({780, 235}, {m_lobby.winSize.width / 2, 300});
}

void LobbyList::reload()
{
    // Redraws the rows from the present lists and does not refill the display list. Without a view
    // it does nothing.
    if (auto* view = m_lobby.tableView.get())
        view->reloadData();
}

// ---- Display list -------------------------------------------------------------------------------

void LobbyList::fillDisplayList()
{
    if (!m_lobby.app)
        return;
    // Created on first use, then emptied and reused. Clearing drops the old copies together with
    // their marks, so pointers to rows must not be kept across a refill.
    if (!m_lobby.app->m_pViewList)
        m_lobby.app->m_pViewList = nv::makeRef<nv::RefArray<nv::Ref>>();
    nv::RefArray<nv::Ref>& view = *m_lobby.app->m_pViewList;
    view.clear();
    const auto& ships = m_lobby.app->m_pShipList;
    const auto& cards = m_lobby.app->m_pCardList;

    // The test runs on the original records and only matches are copied, in the order of the
    // collection.
    auto addShips = [&](auto pick) {
        if (ships)
            for (const auto& s : *ships)
                if (s && pick(*s))
                    view.add(shipCopy(*s));
    };
    // Stops at the first match, so a second ship in use would not be listed.
    auto addFirstShip = [&](auto pick) {
        if (ships)
            for (const auto& s : *ships)
                if (s && pick(*s)) {
                    view.add(shipCopy(*s));
                    return;
                }
    };
    auto addCards = [&](auto pick) {
        if (cards)
            for (const auto& c : *cards)
                if (c && pick(*c))
                    view.add(c->clone());
    };
    auto findCard = [&](int cardNo) { return lobbyparts::cardNumbered(cards.get(), cardNo); };

    switch (m_lobby.listKind) {
    case 1:
        // The ship in use heads the list and the others follow.
        addFirstShip(shipInUse);
        addShips([](const BattleShipInfo& s) { return !shipInUse(s); });
        break;
    case 2:
        // The ship in use is left out, so it cannot be marked for sale.
        addShips([](const BattleShipInfo& s) { return !shipInUse(s); });
        break;
    case 3: {
        auto* screen = m_lobby.battleShipLayer.get();
        // The target is looked up by number in the collection each time. If it has gone, target is
        // null and the list falls back to offering ships to choose as target.
        BattleShipInfo* target =
            screen && screen->evolveTargetSet ? lobbyparts::shipNumbered(ships.get(), screen->evolveTargetShipNo) : nullptr;
        // With a target, the rows are its possible materials: other ships of the same type and
        // colour that reach the minimum total.
        if (target) {
            // The server never consumes the ship in use, so it is not offered as material.
            addShips([target](const BattleShipInfo& s) {
                return s.nShipNo != target->nShipNo && rules::shipConsumable(s.nInUse) &&
                       s.getTotalStat() >= rules::kEvolveMinTotal &&
                       s.nShipType == target->nShipType && s.getCardColor() == target->getCardColor();
            });
        } else {
            // Without a target, the rows are the ships that may become one; here the ship in use
            // is allowed and comes first.
            addFirstShip([](const BattleShipInfo& s) { return shipInUse(s) && s.getTotalStat() >= rules::kEvolveMinTotal; });
            addShips([](const BattleShipInfo& s) { return !shipInUse(s) && s.getTotalStat() >= rules::kEvolveMinTotal; });
        }
        break;
    }
    case 4: {
        auto* crew = m_lobby.crewLayer.get();
        // Without a crew screen or a chosen card, the list for kind 4 stays empty.
        CardInfo* chosen = crew ? findCard(crew->chosenFrameCardNo()) : nullptr;
        if (chosen) {
            // The chosen card comes first, then the others with the same nCannon. Its number is
            // excluded below, or it would appear twice.
            view.add(chosen->clone());
            const int cannon = chosen->nCannon, number = chosen->nCardNo;
            addCards([&](const CardInfo& c) { return c.nCardNo != number && c.nCannon == cannon; });
        }
        break;
    }
    case 5:
    case 9:
        addCards(cardReserve);
        break;
    case 6:
        // Two passes over the collection put the placed cards ahead of the reserve.
        addCards(cardPlaced);
        addCards(cardReserve);
        break;
    case 7: {
        auto* training = m_lobby.trainingLayer.get();
        // The flag is tested as well as the number, so a number left over from an earlier choice
        // does not count as a target.
        CardInfo* target = training && training->enchantTargetSet ? findCard(training->enchantTargetNo) : nullptr;
        if (target) {
            if (cards)
                for (const auto& c : *cards)
                    if (c && cardReserve(*c) && c->nCardNo != target->nCardNo) {
                        // The experience is written into the copy only; the material's own value
                        // in the collection stays as it was.
                        auto copy = c->clone();
                        // The list shows what the target's experience would become.
                        copy->nEnchantExp = target->nEnchantExp;
                        view.add(copy);
                    }
        } else {
            // A placed card may be chosen as target, but the branch above offers only reserve
            // cards as materials.
            addCards(cardPlaced);
            addCards(cardReserve);
        }
        break;
    }
    case 8: {
        auto* training = m_lobby.trainingLayer.get();
        CardInfo* target = training && training->evolveTargetSet ? findCard(training->evolveTargetNo) : nullptr;
        if (target) {
            // Materials for evolving must be reserve cards of the target's colour that reach the
            // minimum total; the target itself is left out.
            const int number = target->nCardNo, colour = target->getCardColor();
            addCards([&](const CardInfo& c) {
                return c.getTotalAbility() >= rules::kEvolveMinTotal && c.nCardNo != number && cardReserve(c) &&
                       c.getCardColor() == colour;
            });
        } else {
            // Unlike kind 7, placed cards are not offered as targets here.
            addCards([](const CardInfo& c) { return cardReserve(c) && c.getTotalAbility() >= rules::kEvolveMinTotal; });
        }
        break;
    }
    // Kinds 10 to 13 leave the display list empty, as their rows come from other lists.
    default:
        break;
    }
}

// Reorders the card collection itself, not the display list. Formation positions 0, 3, 0, 1 become
// 1, 3, 0, 0, with the reserve cards in their old order and null entries dropped.
void LobbyList::placedFirst()
{
    if (!m_lobby.app || !m_lobby.app->m_pCardList)
        return;
    nv::RefArray<CardInfo>& list = *m_lobby.app->m_pCardList;
    // These vectors hold references, which keep the cards alive when the list is cleared below.
    std::vector<nv::RefPtr<CardInfo>> placed, reserve;
    for (const auto& c : list) {
        if (!c)
            continue;
        (c->nFormation > 0 ? placed : reserve).push_back(c);
    }
    // Rising formation position; cards on one position keep their order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const nv::RefPtr<CardInfo>& a, const nv::RefPtr<CardInfo>& b) { return a->nFormation < b->nFormation; });
    // The list is refilled with clones, so a pointer to a card taken before this call no longer
    // points into the collection.
    list.clear();
    for (const auto* part : {&placed, &reserve})
        for (const auto& c : *part)
            list.add(c->clone());
}

// ---- Row touched --------------------------------------------------------------------------------

void LobbyList::touched(nv::TableViewCell* cell)
{
    if (!cell || !m_lobby.app)
        return;
    m_lobby.app->Sound_Effect_Start("sound/memberselect.m4a");
    const std::size_t idx = cell->getIdx();
    // Kind 10 matches no branch below: a touch on a ranking row plays the sound and nothing more.
    const int kind = m_lobby.listKind;
    if (isShipKind(kind))
        touchShip(idx, kind);
    else if (isCardKind(kind))
        touchCard(idx, kind);
    else if (kind == 11 || kind == 12)
        touchListing(idx, kind);
    else if (kind == 13)
        touchStatusCard(idx);
}

void LobbyList::touchShip(std::size_t idx, int kind)
{
    GameApp& app = *m_lobby.app;
    auto* ship = viewAt<BattleShipInfo>(app, idx);
    if (!ship)
        return;
    // Kind 2 collects several ships for a sale, while kinds 1 and 3 select a single one.
    if (kind == 2) {
        // The limit is checked only when a mark would be added, so a marked ship can still be
        // unmarked at the limit.
        if (!ship->sellMark && lobbyparts::markedShipNos(app).size() >= std::size_t{rules::kMaxPerSale}) {
            m_lobby.popup->showToast(kSellLimitToast);
            return;
        }
        // sellMark is what the limit counts and rowMark follows it, so a row's highlight matches
        // its place in the sale.
        ship->sellMark = !ship->sellMark;
        ship->rowMark = ship->sellMark;
    } else {
        // All highlights are cleared first, which leaves just the touched row marked.
        forEachInView<BattleShipInfo>(app, [](BattleShipInfo& s) { s.rowMark = false; });
        ship->rowMark = true;
        m_lobby.selectedRow = ship->nShipNo;
    }
    // Redrawing keeps the display list as it is, so ship is still valid for the call below.
    reload();
    if (auto* screen = m_lobby.battleShipLayer.get())
        screen->changeBattleshipInfo(ship);
}

void LobbyList::touchCard(std::size_t idx, int kind)
{
    GameApp& app = *m_lobby.app;
    auto* card = viewAt<CardInfo>(app, idx);
    if (!card)
        return;
    const auto* training = m_lobby.trainingLayer.get();
    // Kind 5, and kind 7 outside step 1, mark several cards. Kind 7 without a training screen also
    // counts as multiple choice.
    const bool single = kind == 4 || kind == 6 || kind == 8 || kind == 9 ||
                        (kind == 7 && training && training->enchantStep == 1);
    if (single) {
        forEachInView<CardInfo>(app, [](CardInfo& c) { c.rowMark = false; });
        card->rowMark = true;
    } else {
        const auto most = static_cast<std::size_t>(kind == 7 ? rules::kMaxEnchantMaterials : rules::kMaxPerSale);
        // As with ships, only adding a mark can hit the limit. The early return then leaves
        // selectedRow and the card panel unchanged.
        if (!card->materialMark && lobbyparts::markedCardNos(app).size() >= most) {
            m_lobby.popup->showToast(kind == 7 ? kEnchantLimitToast : kSellLimitToast);
            return;
        }
        card->materialMark = !card->materialMark;
        card->rowMark = card->materialMark;
    }
    reload();
    // Set on unmarking too, so this is the row touched last and not proof that it is marked.
    m_lobby.selectedRow = card->nCardNo;
    nv::Node* panel = nullptr;
    // Kinds 7 to 9 show the card on the training screen's panel, kinds 4 to 6 on the crew
    // screen's. With no such screen open, panel stays null and only the marks change.
    if (kind >= 7) {
        if (auto* screen = m_lobby.trainingLayer.get())
            panel = screen->subLayer.get();
    } else if (auto* screen = m_lobby.crewLayer.get()) {
        panel = screen->subLayer.get();
    }
    if (panel)
        m_lobby.setCardInfoChange(card, panel);
}

void LobbyList::touchListing(std::size_t idx, int kind)
{
    GameApp& app = *m_lobby.app;
    if (!app.m_pAuctionList || idx >= app.m_pAuctionList->count())
        return;
    AuctionInfo* row = app.m_pAuctionList->at(idx).get();
    if (!row)
        return;
    if (kind == 11) {
        // A row whose key equals the player's own is refused before anything is selected or sent.
        if (row->nAuctionKey == app.m_nUserKey) {
            m_lobby.popup->showToast("본인이 올린 카드는 구매 할 수 없습니다.");
            return;
        }
        // The detail's answer opens the trade popup.
        m_lobby.selectedRow = row->nCardNo;
        request::auctionDetail(app.outbox(), row->nCardNo);
        return;
    }
    // For kind 12 no request is sent: the card is found by number in the player's own collection.
    // If it is not there, the row is selected but no popup opens.
    m_lobby.selectedRow = row->nCardNo;
    CardInfo* card = lobbyparts::cardNumbered(app.m_pCardList.get(), row->nCardNo);
    if (auto* screen = m_lobby.auctionLayer.get(); screen && card)
        screen->initTradePopup(card, 0);
}

void LobbyList::touchStatusCard(std::size_t idx)
{
    GameApp& app = *m_lobby.app;
    if (!app.m_pAuctionCardList || idx >= app.m_pAuctionCardList->count())
        return;
    CardInfo* card = app.m_pAuctionCardList->at(idx).get();
    if (!card)
        return;
    // The popup gets the listed card with its nTradePrice, where kind 12 passes 0.
    m_lobby.selectedRow = card->nCardNo;
    if (auto* screen = m_lobby.auctionLayer.get())
        screen->initTradePopup(card, card->nTradePrice);
}

// ---- The lobby's entry points -------------------------------------------------------------------

nv::Size MainMenu::cellSizeForTable(nv::TableView* /*table*/) { return lobbyList.cellSize(); }
std::size_t MainMenu::numberOfCellsInTableView(nv::TableView* /*table*/) { return lobbyList.cellCount(); }
nv::RefPtr<nv::TableViewCell> MainMenu::tableCellAtIndex(nv::TableView* table, std::size_t idx)
{
    return lobbyList.cellAt(table, idx);
}
// The table argument is dropped because the lobby has a single list; listKind and the cell's index
// identify the row.
void MainMenu::tableCellTouched(nv::TableView* /*table*/, nv::TableViewCell* cell) { lobbyList.touched(cell); }
void MainMenu::createTableMember1() { lobbyList.showMembers(); }
void MainMenu::createTableRank() { lobbyList.showRanking(); }
void MainMenu::createTableAuction() { lobbyList.showAuction(); }
void MainMenu::reloadTableView() { lobbyList.reload(); }
// Refills the data without redrawing; reloadTableView redraws without refilling. A view already on
// screen needs both, in this order.
void MainMenu::tableViewListSetting() { lobbyList.fillDisplayList(); }
// The display list still holds the earlier copies after this call, so the new order shows up there
// only once tableViewListSetting has run.
void MainMenu::listRange() { lobbyList.placedFirst(); }
