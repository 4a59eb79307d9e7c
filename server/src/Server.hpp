#pragma once
// The game server without sockets: takes (session, request header, body bytes) and returns the
// response packets, or the verdict that the connection must close. The network layer and the
// tests drive it the same way.
//
// Requests run on the database thread, in passes: the reading requests of a pass in one read
// transaction, then the writing ones in one write transaction (group commit), each inside a
// savepoint of its own, so either all of a request's changes happen or none; every answer of a
// pass is handed out only after its transaction has ended. Some reading requests are answered
// by the event loops from their copy of the session (answerFromMemory) without a transaction.
// A request that the account's state forbids is refused: with the flag or code the protocol
// defines for that command where there is one, otherwise by closing the connection with
// nothing changed (the client's reconnect logs in again and reloads the true state).

#include "Accounts.hpp"
#include "Clock.hpp"
#include "Config.hpp"
#include "Database.hpp"
#include "HashHelper.hpp"
#include "Random.hpp"
#include "ServerRecords.hpp"
#include "Session.hpp"
#include "wire/KeyTable.hpp"
#include "wire/PackHeader.hpp"
#include "wire/PacketReader.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace srv {

struct Response {
    int16_t command = 0;
    uint8_t flag = 0;
    int32_t param = 0;
    uint8_t version = wire::kProtocolVersion;
    std::vector<unsigned char> body;

    // The 16-byte header followed by the body, as sent on the connection.
    std::vector<unsigned char> encode() const;
};

struct PendingWork;

struct Outcome {
    std::vector<Response> responses;
    bool close = false;           // close the connection after sending the responses
    std::string reason;           // why it closes, for the log
    // Work that must not run on the event loop (password hashing). Until it has finished, the
    // connection processes no further request.
    std::shared_ptr<PendingWork> pending;
};

struct PendingWork {
    // Runs on a worker thread; touches only data captured by value in the job itself, and
    // hashes through the hasher it is given (the worker's helper process).
    std::function<void(PasswordHasher&)> work;
    // Runs back on the event loop after `work`; handed to Server::finish.
    std::function<Outcome(Session&)> finish;
};

class Server {
public:
    Server(Database& db, Config config, wire::KeyTable keys, Random& rng, const Clock& clock);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // One piece of a pass of the database thread: a request, the rest of a request after its
    // pending work, or the end of a connection.
    struct Task {
        enum Kind { Request, Finish, Closed };
        Kind kind = Request;
        Session* session = nullptr;
        _PACK_HEADER header{};
        std::vector<unsigned char> body;
        std::shared_ptr<PendingWork> work;   // Finish
        // Filled by runPass: the outcome, and the event loop's new copy of the session (not
        // held when the request failed or the session is not logged in).
        Outcome outcome;
        SessionMemory memory;
    };
    // Runs tasks of different connections (at most one request of each) on the database
    // thread: reads first, then writes in one transaction, then the ends of connections.
    void runPass(std::span<Task> tasks);
    // Called by the database thread when it has had nothing to do for a while: notices an
    // operator's change to the file, so the loops' copies do not outlive it by long.
    void idle();

    // On an event loop: the answer to a request that needs nothing but the loop's copy of the
    // session (or nothing at all), or nullopt when the request must go to the database thread.
    // Reads `session` only through its versions.
    std::optional<Outcome> answerFromMemory(const Session& session, const SessionMemory& memory,
                                            const _PACK_HEADER& header, std::span<const unsigned char> body);
    // Brings the loop's copy up to date with what a task's outcome carried.
    static void keep(SessionMemory& memory, SessionMemory&& update);

    // One request as a pass of its own (the tests drive the server this way).
    Outcome handle(Session& session, const _PACK_HEADER& header, std::span<const unsigned char> body);
    // Completes pending work after its `work` part has run.
    Outcome finish(Session& session, PendingWork& work);
    // handle() followed by running any pending work at once, on this thread.
    Outcome handleNow(Session& session, const _PACK_HEADER& header, std::span<const unsigned char> body);

    // The connection of `session` is gone.
    void sessionClosed(Session& session);
    // The account was changed in the database outside a request of its session (a tool in this
    // process); its session reads it again.
    void forgetAccount(int64_t accountId);

    const Config& config() const noexcept { return m_config; }
    Database& database() noexcept { return m_db; }
    int onlineCount() const noexcept { return static_cast<int>(m_online.size()); }

    struct Request {
        Session& session;
        const _PACK_HEADER& header;
        wire::PacketReader body;
        int64_t now;
        // For every command that needs a login: a copy of what the session holds. A handler
        // changes it and calls save(), which writes it through to the database and the session.
        std::optional<Account> account;
    };

private:
    using Handler = Outcome (Server::*)(Request&);
    enum class Access { Anyone, LoggedIn, Captain };
    enum class Writes { Yes, No };
    // Answered by the event loop from its copy of the session when that copy is good: the
    // handler then runs there, so it must read nothing but the request, the account and the
    // configuration (Account), or its answer is the one last made on the database thread,
    // kept while the part it was made from is unchanged (Cards, Ships, Gifts).
    enum class Memory { No, Account, Cards, Ships, Gifts };
    struct Route {
        int16_t command;
        Handler handler;
        Access access;
        // A request that only reads runs in a read transaction: it neither waits for nor holds
        // the write lock (an operator command writing at the same time does not hold it up).
        // The login's and join's first step only read; their pending work's end writes.
        Writes writes = Writes::Yes;
        Memory memory = Memory::No;
    };
    static const Route* route(int command);
    static bool writes(const Task& task);
    Outcome dispatch(Session& session, const Route* r, const _PACK_HEADER& header, std::span<const unsigned char> body);
    void runGroup(std::span<Task> tasks, bool writing);
    void runTask(Task& task, bool writing);
    void failTask(Task& task, const std::string& why);
    void preloadAfterLogin(Task& task);
    void copySession(Task& task);
    void noticeOutsideChanges();
    void rowChanged(Database::Table table, int64_t accountId, Database::Origin origin);
    // Another server process on the same database committed a login of the account.
    void loggedInElsewhere(int64_t accountId, int64_t generation);
    // Ends the account's connection here: a newer login has it now.
    void takeOver(std::unordered_map<int64_t, Session*>::iterator online);
    // The notice board's answer, read again after an operator's change.
    std::shared_ptr<const Response> noticeAnswer();

    // Helpers shared by the handler families.
    Outcome refuse(const Request& req, const std::string& why);
    void save(Request& req);
    std::string unscramble(const wire::PacketReader& body, std::size_t offset, std::size_t field) const;
    std::string unscrambleField(const std::vector<unsigned char>& field) const;
    int collectionRoom(const Account& account);
    // Up to `limit` distinct positive numbers from the body; false when fewer than `wanted`
    // arrived or one repeats.
    bool readNumbers(const wire::PacketReader& body, std::size_t offset, int wanted, int limit,
                     std::vector<int64_t>& out) const;

    // Account and session (handlers/Account.cpp).
    Outcome onLogin(Request& req);
    Outcome onJoin(Request& req);
    Outcome repeatedJoin(const Account& existing, std::string& password);
    Outcome onPushKey(Request& req);
    Outcome onNameCheck(Request& req);
    Outcome onCaptainCreate(Request& req);
    Outcome onStarterCards(Request& req);
    Outcome onStarterShip(Request& req);
    Outcome onNotice(Request& req);
    Outcome finishLogin(Session& session, int64_t accountId, bool passwordOk, const std::string& udid,
                        const std::string& model);
    std::vector<unsigned char> loginBody(const Account& account, bool pushKeyKnown) const;

    // Account state and inventory (handlers/Inventory.cpp).
    Outcome onCardList(Request& req);
    Outcome onShipList(Request& req);
    Outcome onGiftCheck(Request& req);
    Outcome onGiftAccept(Request& req);
    Outcome onGiftCard(Request& req);
    Outcome onGiftShip(Request& req);
    Outcome onGameConstants(Request& req);
    Outcome onStatus(Request& req);
    Outcome onFuelTimer(Request& req);
    Outcome onRepairTick(Request& req);
    Outcome onFuelTick(Request& req);
    Outcome onUseFuelCan(Request& req);

    // Battle, league and ranking (handlers/Battle.cpp).
    Outcome onBattleStart(Request& req);
    Outcome onBattleResult(Request& req);
    Outcome onCardExp(Request& req);
    Outcome onCardLevelUp(Request& req);
    Outcome onAccountExp(Request& req);
    Outcome onAccountLevelUp(Request& req);
    Outcome onCardFlip(Request& req);
    Outcome onLeagueRank(Request& req);
    // The reward box of the last reported battle, opened once: its card (already in the
    // collection), or nothing when it held none or no box waits.
    std::optional<Card> openPendingBox(const Account& account);
    // Opens a box the player left unopened (at login, and before a new battle replaces the last).
    void settlePendingBox(const Account& account);

    // Crew and ship management (handlers/Fleet.cpp).
    Outcome onShipChange(Request& req);
    Outcome onShipSellPrice(Request& req);
    Outcome onShipSell(Request& req);
    Outcome onShipUpgrade(Request& req);
    Outcome onCrewChange(Request& req);
    Outcome onCrewSellPrice(Request& req);
    Outcome onCrewSell(Request& req);
    Outcome onRepairNow(Request& req);
    Outcome onEnchantPrice(Request& req);
    Outcome onEnchant(Request& req);
    Outcome onEnchantLevelUp(Request& req);
    Outcome onMoveUp(Request& req);
    Outcome onPositionChange(Request& req);
    // The price question and the sale of ships or crew cards (`Item` is Ship or Card).
    template <class Item>
    Outcome sale(Request& req, bool commit);

    // Shop (handlers/Shop.cpp).
    Outcome onShopList(Request& req);
    Outcome onDraw(Request& req);
    Outcome onBuyGold(Request& req);
    Outcome onBuyCostMax(Request& req);
    Outcome onBuyFuelCan(Request& req);
    struct MineralItem;
    Outcome buyWithMinerals(Request& req, const MineralItem& kind);

    // Auction (handlers/Auction.cpp).
    Outcome onAuctionList(Request& req);
    Outcome onAuctionDetail(Request& req);
    Outcome onAuctionBuy(Request& req);
    Outcome onAuctionRegister(Request& req);
    Outcome onAuctionMyList(Request& req);
    Outcome onAuctionCancel(Request& req);
    Outcome onAuctionProceeds(Request& req);
    Outcome onAuctionReceive(Request& req);

    Database& m_db;
    Config m_config;
    wire::KeyTable m_keys;
    Random& m_rng;
    const Clock& m_clock;
    std::string m_dummyHash;      // verified against for unknown ids, so timing tells nothing
    std::unordered_map<int64_t, Session*> m_online;
    int64_t m_dataVersion = 0;     // the database's data_version when last looked at
    // Counts the operator changes noticed; a loop's copy made before the last one is stale.
    std::atomic<uint64_t> m_epoch{1};
    std::mutex m_noticeMutex;
    std::shared_ptr<const Response> m_notice;   // null: read it again
};

// One response, or a reply list, as an Outcome.
Outcome reply(int16_t command, int32_t param, std::vector<unsigned char> body = {}, uint8_t flag = 0);

} // namespace srv
