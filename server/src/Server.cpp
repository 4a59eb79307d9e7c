#include "Server.hpp"

#include "Inventory.hpp"
#include "Log.hpp"
#include "wire/Commands.hpp"
#include "wire/Utf16.hpp"
#include "wire/Xor.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

namespace srv {

std::vector<unsigned char> Response::encode() const
{
    std::vector<unsigned char> out(wire::kHeaderSize + body.size());
    _PACK_HEADER h;
    h.nId = 0;
    h.nLength = static_cast<int32_t>(body.size());
    h.nCommand = command;
    h.cVersion = version;
    h.cFlag = flag;
    h.nParam = param;
    h.encode(out.data());
    std::copy(body.begin(), body.end(), out.begin() + wire::kHeaderSize);
    return out;
}

Outcome reply(int16_t command, int32_t param, std::vector<unsigned char> body, uint8_t flag)
{
    Outcome o;
    Response r;
    r.command = command;
    r.param = param;
    r.flag = flag;
    r.body = std::move(body);
    o.responses.push_back(std::move(r));
    return o;
}

Server::Server(Database& db, Config config, wire::KeyTable keys, Random& rng, const Clock& clock)
    : m_db(db), m_config(std::move(config)), m_keys(keys), m_rng(rng), m_clock(clock)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    std::array<unsigned char, 16> junk{};
    randombytes_buf(junk.data(), junk.size());
    m_dataVersion = m_db.dataVersion();
    m_dummyHash = passwords::hash(std::string(junk.begin(), junk.end()), m_config.security.opsLimit,
                                  m_config.security.memLimitKiB);
}

Server::~Server() = default;

const Server::Route* Server::route(int command)
{
    // Every command of the catalogue has its route here, once.
    static constexpr Route kRoutes[] = {
        {CMD_LOGIN, &Server::onLogin, Access::Anyone},
        {CMD_JOIN, &Server::onJoin, Access::Anyone},
        {CMD_PUSH_KEY, &Server::onPushKey, Access::Anyone},
        {CMD_NAME_CHECK, &Server::onNameCheck, Access::LoggedIn},
        {CMD_CAPTAIN_CREATE, &Server::onCaptainCreate, Access::LoggedIn},
        {CMD_STARTER_CARDS, &Server::onStarterCards, Access::Captain},
        {CMD_STARTER_SHIP, &Server::onStarterShip, Access::Captain},
        {CMD_NOTICE, &Server::onNotice, Access::LoggedIn, Writes::No},

        {CMD_CARD_LIST, &Server::onCardList, Access::Captain, Writes::No},
        {CMD_SHIP_LIST, &Server::onShipList, Access::Captain, Writes::No},
        {CMD_GIFT_CHECK, &Server::onGiftCheck, Access::Captain, Writes::No},
        {CMD_GIFT_ACCEPT, &Server::onGiftAccept, Access::Captain},
        {CMD_GIFT_CARD, &Server::onGiftCard, Access::Captain},
        {CMD_GIFT_SHIP, &Server::onGiftShip, Access::Captain},
        {CMD_GAME_CONSTANTS, &Server::onGameConstants, Access::Captain, Writes::No},
        {CMD_STATUS, &Server::onStatus, Access::Captain, Writes::No},
        {CMD_FUEL_TIMER, &Server::onFuelTimer, Access::Captain, Writes::No},
        {CMD_REPAIR_TICK, &Server::onRepairTick, Access::Captain},
        {CMD_FUEL_TICK, &Server::onFuelTick, Access::Captain},
        {CMD_USE_FUEL_CAN, &Server::onUseFuelCan, Access::Captain},

        {CMD_BATTLE_START, &Server::onBattleStart, Access::Captain},
        {CMD_BATTLE_RESULT, &Server::onBattleResult, Access::Captain},
        {CMD_CARD_EXP, &Server::onCardExp, Access::Captain},
        {CMD_CARD_LEVELUP, &Server::onCardLevelUp, Access::Captain},
        {CMD_ACCOUNT_GET_EXP, &Server::onAccountExp, Access::Captain},
        {CMD_ACCOUNT_LEVELUP, &Server::onAccountLevelUp, Access::Captain},
        {CMD_CARD_FLIP, &Server::onCardFlip, Access::Captain},
        {CMD_LEAGUE_RANK, &Server::onLeagueRank, Access::Captain},

        {CMD_SHIP_CHANGE, &Server::onShipChange, Access::Captain},
        {CMD_SHIP_SELL_PRICE, &Server::onShipSellPrice, Access::Captain},
        {CMD_SHIP_SELL, &Server::onShipSell, Access::Captain},
        {CMD_SHIP_UPGRADE, &Server::onShipUpgrade, Access::Captain},
        {CMD_CREW_CHANGE, &Server::onCrewChange, Access::Captain},
        {CMD_CREW_SELL_PRICE, &Server::onCrewSellPrice, Access::Captain},
        {CMD_CREW_SELL, &Server::onCrewSell, Access::Captain},
        {CMD_REPAIR_NOW, &Server::onRepairNow, Access::Captain},
        {CMD_ENCHANT_PRICE, &Server::onEnchantPrice, Access::Captain},
        {CMD_ENCHANT, &Server::onEnchant, Access::Captain},
        {CMD_ENCHANT_LEVELUP, &Server::onEnchantLevelUp, Access::Captain},
        {CMD_MOVEUP, &Server::onMoveUp, Access::Captain},
        {CMD_POSITION_CHANGE, &Server::onPositionChange, Access::Captain},

        {CMD_SHOP_LIST, &Server::onShopList, Access::Captain},
        {CMD_DRAW, &Server::onDraw, Access::Captain},
        {CMD_BUY_GOLD, &Server::onBuyGold, Access::Captain},
        {CMD_BUY_COST_MAX, &Server::onBuyCostMax, Access::Captain},
        {CMD_BUY_FUEL_CAN, &Server::onBuyFuelCan, Access::Captain},

        {CMD_AUCTION_LIST, &Server::onAuctionList, Access::Captain},
        {CMD_AUCTION_DETAIL, &Server::onAuctionDetail, Access::Captain},
        {CMD_AUCTION_BUY, &Server::onAuctionBuy, Access::Captain},
        {CMD_AUCTION_REGISTER, &Server::onAuctionRegister, Access::Captain},
        {CMD_AUCTION_MY_LIST, &Server::onAuctionMyList, Access::Captain},
        {CMD_AUCTION_CANCEL, &Server::onAuctionCancel, Access::Captain},
        {CMD_AUCTION_PROCEEDS, &Server::onAuctionProceeds, Access::Captain},
        {CMD_AUCTION_RECEIVE, &Server::onAuctionReceive, Access::Captain},
    };
    static_assert(wire::listsExactly(kRoutes, wire::anyCommand));
    for (const auto& r : kRoutes)
        if (r.command == command)
            return &r;
    return nullptr;
}

Outcome Server::guarded(const char* what, Session& session, const std::function<Outcome()>& body, Writes writes)
{
    try {
        Database::Transaction tx(m_db, writes == Writes::Yes ? Database::Transaction::Write : Database::Transaction::Read);
        noticeOutsideChanges();
        Outcome out = body();
        // A write in a read transaction would work until an outside commit came between its
        // read and its write; a route marked wrongly fails every time instead.
        if (writes == Writes::No && m_db.writing())
            throw DbError("a request marked as reading only wrote to the database");
        if (!out.close)
            tx.commit();
        else
            session.account.reset();   // rolled back: what it held may not be what is stored
        return out;
    } catch (const std::exception& e) {
        session.account.reset();
        logf(LogLevel::Error, "connection %llu: %s failed: %s", static_cast<unsigned long long>(session.id), what, e.what());
        Outcome out;
        out.close = true;
        out.reason = std::string("internal error in ") + what;
        return out;
    }
}

Outcome Server::handle(Session& session, const _PACK_HEADER& header, std::span<const unsigned char> body)
{
    const Route* r = route(header.nCommand);
    return guarded(wire::commandName(header.nCommand), session, [&] { return dispatch(session, r, header, body); },
                   r ? r->writes : Writes::No);
}

Outcome Server::dispatch(Session& session, const Route* r, const _PACK_HEADER& header, std::span<const unsigned char> body)
{
    if (!r) {
        // Like the client, an unknown command is skipped; the connection carries on.
        logf(LogLevel::Warn, "connection %llu: ignored unknown command %d (%zu body bytes)",
             static_cast<unsigned long long>(session.id), header.nCommand, body.size());
        return {};
    }
    Request req{session, header, wire::PacketReader(body.data(), body.size()), m_clock.now(), std::nullopt};
    if (r->access != Access::Anyone) {
        if (!session.loggedIn())
            return refuse(req, "not logged in");
        if (!session.account || session.account->id != session.accountId)
            session.account = accounts::byId(m_db, session.accountId);
        req.account = session.account;
        if (!req.account)
            return refuse(req, "account no longer exists");
        if (req.account->banned)
            return refuse(req, "account is banned");
        if (r->access == Access::Captain && !req.account->hasCaptain())
            return refuse(req, "no captain yet");
    }
    return (this->*(r->handler))(req);
}

Outcome Server::finish(Session& session, PendingWork& work)
{
    return guarded("pending work", session, [&] { return work.finish(session); });
}

Outcome Server::handleNow(Session& session, const _PACK_HEADER& header, std::span<const unsigned char> body)
{
    Outcome out = handle(session, header, body);
    while (out.pending) {
        std::shared_ptr<PendingWork> work = std::move(out.pending);
        InProcessHasher hasher;
        work->work(hasher);
        Outcome done = finish(session, *work);
        for (auto& r : done.responses)
            out.responses.push_back(std::move(r));
        out.close = out.close || done.close;
        if (!done.reason.empty())
            out.reason = done.reason;
        out.pending = std::move(done.pending);
    }
    return out;
}

void Server::noticeOutsideChanges()
{
    // Operator commands (a ban, the end of a season) write to the file from their own
    // process; what the sessions hold is read again after any such change.
    int64_t version = m_db.dataVersion();
    if (version == m_dataVersion)
        return;
    m_dataVersion = version;
    for (auto& [id, s] : m_online)
        s->account.reset();
}

void Server::forgetAccount(int64_t accountId)
{
    auto it = m_online.find(accountId);
    if (it != m_online.end())
        it->second->account.reset();
}

void Server::sessionClosed(Session& session)
{
    session.account.reset();
    if (!session.loggedIn())
        return;
    auto it = m_online.find(session.accountId);
    if (it != m_online.end() && it->second == &session)
        m_online.erase(it);
    session.accountId = 0;
}

Outcome Server::refuse(const Request& req, const std::string& why)
{
    logf(LogLevel::Warn, "connection %llu account %lld: refused %s: %s", static_cast<unsigned long long>(req.session.id),
         static_cast<long long>(req.session.accountId), wire::commandName(req.header.nCommand), why.c_str());
    Outcome o;
    o.close = true;
    o.reason = std::string("refused ") + wire::commandName(req.header.nCommand) + ": " + why;
    return o;
}

void Server::save(Request& req)
{
    if (!req.account)
        return;
    accounts::save(m_db, *req.account);
    req.session.account = *req.account;   // written through: the session holds what is stored
}

std::string Server::unscramble(const wire::PacketReader& body, std::size_t offset, std::size_t field) const
{
    std::vector<unsigned char> buf(field, 0);
    body.bytes(offset, buf.data(), field);
    // The client scrambles only the bytes of the text and leaves the rest of the field zero, so
    // the text ends at the last unit that is not zero.
    std::size_t used = 0;
    for (std::size_t i = 0; i + 1 < field; i += 2)
        if (buf[i] || buf[i + 1])
            used = i + 2;
    wire::xorWithTable(buf.data(), used, m_keys);
    return wire::utf16leToUtf8(buf.data(), used);
}

int Server::collectionRoom(const Account& account)
{
    return account.crewMax - inventory::collectionCount(m_db, account.id);
}

bool Server::readNumbers(const wire::PacketReader& body, std::size_t offset, int wanted, int limit,
                         std::vector<int64_t>& out) const
{
    out.clear();
    if (wanted < 1 || wanted > limit)
        return false;
    if (body.fitCount(offset, 4, wanted) != static_cast<std::size_t>(wanted))
        return false;
    std::set<int64_t> seen;
    for (int i = 0; i < wanted; ++i) {
        int64_t n = body.i32(offset + 4 * static_cast<std::size_t>(i));
        if (n <= 0 || !seen.insert(n).second)
            return false;
        out.push_back(n);
    }
    return true;
}

} // namespace srv
