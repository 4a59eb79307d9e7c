// The auction house between accounts: search, detail, buy, list a card, the player's own
// sales and purchases, cancel, proceeds and delivery.
//
// A listed card leaves its owner's collection until the sale is cancelled; a bought card
// belongs to the buyer at once but joins the buyer's collection only on delivery.

#include "GameRules.hpp"
#include "Inventory.hpp"
#include "Log.hpp"
#include "Server.hpp"
#include "rules/Economy.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "rules/Saturate.hpp"

#include <algorithm>

namespace srv {
namespace {

// These values are stored in the state column, and the SQL in this file writes them as plain 0, 1
// and 2, so a change here has to be made there too.
constexpr int kOnSale = 0;
constexpr int kSold = 1;
constexpr int kCancelled = 2;

// The sale states the client shows on its status tab.
constexpr int kStatusOnSale = 0;
constexpr int kStatusSold = 1;
// Not to be mixed with the stored states, where 2 is a cancelled listing. onAuctionMyList
// translates one into the other.
constexpr int kStatusBought = 2;

// Flags of the purchase answer.
constexpr uint8_t kBuyCheating = 1;
constexpr uint8_t kBuySoldOut = 2;
// Goes into the cancel answer, not the purchase answer, so it may share its value with
// kBuyCheating.
constexpr uint8_t kCancelTooLate = 1;

// One row of the listings table. A listing starts on sale and ends either cancelled or sold. Once
// it is sold, the seller taking the proceeds and the buyer taking the card are two separate steps
// that may come in either order. A card sold on again gets a new row, so one card can have
// several.
struct Listing {
    int64_t id = 0;
    int64_t cardNo = 0;
    int64_t seller = 0;
    // 0 means no buyer: a NULL column is read as 0, and updateListing writes 0 back as NULL.
    int64_t buyer = 0;
    int price = 0;
    int state = 0;
    bool proceedsTaken = false;
    bool delivered = false;
    // The revision that was read; updateListing writes only if the row still has it.
    int64_t rev = 0;
};

// readListing picks the columns by position, so the order here and the indexes there must change
// together.
const char* const kListingColumns = "id, card_no, seller, COALESCE(buyer, 0), price, state, proceeds_taken, delivered, rev";

Listing readListing(const Query& q)
{
    Listing l;
    l.id = q.i64(0);
    l.cardNo = q.i64(1);
    l.seller = q.i64(2);
    l.buyer = q.i64(3);
    l.price = q.i32(4);
    l.state = q.i32(5);
    l.proceedsTaken = q.i32(6) != 0;
    l.delivered = q.i32(7) != 0;
    l.rev = q.i64(8);
    return l;
}

std::optional<Listing> oneListing(Query& q)
{
    if (!q.step())
        return std::nullopt;
    return readListing(q);
}

// Finds the newest listing in whatever state it is, so callers must check the state themselves.
std::optional<Listing> latestListing(Database& db, int64_t cardNo)
{
    auto q = db.query(std::string("SELECT ") + kListingColumns + " FROM listings WHERE card_no = ?1 ORDER BY id DESC LIMIT 1");
    q.bind(1, cardNo);
    return oneListing(q);
}

// Looks only at this seller's own listings and skips cancelled ones. If account 5 sells card 40 to
// account 8, who lists it again, latestListing gives the listing of 8, while this still finds the
// sale of 5 whose proceeds may be waiting.
std::optional<Listing> sellersListing(Database& db, int64_t seller, int64_t cardNo)
{
    auto q = db.query(std::string("SELECT ") + kListingColumns +
                      " FROM listings WHERE card_no = ?1 AND seller = ?2 AND state <> 2 ORDER BY id DESC LIMIT 1");
    q.bind(1, cardNo).bind(2, seller);
    return oneListing(q);
}

// Two buyers, or a buyer and the seller's cancel, may race for one listing from two server
// processes: the write names the revision it read, and the loser runs again and finds it sold.
void updateListing(Database& db, Listing& l, int64_t now)
{
    // sold_at is set by the first write that marks the listing sold; the later writes for proceeds
    // and delivery keep that time.
    auto q = db.query("UPDATE listings SET buyer = ?2, state = ?3, proceeds_taken = ?4, delivered = ?5, "
                      "sold_at = CASE WHEN ?3 = 1 AND sold_at IS NULL THEN ?6 ELSE sold_at END, rev = rev + 1 "
                      "WHERE id = ?1 AND rev = ?7");
    q.bind(1, l.id);
    if (l.buyer)
        q.bind(2, l.buyer);
    else
        q.bindNull(2);
    q.bind(3, l.state).bind(4, l.proceedsTaken ? 1 : 0).bind(5, l.delivered ? 1 : 0).bind(6, now).bind(7, l.rev);
    q.run();
    // Two buyers may both have read revision 4. The first write makes it 5, the second then
    // matches no row, and the exception keeps its caller from going on as if the purchase had
    // worked.
    if (db.changes() != 1)
        throw Conflict("listing " + std::to_string(l.id) + " was changed elsewhere");
    // Keeps the copy in step with the row, so that the same Listing can be written once more.
    ++l.rev;
}

std::vector<unsigned char> cardBody(const Card& card)
{
    wire::BodyWriter b(kCardRecordSize);
    writeCard(b, 0, card);
    return b.take();
}

// Search orders. The SQL comes only from this table; the request picks an entry by number.
const char* orderBy(int key, int order)
{
    // The name basic is an alias made by the SELECT in onAuctionList, and l and c are its table
    // names, so these texts work only inside that query.
    static const char* const kOrders[4][2] = {
        {"l.price ASC", "l.price DESC"},
        {"basic ASC", "basic DESC"},
        {"(c.s0+c.s1+c.s2+c.s3+c.s4+c.s5+c.s6+c.s7+c.s8) ASC", "(c.s0+c.s1+c.s2+c.s3+c.s4+c.s5+c.s6+c.s7+c.s8) DESC"},
        {"(c.s9+c.s10+c.s11+c.s12+c.s13+c.s14+c.s15+c.s16+c.s17) ASC",
         "(c.s9+c.s10+c.s11+c.s12+c.s13+c.s14+c.s15+c.s16+c.s17) DESC"},
    };
    // An unknown key sorts by price, and an order other than 2 sorts upwards. Key 3 with order 2
    // takes row 2, column 1: the sum of s0 to s8, highest first.
    if (key < 1 || key > 4)
        key = 1;
    return kOrders[key - 1][order == 2 ? 1 : 0];
}

} // namespace

Outcome Server::onAuctionList(Request& req)
{
    const auto& rules = m_config.auction;
    const auto search = wire::decodeBody<wire::AuctionSearchRequest>(req.body);
    int nameId = search.nameId;
    int sortKey = search.sortKey;
    int sortOrder = search.sortOrder;
    // Both ends are pulled into the permitted range. With limits of 100 and 9000, a search from 0
    // to 20000 runs from 100 to 9000. If the lower end is still above the upper one, BETWEEN
    // matches nothing and the list is empty.
    int maxPrice = std::clamp(search.maxPrice, rules.minPrice, rules.maxPrice);
    int minPrice = std::clamp(search.minPrice, rules.minPrice, rules.maxPrice);
    int cannon = search.cannon;
    int page = std::clamp(search.page, 1, 1'000'000);
    // 0 switches this filter off in the query below, so a value outside 1 to 15 searches all
    // cannons; a negative nameId is treated the same way.
    if (cannon < 1 || cannon > 15)
        cannon = 0;
    if (nameId < 0)
        nameId = 0;

    std::string sql =
        "SELECT l.seller, c.card_no, c.character, (c.s0+c.s3+c.s6+c.s9+c.s12+c.s15) AS basic, c.level, c.enchant, "
        "c.class, c.cannon, l.price FROM listings l JOIN cards c ON c.card_no = l.card_no "
        "WHERE l.state = 0 AND (?1 = 0 OR c.character = ?1) AND (?2 = 0 OR c.cannon = ?2) AND l.price BETWEEN ?3 AND ?4 "
        "ORDER BY ";
    sql += orderBy(sortKey, sortOrder);
    // The listing id breaks ties. Without it, cards of equal price could change places between two
    // queries and show up on two pages or on none.
    sql += ", l.id LIMIT ?5 OFFSET ?6";
    auto q = m_db.query(sql);
    q.bind(1, nameId).bind(2, cannon).bind(3, minPrice).bind(4, maxPrice).bind(5, rules.pageSize);
    // Pages count from 1, so page 3 with ten entries a page skips 20. The product is widened
    // first, because the highest page times a page size of some thousands doesn't fit an int.
    q.bind(6, static_cast<int64_t>(page - 1) * rules.pageSize);
    std::vector<std::array<int32_t, 9>> rows;
    while (q.step()) {
        std::array<int32_t, 9> r{};
        // The order of the nine columns in the SELECT is the order in which the record is filled
        // below, so a new column must be added in both places.
        for (int i = 0; i < 9; ++i)
            r[static_cast<std::size_t>(i)] = static_cast<int32_t>(q.i64(i));
        rows.push_back(r);
    }
    constexpr std::size_t kSize = wire::AuctionRecord::kSize;
    wire::BodyWriter b(kSize * rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        wire::encodeAuction(b, kSize * i, {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]});
    }
    // The count is that of this page, not of all matches; a page past the end gives 0 and an empty
    // body.
    return reply(CMD_AUCTION_LIST, static_cast<int32_t>(rows.size()), b.take());
}

Outcome Server::onAuctionDetail(Request& req)
{
    // Shown for any listing the card has had: a card sold a moment ago still opens, and the
    // purchase then answers that it is sold.
    std::optional<Listing> l = latestListing(m_db, req.header.nParam);
    std::optional<Card> card = l ? inventory::anyCard(m_db, l->cardNo) : std::nullopt;
    if (!card)
        return refuse(req, "no listing for that card");
    // The price travels in the header, and onAuctionBuy accepts a purchase only if it names the
    // price the listing has at that moment.
    return reply(CMD_AUCTION_DETAIL, l->price, cardBody(*card));
}

// Takes the buyer's minerals, marks the listing sold and passes the card on. The seller is not
// paid here; the money waits for onAuctionProceeds. updateListing can throw after the minerals
// were saved, so all the writes have to be undone together when it does.
Outcome Server::onAuctionBuy(Request& req)
{
    Account& a = *req.account;
    int64_t cardNo = wire::decodeBody<wire::AuctionCardBody>(req.body).cardNo;
    std::optional<Listing> l = latestListing(m_db, cardNo);
    // A different price counts as sold out. If the player saw the card at 500 and it has since
    // been cancelled and listed again at 700, the request still says 500 and is turned down
    // instead of charging 700.
    if (!l || l->state != kOnSale || l->price != req.header.nParam)
        return reply(CMD_AUCTION_BUY, 0, {}, kBuySoldOut);
    // The client refuses all three itself; a request that gets here anyway is forged.
    if (l->seller == a.id || a.mineral < l->price || collectionRoom(a) < 1) {
        logf(LogLevel::Warn, "account %lld: forged auction purchase of card %lld", static_cast<long long>(a.id),
             static_cast<long long>(cardNo));
        return reply(CMD_AUCTION_BUY, 0, {}, kBuyCheating);
    }
    std::optional<Card> card = inventory::anyCard(m_db, cardNo);
    if (!card)
        return reply(CMD_AUCTION_BUY, 0, {}, kBuySoldOut);
    a.mineral -= l->price;
    save(req);
    l->state = kSold;
    l->buyer = a.id;
    updateListing(m_db, *l, req.now);
    card->owner = a.id;
    // Keeps the card out of the collection until onAuctionReceive, which insists on finding it in
    // this place.
    card->place = CardPlace::Bought;
    card->formation = 0;
    inventory::updateCard(m_db, *card);
    return reply(CMD_AUCTION_BUY, l->price);
}

Outcome Server::onAuctionRegister(Request& req)
{
    Account& a = *req.account;
    const auto& rules = m_config.auction;
    int price = req.header.nParam;
    if (price < rules.minPrice || price > rules.maxPrice)
        return refuse(req, "price outside the auction's range");
    std::optional<Card> card = inventory::ownedCard(m_db, a.id, wire::decodeBody<wire::AuctionCardBody>(req.body).cardNo);
    if (!card)
        return refuse(req, "not the player's card");
    if (card->deployed())
        return refuse(req, "a serving card cannot be sold");
    // This fee is due for listing the card, sold or not: at 5 percent, a price of 1000 costs 50
    // now, and onAuctionCancel doesn't pay it back. The fee on a sale is taken separately in
    // onAuctionProceeds.
    int fee = ::rules::percentOf(price, rules.feePercent);
    if (a.mineral < fee)
        return refuse(req, "not enough minerals for the fee");
    {
        auto q = m_db.query("SELECT COUNT(*) FROM listings WHERE seller = ?1 AND state = 0");
        q.bind(1, a.id);
        // With a limit of 10, a player who has 9 cards on sale may add one, and a player who has
        // 10 is refused.
        if (q.step() && q.i32(0) >= rules.maxListings)
            return refuse(req, "too many cards on sale");
    }
    a.mineral -= fee;
    save(req);
    // The owner stays the seller while the card is listed; it changes only when somebody buys it.
    card->place = CardPlace::Listed;
    inventory::updateCard(m_db, *card);
    auto q = m_db.query("INSERT INTO listings (card_no, seller, price, state, listed_at) VALUES (?1, ?2, ?3, 0, ?4)");
    q.bind(1, card->cardNo).bind(2, a.id).bind(3, price).bind(4, req.now);
    q.run();
    const wire::AuctionCardBody b{static_cast<int32_t>(card->cardNo)};
    return reply(CMD_AUCTION_REGISTER, fee, wire::encodeBody(b));
}

Outcome Server::onAuctionMyList(Request& req)
{
    struct Entry {
        int64_t cardNo;
        int status;
        int price;
    };
    std::vector<Entry> entries;
    // Lists what still needs the player's attention: own cards on sale, own sales with the
    // proceeds not yet taken, and purchases not yet delivered. An entry drops out once its
    // proceeds or its card have been collected.
    auto q = m_db.query(
        "SELECT card_no, CASE WHEN seller = ?1 AND state = 0 THEN ?2 WHEN seller = ?1 THEN ?3 ELSE ?4 END, price "
        "FROM listings WHERE (seller = ?1 AND (state = 0 OR (state = 1 AND proceeds_taken = 0))) "
        "OR (buyer = ?1 AND state = 1 AND delivered = 0) ORDER BY id");
    q.bind(1, req.account->id).bind(2, kStatusOnSale).bind(3, kStatusSold).bind(4, kStatusBought);
    while (q.step())
        entries.push_back({q.i64(0), q.i32(1), q.i32(2)});
    constexpr std::size_t kSize = wire::AuctionEntryRecord::kSize;
    // Rounds down to whole records, so a long list is cut after the last one that fits into a
    // body.
    std::size_t n = std::min(entries.size(), wire::kMaxBodySize / kSize);
    wire::BodyWriter b(kSize * n);
    std::size_t written = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::optional<Card> card = inventory::anyCard(m_db, entries[i].cardNo);
        if (!card)
            continue;
        // written moves on only for cards that were found, so the records stay without gaps. Of
        // three entries with the second card missing, two records are sent, and the unused end of
        // the body is cut off below.
        wire::encodeAuctionEntry(b, kSize * written++, {toRecord(*card), entries[i].status, entries[i].price});
    }
    std::vector<unsigned char> body = b.take();
    body.resize(kSize * written);
    return reply(CMD_AUCTION_MY_LIST, static_cast<int32_t>(written), std::move(body));
}

Outcome Server::onAuctionCancel(Request& req)
{
    Account& a = *req.account;
    int64_t cardNo = req.header.nParam;
    std::optional<Listing> l = sellersListing(m_db, a.id, cardNo);
    if (!l)
        return refuse(req, "no sale of the player for that card");
    // The card was bought before the cancel arrived. This is a normal outcome and gets an answer
    // with a flag, not a refusal.
    if (l->state != kOnSale)
        return reply(CMD_AUCTION_CANCEL, static_cast<int32_t>(cardNo), {}, kCancelTooLate);
    // Checked before anything changes, so a player with a full collection keeps the card on sale
    // and can cancel later.
    if (collectionRoom(a) < 1)
        return refuse(req, "no room in the card collection");
    std::optional<Card> card = inventory::anyCard(m_db, cardNo);
    if (!card)
        return refuse(req, "the listed card is gone");
    l->state = kCancelled;
    // Written before the card is touched. If a buyer got in between, this throws, and the next run
    // finds the listing sold and answers that it is too late.
    updateListing(m_db, *l, req.now);
    card->owner = a.id;
    card->place = CardPlace::Collection;
    card->formation = 0;
    inventory::updateCard(m_db, *card);
    return reply(CMD_AUCTION_CANCEL, static_cast<int32_t>(cardNo), cardBody(*card));
}

Outcome Server::onAuctionProceeds(Request& req)
{
    Account& a = *req.account;
    int64_t cardNo = req.header.nParam;
    std::optional<Listing> l = sellersListing(m_db, a.id, cardNo);
    if (!l || l->state != kSold || l->proceedsTaken)
        return refuse(req, "no proceeds wait for that card");
    // The fee comes off the sale price: 1000 at 5 percent adds 950 to the seller's minerals.
    int fee = ::rules::percentOf(l->price, m_config.auction.saleFeePercent);
    // The proceeds stay waiting until they can be paid whole.
    if (!::rules::fitsAdd(a.mineral, int64_t{l->price} - fee))
        return refuse(req, "the proceeds would pass the top of the player's minerals");
    ::rules::addTo(a.mineral, int64_t{l->price} - fee);
    save(req);
    // This mark is what makes a second request for the same sale fail. It shares the row's
    // revision with the delivery mark, so a seller and a buyer collecting at the same moment can
    // also conflict.
    l->proceedsTaken = true;
    updateListing(m_db, *l, req.now);
    // Sends the full price and the fee, not the difference that was paid out.
    const wire::AuctionProceedsAnswer b{l->price, fee};
    return reply(CMD_AUCTION_PROCEEDS, static_cast<int32_t>(cardNo), wire::encodeBody(b));
}

Outcome Server::onAuctionReceive(Request& req)
{
    Account& a = *req.account;
    int64_t cardNo = req.header.nParam;
    // Searches by buyer instead of taking the card's newest listing, so only the account that
    // bought the card can collect it.
    auto q = m_db.query(std::string("SELECT ") + kListingColumns +
                        " FROM listings WHERE card_no = ?1 AND buyer = ?2 AND state = 1 AND delivered = 0 LIMIT 1");
    q.bind(1, cardNo).bind(2, a.id);
    std::optional<Listing> l = oneListing(q);
    if (!l)
        return refuse(req, "no bought card waits for delivery");
    // onAuctionBuy asked for room as well, but the collection may have filled up since. The card
    // then goes on waiting.
    if (collectionRoom(a) < 1)
        return refuse(req, "no room in the card collection");
    std::optional<Card> card = inventory::anyCard(m_db, cardNo);
    // The listing and the card are stored apart, so both must agree that the card is waiting for
    // this player before either is changed.
    if (!card || card->owner != a.id || card->place != CardPlace::Bought)
        return refuse(req, "the bought card is not waiting");
    l->delivered = true;
    updateListing(m_db, *l, req.now);
    card->place = CardPlace::Collection;
    inventory::updateCard(m_db, *card);
    return reply(CMD_AUCTION_RECEIVE, static_cast<int32_t>(cardNo), cardBody(*card));
}

} // namespace srv
