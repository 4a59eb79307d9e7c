/*
 * Runs client requests against the database in passes: each pass groups its tasks into a reading
 * and a writing transaction, gives each request a savepoint, and sends it through the route table
 * to its handler. Outcomes count only once the group's commit has succeeded. Sessions hold a copy
 * of their account row, and event loops hold a SessionMemory from which they answer some requests
 * without the database. Version counters on the session and one server-wide epoch tell when such a
 * copy is stale, so whatever changes stored data must end in a raised counter or epoch.
 */
#include "Server.hpp"

#include "Inventory.hpp"
#include "Log.hpp"
#include "Settings.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/Utf16.hpp"
#include "wire/Xor.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

namespace srv {
namespace {

// A request that loses a race this often in a row gives up (its connection closes, as for any
// failed request, and the client's reconnect starts over).
constexpr int kConflictAttempts = 8;

} // namespace

// The length in the header counts the body alone: a body of 10 bytes gives nLength 10 and a packet
// of kHeaderSize + 10 bytes.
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

// Builds an outcome with exactly one response, the shape that copySession and preloadAfterLogin
// require before they keep an answer for the event loop.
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
    // Must come before the random bytes and the hash below. A second start in the same process
    // returns 1, not an error, so only a negative result counts as failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    std::array<unsigned char, 16> junk{};
    randombytes_buf(junk.data(), junk.size());
    // The starting point for noticeOutsideChanges, which treats a different number as a change
    // made from outside.
    m_dataVersion = m_db.dataVersion();
    m_db.watchRows([this](Database::Table table, int64_t accountId, Database::Origin origin) {
        rowChanged(table, accountId, origin);
    });
    m_db.watchLogins([this](int64_t accountId, int64_t generation) { loggedInElsewhere(accountId, generation); });
    noticeAnswer();   // ready for the loops from the first request on
    // A hash of random bytes that are then dropped, made with the configured cost limits so that
    // checking against it takes the same work as a hash made under those settings.
    m_dummyHash = passwords::hash(std::string(junk.begin(), junk.end()), m_config.security.opsLimit,
                                  m_config.security.memLimitKiB);
}

Server::~Server()
{
    // The database may outlive this server (a tool, the next server on the same connection):
    // its row and login watchers must not call into a server that is gone.
    m_db.watchRows({});
    m_db.watchLogins({});
}

// Searches the table from the top and gives null for an unknown command, which the callers must
// handle. The table also decides which transaction a request runs in, what the session must have
// before its handler runs, and whether an event loop may answer it.
const Server::Route* Server::route(int command)
{
    // Every command of the catalogue has its route here, once.
    static constexpr Route kRoutes[] = {
        {CMD_LOGIN, &Server::onLogin, Access::Anyone, Writes::No},
        {CMD_JOIN, &Server::onJoin, Access::Anyone, Writes::No},
        {CMD_PUSH_KEY, &Server::onPushKey, Access::Anyone},
        {CMD_NAME_CHECK, &Server::onNameCheck, Access::LoggedIn},
        {CMD_CAPTAIN_CREATE, &Server::onCaptainCreate, Access::LoggedIn},
        {CMD_STARTER_CARDS, &Server::onStarterCards, Access::Captain},
        {CMD_STARTER_SHIP, &Server::onStarterShip, Access::Captain},
        {CMD_NOTICE, &Server::onNotice, Access::LoggedIn, Writes::No, Memory::Account},

        {CMD_CARD_LIST, &Server::onCardList, Access::Captain, Writes::No, Memory::Cards},
        {CMD_SHIP_LIST, &Server::onShipList, Access::Captain, Writes::No, Memory::Ships},
        {CMD_GIFT_CHECK, &Server::onGiftCheck, Access::Captain, Writes::No, Memory::Gifts},
        {CMD_GIFT_ACCEPT, &Server::onGiftAccept, Access::Captain},
        {CMD_GIFT_CARD, &Server::onGiftCard, Access::Captain},
        {CMD_GIFT_SHIP, &Server::onGiftShip, Access::Captain},
        {CMD_GAME_CONSTANTS, &Server::onGameConstants, Access::Captain, Writes::No, Memory::Account},
        {CMD_STATUS, &Server::onStatus, Access::Captain, Writes::No, Memory::Account},
        {CMD_FUEL_TIMER, &Server::onFuelTimer, Access::Captain, Writes::No, Memory::Account},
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
    // Checked while building, so the table and the command catalogue cannot drift apart unnoticed.
    static_assert(wire::listsExactly(kRoutes, wire::anyCommand));
    for (const auto& r : kRoutes)
        if (r.command == command)
            return &r;
    return nullptr;
}

// Finishing pending work counts as writing whatever it does. An unknown command counts as reading,
// so it still reaches dispatch, which logs and skips it.
bool Server::writes(const Task& task)
{
    if (task.kind == Task::Finish)
        return true;
    const Route* r = route(task.header.nCommand);
    return r && r->writes == Writes::Yes;
}

// Order is kept within the reads and within the writes, but not between them: a read queued after
// a write in the same pass runs before it. Closed sessions come last, so their requests in this
// pass still find the session as it was.
void Server::runPass(std::span<Task> tasks)
{
    // Reads first: their answers need no commit and go out while the writes run.
    runGroup(tasks, false);
    runGroup(tasks, true);
    for (Task& t : tasks)
        if (t.kind == Task::Closed)
            sessionClosed(*t.session);
}

// Runs the tasks of one kind in a shared transaction, so many requests cost one commit. Until that
// commit returns, each outcome is provisional and may still be replaced by a failure.
void Server::runGroup(std::span<Task> tasks, bool writing)
{
    std::vector<Task*> group;
    for (Task& t : tasks)
        if (t.kind != Task::Closed && writes(t) == writing)
            group.push_back(&t);
    if (group.empty())
        return;
    const auto kind = writing ? Database::Transaction::Write : Database::Transaction::Read;
    // Begun at the first task and again after a rollback, so one lost transaction does not take
    // the later tasks of the group with it.
    std::optional<Database::Transaction> tx;
    std::vector<Task*> inTransaction;   // done, their changes waiting for the commit
    for (Task* t : group) {
        try {
            if (!tx) {
                tx.emplace(m_db, kind);
                // Called with the transaction open and before its first request, so account copies
                // made stale by an outside change are dropped before a handler can use them.
                noticeOutsideChanges();
            }
        } catch (const std::exception& e) {
            // Only this task fails; the next one tries to begin a transaction again.
            tx.reset();
            failTask(*t, std::string("cannot begin a transaction: ") + e.what());
            continue;
        }
        runTask(*t, writing);
        // Autocommit here means that no transaction is open any more. If the third of four writes
        // causes that, the first two are failed here and the fourth starts in a new transaction.
        if (m_db.autocommit()) {
            // An error made SQLite roll the whole transaction back: the requests before this
            // one lost their changes too, so none of them may be answered as done.
            for (Task* done : inTransaction)
                failTask(*done, "the transaction was rolled back");
            inTransaction.clear();
            tx.reset();
            continue;
        }
        inTransaction.push_back(t);
    }
    if (tx) {
        try {
            // A failed commit replaces the outcome of every task that was waiting for it, so no
            // client is told of a change that was not stored.
            tx->commit();
        } catch (const std::exception& e) {
            for (Task* done : inTransaction)
                failTask(*done, std::string("commit failed: ") + e.what());
            inTransaction.clear();
        }
    }
    // Done after the commit, so the event loops never receive a copy of uncommitted data. A failed
    // task has close set and gets an empty copy.
    for (Task* t : group)
        copySession(*t);
}

// Runs one request or one piece of finished work inside its savepoint. Success releases the
// savepoint, a refusal (close set) rolls back to it first, and an exception rolls back and turns
// into a failed outcome. Nothing derived from std::exception escapes to the other tasks of the
// group.
void Server::runTask(Task& task, bool writing)
{
    Session& session = *task.session;
    const char* what = task.kind == Task::Finish ? "pending work" : wire::commandName(task.header.nCommand);
    // Each request of a pass has a savepoint of its own: a request that fails or is refused
    // undoes its own changes and none of the others'.
    bool savepoint = false;
    try {
        m_db.query("SAVEPOINT request").run();
        savepoint = true;
        // An earlier request may already have written in this transaction. Only a change from
        // false to true during this request is held against it below.
        const bool wroteBefore = m_db.writing();
        Outcome out;
        // With kConflictAttempts at 8, a conflict on attempts 1 to 7 runs the request again, and
        // one on the eighth goes to the outer catch.
        for (int attempt = 1;; ++attempt) {
            try {
                out = task.kind == Task::Finish
                          ? task.work->finish(session)
                          : dispatch(session, route(task.header.nCommand), task.header,
                                     std::span<const unsigned char>(task.body.data(), task.body.size()));
                break;
            } catch (const Conflict& e) {
                // Another connection changed what this request read: undo its part and run it
                // again on what is stored now.
                if (attempt >= kConflictAttempts)
                    throw;
                logf(LogLevel::Debug, "connection %llu: %s ran into another change, again: %s",
                     static_cast<unsigned long long>(session.id), what, e.what());
                // Rolling back to a savepoint undoes the changes but leaves the savepoint in
                // place, so the next attempt can return to it as well. The account copy goes too,
                // which makes dispatch read the row again.
                m_db.query("ROLLBACK TO request").run();
                session.account.reset();
            }
        }
        // A write in a read transaction would work until an outside commit came between its
        // read and its write; a route marked wrongly fails every time instead.
        if (!writing && !wroteBefore && m_db.writing())
            throw DbError("a request marked as reading only wrote to the database");
        // A refusal is not an exception: the outcome stays as the handler made it, but whatever
        // the handler wrote before refusing is undone.
        if (out.close) {
            m_db.query("ROLLBACK TO request").run();
            session.account.reset();   // rolled back: what it held may not be what is stored
        }
        m_db.query("RELEASE request").run();
        task.outcome = std::move(out);
        if (task.kind == Task::Finish)
            preloadAfterLogin(task);
    } catch (const std::exception& e) {
        // Without the savepoint, or with the whole transaction already gone, there is nothing to
        // roll back to, and trying would only raise a second error.
        if (savepoint && !m_db.autocommit()) {
            try {
                m_db.query("ROLLBACK TO request").run();
                m_db.query("RELEASE request").run();
            } catch (const std::exception& again) {
                logf(LogLevel::Error, "database rollback failed: %s", again.what());
            }
        }
        failTask(task, std::string(what) + " failed: " + e.what());
    }
}

// Acts only on a single login response with param 1 for an account that has a captain. The
// handlers below are called directly, past the access checks in dispatch, so this condition takes
// their place.
void Server::preloadAfterLogin(Task& task)
{
    // A login is followed by the loading chain's lists: made here, once, in the login's own
    // transaction, they are answered by the event loop from then on.
    Session& s = *task.session;
    const Outcome& out = task.outcome;
    if (out.close || out.responses.size() != 1 || out.responses[0].command != CMD_LOGIN || out.responses[0].param != 1 ||
        !s.loggedIn() || !s.account || !s.account->hasCaptain())
        return;
    struct Preload {
        int16_t command;
        Handler handler;
        MemoryAnswer SessionMemory::*slot;
        Session::Part part;
    };
    // Each row must name the same memory slot and session part that copySession and
    // answerFromMemory use for that command; otherwise a list would be checked against the wrong
    // counter.
    const Preload kPreloads[] = {{CMD_CARD_LIST, &Server::onCardList, &SessionMemory::cards, Session::Cards},
                                 {CMD_SHIP_LIST, &Server::onShipList, &SessionMemory::ships, Session::Ships},
                                 {CMD_GIFT_CHECK, &Server::onGiftCheck, &SessionMemory::gifts, Session::Gifts}};
    for (const Preload& p : kPreloads) {
        // The lists are asked for with a made-up header and an empty body, as if the client had
        // sent the command.
        _PACK_HEADER h{};
        h.nCommand = p.command;
        Request req{s, h, wire::PacketReader(nullptr, 0), m_clock.now(), s.account};
        Outcome answer = (this->*(p.handler))(req);
        // A list that is refused or does not come as one response is left out. The login itself
        // stands, and the client's own request for that list goes to the database thread.
        if (answer.close || answer.responses.size() != 1)
            continue;
        MemoryAnswer& slot = task.memory.*p.slot;
        slot.held = true;
        // The version and epoch at the time of the answer. answerFromMemory uses the body only
        // while both still match.
        slot.version = s.version(p.part);
        slot.epoch = m_epoch.load(std::memory_order_acquire);
        slot.param = answer.responses[0].param;
        slot.body = std::move(answer.responses[0].body);
    }
}

// Replaces the whole outcome, so responses prepared before the failure are not sent, and drops the
// session's account because it may hold values that were never stored.
void Server::failTask(Task& task, const std::string& why)
{
    task.session->account.reset();
    logf(LogLevel::Error, "connection %llu: %s", static_cast<unsigned long long>(task.session->id), why.c_str());
    Outcome out;
    out.close = true;
    out.reason = "internal error: " + why;
    task.outcome = std::move(out);
}

// Fills the task's memory with what an event loop may answer from: the account with its counters
// and, for a list request, the answer just given. It only describes this task; keep merges it into
// what the loop already holds.
void Server::copySession(Task& task)
{
    const Session& s = *task.session;
    SessionMemory& m = task.memory;
    // Without a logged-in session holding its own account's row, the memory is left unheld, which
    // makes keep clear the loop's older copy too.
    if (task.outcome.close || !s.loggedIn() || !s.account || s.account->id != s.accountId) {
        m.forget();
        return;
    }
    if (m.held && m.accountId != s.accountId)
        m.forget();   // preloaded for an account the session no longer holds
    m.held = true;
    m.accountId = s.accountId;
    m.identity = s.version(Session::Identity);
    m.epoch = m_epoch.load(std::memory_order_acquire);
    m.account = s.account;
    m.accountVersion = s.version(Session::AccountRow);
    if (task.kind != Task::Request || task.outcome.responses.size() != 1)
        return;
    const Route* r = route(task.header.nCommand);
    if (!r)
        return;
    MemoryAnswer* slot = nullptr;
    Session::Part part = Session::Cards;
    // Routes marked Account or No have no stored answer: for the former the account copied above
    // is enough.
    switch (r->memory) {
    case Memory::Cards: slot = &m.cards; part = Session::Cards; break;
    case Memory::Ships: slot = &m.ships; part = Session::Ships; break;
    case Memory::Gifts: slot = &m.gifts; part = Session::Gifts; break;
    default: return;
    }
    const Response& answer = task.outcome.responses.front();
    slot->held = true;
    slot->version = s.version(part);
    slot->epoch = m.epoch;
    slot->param = answer.param;
    slot->body = answer.body;
}

// Merges a task's copy into the loop's. An unheld update clears everything and one for another
// account replaces everything. For the same account, a list is replaced only if the update brings
// a new one: after a ship list request the cards kept since login stay, and their own version
// decides whether they can still be used.
void Server::keep(SessionMemory& memory, SessionMemory&& update)
{
    if (!update.held) {
        memory.forget();
        return;
    }
    if (!memory.held || memory.accountId != update.accountId) {
        memory = std::move(update);
        return;
    }
    memory.identity = update.identity;
    memory.epoch = update.epoch;
    memory.account = std::move(update.account);
    memory.accountVersion = update.accountVersion;
    for (auto [slot, fresh] : {std::pair{&memory.cards, &update.cards}, {&memory.ships, &update.ships}, {&memory.gifts, &update.gifts}})
        if (fresh->held)
            *slot = std::move(*fresh);
}

// Has three results: an empty outcome skips the command, a filled one is the answer, and nullopt
// hands the request to the database thread. Of the session it uses only the id and the version
// counters, not the account, which belongs to the database thread's work.
std::optional<Outcome> Server::answerFromMemory(const Session& session, const SessionMemory& memory,
                                                const _PACK_HEADER& header, std::span<const unsigned char> body)
{
    const Route* r = route(header.nCommand);
    if (!r)
        return Outcome{};   // skipped like any unknown command (the database thread logs it)
    if (r->handler == &Server::onLogin) {
        // The first step of a join is a login without credentials: answered at once.
        const auto login = wire::decodeBody<wire::LoginRequest>(wire::PacketReader(body.data(), body.size()));
        auto blank = [](const wire::FieldBytes& f) { return std::all_of(f.begin(), f.end(), [](unsigned char b) { return b == 0; }); };
        if (blank(login.id) && blank(login.password))
            return reply(CMD_LOGIN, 0);
        return std::nullopt;
    }
    if (r->memory == Memory::No || !memory.held || !memory.account)
        return std::nullopt;
    // Read once, so the account and the stored list are judged against the same epoch.
    const uint64_t epoch = m_epoch.load(std::memory_order_acquire);
    const Account& account = *memory.account;
    if (memory.epoch != epoch || memory.identity != session.version(Session::Identity) ||
        memory.accountVersion != session.version(Session::AccountRow) || account.banned ||
        (r->access == Access::Captain && !account.hasCaptain()))
        return std::nullopt;   // the database thread decides, and refuses where it must
    // An answer stored at cards version 4 is used while the session's counter is 4; once a card
    // row changes and the counter moves on, the request goes to the database thread.
    auto stored = [&](const MemoryAnswer& a, Session::Part part) -> std::optional<Outcome> {
        if (!a.held || a.epoch != epoch || a.version != session.version(part))
            return std::nullopt;
        return reply(header.nCommand, a.param, a.body);
    };
    switch (r->memory) {
    case Memory::Cards: return stored(memory.cards, Session::Cards);
    case Memory::Ships: return stored(memory.ships, Session::Ships);
    case Memory::Gifts: return stored(memory.gifts, Session::Gifts);
    case Memory::Account: break;
    case Memory::No: return std::nullopt;
    }
    if (r->handler == &Server::onNotice) {
        // The notice is shared by all sessions and can be reset by the database thread at any
        // time, hence the lock. After a reset, the request goes to the database thread.
        std::lock_guard lock(m_noticeMutex);
        if (!m_notice)
            return std::nullopt;
        Outcome o;
        o.responses.push_back(*m_notice);
        return o;
    }
    // A stand-in for the session: the handler reads the request, the account and the rules.
    Session standIn;
    standIn.id = session.id;
    standIn.accountId = memory.accountId;
    Request req{standIn, header, wire::PacketReader(body.data(), body.size()), m_clock.now(), account};
    return (this->*(r->handler))(req);
}

// Looks for outside changes when no request is there to do it. An error is only logged:
// m_dataVersion is then still the old number, so the next look finds the same change.
void Server::idle()
{
    try {
        noticeOutsideChanges();
    } catch (const std::exception& e) {
        logf(LogLevel::Warn, "database: cannot look for outside changes: %s", e.what());
    }
}

// A pass of one task: when it returns, the transaction is committed or the outcome says that it
// failed. The task's memory copy is dropped.
Outcome Server::handle(Session& session, const _PACK_HEADER& header, std::span<const unsigned char> body)
{
    Task t;
    t.session = &session;
    t.header = header;
    t.body.assign(body.begin(), body.end());
    runPass(std::span<Task>(&t, 1));
    return std::move(t.outcome);
}

// Checks in a fixed order that the session is logged in, that its account exists and is not
// banned, and, where the route asks for it, that there is a captain. Each check relies on the one
// before it. Routes open to anyone get a request without an account.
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
        // The session's copy saves a database read per request, but only while it belongs to the
        // account the session is logged in to.
        if (!session.account || session.account->id != session.accountId)
            session.account = accounts::byId(m_db, session.accountId);
        // The handler works on its own copy. Changes to it reach the database and the session only
        // through save.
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
    Task t;
    t.kind = Task::Finish;
    t.session = &session;
    // The deleter does nothing, so the caller keeps ownership and the work must outlive this call.
    t.work = std::shared_ptr<PendingWork>(&work, [](PendingWork*) {});   // the caller's
    runPass(std::span<Task>(&t, 1));
    return std::move(t.outcome);
}

// Carries a request through to its end on the calling thread. The hashing runs between handle and
// finish, so no transaction of this request is open meanwhile. Finished work may leave new pending
// work, hence the loop. Responses are collected in order, close stays set once any step asks for
// it, and the last reason given is kept.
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
    // process; what the sessions hold is read again after any such change. A shared database
    // reports the changes of other processes row by row instead.
    m_db.pollEvents();
    int64_t version = m_db.dataVersion();
    // The same number means that nothing was committed from outside, so the copies stay.
    if (version == m_dataVersion)
        return;
    m_dataVersion = version;
    // The version does not say which rows changed, so the account of every online session goes,
    // along with the notice and, through the epoch, every stored list.
    for (auto& [id, s] : m_online)
        s->account.reset();
    {
        std::lock_guard lock(m_noticeMutex);
        m_notice.reset();
    }
    m_epoch.fetch_add(1, std::memory_order_release);   // every loop's copy is stale now
}

// Turns a changed row into a raised counter on the session of its account, which stops the event
// loop from using the matching copy. Settings belong to no account and are handled first. An
// account that is not online has no session copy to invalidate.
void Server::rowChanged(Database::Table table, int64_t accountId, Database::Origin origin)
{
    if (table == Database::Table::Settings) {
        std::lock_guard lock(m_noticeMutex);
        m_notice.reset();
        return;
    }
    auto it = m_online.find(accountId);
    if (it == m_online.end())
        return;
    // A change made by this server leaves the account in place, since save has already put the new
    // values into the session.
    if (origin == Database::Origin::Elsewhere)
        it->second->account.reset();   // another process's change: what the session holds is stale
    switch (table) {
    case Database::Table::Accounts: it->second->changed(Session::AccountRow); break;
    case Database::Table::Cards: it->second->changed(Session::Cards); break;
    case Database::Table::Ships: it->second->changed(Session::Ships); break;
    case Database::Table::Gifts: it->second->changed(Session::Gifts); break;
    case Database::Table::Settings: break;
    }
}

// Gives the cached notice or builds it from the settings. The lock is not held while reading and
// encoding, so event loops do not wait for the database. The result is shared, so a caller's copy
// stays valid after m_notice is reset.
std::shared_ptr<const Response> Server::noticeAnswer()
{
    {
        std::lock_guard lock(m_noticeMutex);
        if (m_notice)
            return m_notice;
    }
    Config::Notice n = settings::notice(m_db, m_config);
    using Answer = wire::NoticeAnswer;
    Answer notice;
    notice.flag = n.enabled ? 1 : 0;
    for (std::size_t i = 0; i < 3; ++i) {
        notice.texts[Answer::linkAt(i)] = wire::utf16Field(n.links[i], Answer::kFieldSize);
        notice.texts[Answer::pictureAt(i)] = wire::utf16Field(n.pictures[i], Answer::kFieldSize);
    }
    auto r = std::make_shared<Response>();
    r->command = CMD_NOTICE;
    r->body = wire::encodeBody(notice);
    std::lock_guard lock(m_noticeMutex);
    m_notice = r;
    return r;
}

void Server::loggedInElsewhere(int64_t accountId, int64_t generation)
{
    auto it = m_online.find(accountId);
    // With a login of generation 7 here, a report of 7 is this login itself and is ignored, while
    // 8 means a newer one elsewhere and takes the account over.
    if (it == m_online.end() || it->second->loginGeneration >= generation)
        return;   // not here, or this connection's login is the newer one
    logf(LogLevel::Info, "connection %llu: account %lld logged in on another server",
         static_cast<unsigned long long>(it->second->id), static_cast<long long>(accountId));
    takeOver(it);
}

// Logs the old session out, then asks its connection to close if it has a kick set. The iterator
// is invalid afterwards, so callers must not use it again.
void Server::takeOver(std::unordered_map<int64_t, Session*>::iterator it)
{
    Session* old = it->second;
    old->accountId = 0;
    old->account.reset();
    old->changed(Session::Identity);   // its event loop stops answering from its copy
    if (old->kick)
        old->kick("the account logged in on another connection");
    m_online.erase(it);
}

// Makes the next request of an online account read its row from the database again; does nothing
// for an account that is not online.
void Server::forgetAccount(int64_t accountId)
{
    auto it = m_online.find(accountId);
    if (it != m_online.end())
        it->second->account.reset();
}

void Server::sessionClosed(Session& session)
{
    session.account.reset();
    session.changed(Session::Identity);
    if (!session.loggedIn())
        return;
    auto it = m_online.find(session.accountId);
    // The entry may already belong to a newer connection of the same account, so it is removed
    // only if it points to this session. The map holds plain pointers, so a closed session must
    // not stay in it.
    if (it != m_online.end() && it->second == &session)
        m_online.erase(it);
    session.accountId = 0;
}

// Sets close, which makes runTask undo what the request wrote; the reason goes into the log and
// the outcome.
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
    // Should the request be rolled back later, runTask or failTask drops this copy again.
    req.session.account = *req.account;   // written through: the session holds what is stored
}

std::string Server::unscramble(const wire::PacketReader& body, std::size_t offset, std::size_t field) const
{
    std::vector<unsigned char> buf(field, 0);
    body.bytes(offset, buf.data(), field);
    // The client scrambles only the bytes of the text and leaves the rest of the field zero, so
    // the text ends at the last unit that is not zero.
    std::size_t used = 0;
    // The scan runs to the end of the field, so a zero unit inside the text does not cut it short.
    // With bytes 0 to 5 in use, the last hit is at i = 4 and used becomes 6.
    for (std::size_t i = 0; i + 1 < field; i += 2)
        if (buf[i] || buf[i + 1])
            used = i + 2;
    wire::xorWithTable(buf.data(), used, m_keys);
    return wire::utf16leToUtf8(buf.data(), used);
}

// Can be negative: a crewMax of 30 with 32 counted gives -2, so callers must treat anything below
// 1 as full.
int Server::collectionRoom(const Account& account)
{
    return account.crewMax - inventory::collectionCount(m_db, account.id);
}

// Accepts between 1 and limit numbers, each positive and none repeated, so one item cannot be
// named twice in a request. For 5, 9, 5 it returns false at the third number with 5 and 9 already
// in out, so out may be used only after true.
bool Server::readNumbers(const wire::PacketReader& body, std::size_t offset, int wanted, int limit,
                         std::vector<int64_t>& out) const
{
    out.clear();
    if (wanted < 1 || wanted > limit)
        return false;
    const std::vector<int32_t> numbers = wire::decodeNumbers(body, offset, wanted);
    // A body too short for the count it claims is refused rather than read in part.
    if (numbers.size() != static_cast<std::size_t>(wanted))
        return false;
    std::set<int64_t> seen;
    for (int64_t n : numbers) {
        if (n <= 0 || !seen.insert(n).second)
            return false;
        out.push_back(n);
    }
    return true;
}

} // namespace srv
