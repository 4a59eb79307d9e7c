// Login, join, captain creation, the starter crew and ship, the push key and the notice board.

#include "Factory.hpp"
#include "GameRules.hpp"
#include "Inventory.hpp"
#include "Log.hpp"
#include "Server.hpp"
#include "Settings.hpp"
#include "Ticks.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"

#include <sodium.h>

namespace srv {
namespace {

// Wipes a password copy once it has been used.
void wipe(std::string& s)
{
    // sodium_memzero comes before clear(), because clear() only resets the length and would leave
    // the characters readable in the buffer.
    if (!s.empty())
        sodium_memzero(s.data(), s.size());
    s.clear();
}

} // namespace

std::string Server::unscrambleField(const std::vector<unsigned char>& field) const
{
    return unscramble(wire::PacketReader(field.data(), field.size()), 0, field.size());
}

// Called at the end of finishLogin, after the due ticks have been applied, because the client
// takes these values as absolute ones.
std::vector<unsigned char> Server::loginBody(const Account& a, bool pushKeyKnown) const
{
    wire::LoginAnswer b;
    b.userKey = static_cast<int32_t>(a.id);
    // The captain goes by the account's own id. Account 57 sends 57 in both fields once it has a
    // captain, and userKey 57 with captainNo -1 before that.
    b.captainNo = a.hasCaptain() ? static_cast<int32_t>(a.id) : -1;
    b.captainName = wire::utf16Field(a.captainName, wire::LoginAnswer::kCaptainNameSize);
    b.battleCount = a.battleCount;
    b.winCount = a.winCount;
    b.score = a.score;
    b.loseCount = a.loseCount;
    b.vipLevel = a.vipLevel;
    b.level = a.level;
    b.exp = a.exp;
    b.expNeed = rules::accountLevelNeed(a.level);
    b.gold = a.gold;
    b.mineral = a.mineral;
    b.crewCostMax = a.crewCostMax;
    b.fuel = a.fuel;
    b.fuelMax = a.fuelMax;
    b.fuelCan = a.fuelCan;
    b.crewMax = a.crewMax;
    b.shipMax = a.shipMax;
    b.league = a.league;
    // Stops at the shorter of the two arrays, so a difference in their sizes can't read or write
    // past either one.
    for (std::size_t i = 0; i < a.weapon.size() && i < b.weaponHp.size(); ++i)
        b.weaponHp[i] = a.weapon[i];
    b.pushKeyKnown = pushKeyKnown ? 1 : 0;
    return wire::encodeBody(b);
}

// Answers at once what needs no password check, then hands the slow part over as PendingWork. The
// work function hashes on a worker thread and uses only what it captured; the finish function uses
// the database and the session and gives the real answer through finishLogin.
Outcome Server::onLogin(Request& req)
{
    const wire::LoginRequest body = wire::decodeBody<wire::LoginRequest>(req.body);
    std::string id = unscrambleField(body.id);
    std::string password = unscrambleField(body.password);
    std::string udid = unscrambleField(body.udid);
    std::string model = wire::utf8Of(body.model);

    if (id.empty() && password.empty()) {
        // The first step of a join carries no credentials; the client only waits for an answer.
        return reply(CMD_LOGIN, 0);
    }
    // Decided before the account is looked up, so an outdated client is sent the update address
    // whatever id and password it gave. With a configured version of 12, a client at 11 stops here
    // and one at 12 goes on.
    if (req.header.cVersion < m_config.client.version) {
        wire::LoginAnswer update;
        update.updateUrl = wire::utf16Field(m_config.client.updateUrl, wire::LoginAnswer::kUpdateUrlSize);
        Outcome o = reply(CMD_LOGIN, 1, wire::encodeBody(update));
        o.responses[0].version = static_cast<uint8_t>(m_config.client.version);
        logf(LogLevel::Info, "connection %llu: client version %d sent to the update", static_cast<unsigned long long>(req.session.id),
             req.header.cVersion);
        return o;
    }

    std::optional<Account> account = accounts::byLoginId(m_db, id);
    int64_t accountId = account ? account->id : 0;
    // An unknown id is checked against m_dummyHash, so it costs a verification just as a known one
    // does, and the time to the answer doesn't tell which ids exist.
    std::string hash = account ? account->passwordHash : m_dummyHash;
    struct Job {
        bool ok = false;
        std::string newHash;   // the password hashed again when the limits were changed
    };
    // Shared by both functions, because this handler has returned long before they run. It has no
    // lock: work writes it and finish may read it only after work has ended.
    auto job = std::make_shared<Job>();
    auto work = std::make_shared<PendingWork>();
    // The limits are copied here so that the worker thread doesn't reach into the Server's
    // configuration.
    int64_t ops = m_config.security.opsLimit;
    int64_t mem = m_config.security.memLimitKiB;
    bool known = account.has_value();
    // Mutable, because the captured password is a copy of its own that has to be wiped when the
    // hashing is over.
    work->work = [hash, password, job, ops, mem, known](PasswordHasher& hasher) mutable {
        job->ok = hasher.verify(hash, password);
        // Only a password that has just been verified is worth hashing again, and the plain text
        // is at hand only now. The check of known leaves out the dummy hash, which has no row to
        // store a new hash in.
        if (job->ok && known && passwords::needsRehash(hash, ops, mem)) {
            try {
                job->newHash = hasher.hash(password, ops, mem);
            } catch (const std::exception&) {
                job->newHash.clear();   // keep the old hash; it still verifies
            }
        }
        wipe(password);
    };
    work->finish = [this, accountId, job, model, udid](Session& s) {
        // The id is 0 for an unknown login, so even a match with the dummy hash is refused.
        bool ok = job->ok && accountId != 0;
        if (ok && !job->newHash.empty())
            accounts::setPasswordHash(m_db, accountId, job->newHash);
        return finishLogin(s, accountId, ok, udid, model);
    };
    // Must stay below the capture above: wiped earlier, the worker would get an empty password.
    wipe(password);
    Outcome o;
    o.pending = std::move(work);
    return o;
}

// Runs once the password has been checked. The answer is 0 for a wrong id or password, 2 for a
// banned account and 1 with the account's values for a login.
Outcome Server::finishLogin(Session& s, int64_t accountId, bool passwordOk, const std::string& udid,
                            const std::string& model)
{
    // Read afresh, because the row may have changed while the password was being hashed. A wrong
    // password and a vanished account both end up empty here and get the same answer.
    std::optional<Account> account = passwordOk ? accounts::byId(m_db, accountId) : std::nullopt;
    if (!account) {
        logf(LogLevel::Info, "connection %llu: login refused (wrong id or password)", static_cast<unsigned long long>(s.id));
        return reply(CMD_LOGIN, 0);
    }
    // Checked after the password, so a ban is told only to someone who knows the password; others
    // get the plain refusal.
    if (account->banned) {
        logf(LogLevel::Info, "connection %llu: login of banned account %lld refused", static_cast<unsigned long long>(s.id),
             static_cast<long long>(account->id));
        return reply(CMD_LOGIN, 2);
    }

    // One connection per account: a new login takes over from an older one.
    auto it = m_online.find(account->id);
    // The older session has to be dealt with while the map still points to it, since the entry is
    // overwritten below. A second login on the same connection finds itself here and is left
    // alone.
    if (it != m_online.end() && it->second != &s)
        takeOver(it);
    // This connection was logged in to another account. If it moves from account 5 to 8,
    // sessionClosed must run while accountId is still 5, or the wrong account would be closed.
    if (s.loggedIn() && s.accountId != account->id)
        sessionClosed(s);
    s.accountId = account->id;
    s.deviceUdid = udid;
    m_online[account->id] = &s;

    int64_t now = m_clock.now();
    // The gains that both calls return are dropped: the client gets the new totals in the login
    // answer and has nothing to add up.
    ticks::applyRepair(*account, m_config, now);
    ticks::applyFuel(*account, m_config, now);
    accounts::save(m_db, *account);
    if (account->hasCaptain())
        settlePendingBox(*account);
    // Counted in the row, so of two logins on two processes the newer one stays.
    s.loginGeneration = accounts::recordLogin(m_db, account->id, now, model);
    // Needs the generation that recordLogin has just returned, so the two calls can't change
    // places.
    m_db.announceLogin(account->id, s.loginGeneration);
    // recordLogin is given only the id, so the copy in memory gets the same time and model by hand
    // before the session keeps it.
    account->lastLoginAt = now;
    account->lastModel = model;
    s.account = *account;

    bool pushKnown = false;
    // A session without a device id is answered as having no push key on record.
    if (!s.deviceUdid.empty()) {
        auto q = m_db.query("SELECT 1 FROM devices WHERE udid = ?1 AND push_key <> ''");
        q.bind(1, s.deviceUdid);
        pushKnown = q.step();
    }
    logf(LogLevel::Info, "connection %llu: account %lld logged in", static_cast<unsigned long long>(s.id),
         static_cast<long long>(account->id));
    return reply(CMD_LOGIN, 1, loginBody(*account, pushKnown));
}

// Answers 0 for an account that was created and 1 for a join that was refused. Hashing is split
// into work and finish as in onLogin, and the account is not made before finish runs.
Outcome Server::onJoin(Request& req)
{
    const wire::JoinRequest body = wire::decodeBody<wire::JoinRequest>(req.body);
    std::string id = unscrambleField(body.id);
    std::string password = unscrambleField(body.password);
    if (!validLoginId(id) || !validPassword(password)) {
        wipe(password);
        logf(LogLevel::Info, "connection %llu: join refused (id or password outside the rules)",
             static_cast<unsigned long long>(req.session.id));
        return reply(CMD_JOIN, 1);
    }
    // No wipe is needed on this way out, because repeatedJoin takes the password by reference and
    // wipes it itself.
    if (std::optional<Account> existing = accounts::byLoginId(m_db, id))
        return repeatedJoin(*existing, password);
    struct Job {
        std::string hash;
        std::string error;
    };
    auto job = std::make_shared<Job>();
    auto work = std::make_shared<PendingWork>();
    int64_t ops = m_config.security.opsLimit;
    int64_t mem = m_config.security.memLimitKiB;
    work->work = [job, password, ops, mem](PasswordHasher& hasher) mutable {
        try {
            job->hash = hasher.hash(password, ops, mem);
        } catch (const std::exception& e) {
            // The failure is kept as text for finish to deal with, so that the exception doesn't
            // leave the job on the worker thread.
            job->error = e.what();
        }
        wipe(password);
    };
    work->finish = [this, job, id](Session& s) {
        // A failed hash closes the connection instead of answering 1, which would tell the player
        // that the id or password was refused.
        if (!job->error.empty()) {
            Outcome o;
            o.close = true;
            o.reason = "join failed: " + job->error;
            logf(LogLevel::Error, "connection %llu: %s", static_cast<unsigned long long>(s.id), o.reason.c_str());
            return o;
        }
        // This call settles who gets the id. Two joins may both have found it free above, and the
        // later one gets no id back here.
        std::optional<int64_t> created = accounts::create(m_db, m_config, id, job->hash, m_clock.now());
        if (!created)
            return reply(CMD_JOIN, 1);   // taken while the password was being hashed
        logf(LogLevel::Info, "connection %llu: account %lld created", static_cast<unsigned long long>(s.id),
             static_cast<long long>(*created));
        return reply(CMD_JOIN, 0);
    };
    wipe(password);
    Outcome o;
    o.pending = std::move(work);
    return o;
}

Outcome Server::repeatedJoin(const Account& existing, std::string& password)
{
    // The answer to a join can be lost after the account was made; the client's retry then
    // sends the same join again. An account that has no captain yet and whose password is the
    // one sent is taken as that join's own: "created", and the client goes on to log in.
    if (existing.hasCaptain()) {
        // The password belongs to the caller, and both ways out of this method wipe it.
        wipe(password);
        return reply(CMD_JOIN, 1);
    }
    auto matches = std::make_shared<bool>(false);
    auto work = std::make_shared<PendingWork>();
    // The hash is copied into the function, because existing refers to an object of the caller
    // that is gone by the time the worker runs.
    work->work = [hash = existing.passwordHash, password, matches](PasswordHasher& hasher) mutable {
        *matches = hasher.verify(hash, password);
        wipe(password);
    };
    work->finish = [this, accountId = existing.id, matches](Session& s) {
        // Read again, since a captain may have been created or a ban set while the password was
        // being checked; either one turns the answer into a refusal.
        std::optional<Account> now = *matches ? accounts::byId(m_db, accountId) : std::nullopt;
        if (!now || now->hasCaptain() || now->banned)
            return reply(CMD_JOIN, 1);
        logf(LogLevel::Info, "connection %llu: join of account %lld repeated, answered as created",
             static_cast<unsigned long long>(s.id), static_cast<long long>(accountId));
        return reply(CMD_JOIN, 0);
    };
    wipe(password);
    Outcome o;
    o.pending = std::move(work);
    return o;
}

Outcome Server::onPushKey(Request& req)
{
    // Never answered.
    if (!req.session.loggedIn()) {
        logf(LogLevel::Warn, "connection %llu: push key before a login ignored", static_cast<unsigned long long>(req.session.id));
        return {};
    }
    using Body = wire::PushKeyRequest;
    const Body body = wire::decodeBody<Body>(req.body);
    const int32_t length = body.length;
    // The length counts bytes of UTF-16 text, so it must be even: 6 is three units, 7 is refused.
    // The test for a negative length comes first, because the cast to size_t would turn it into a
    // huge number. The last test makes sure that many bytes really arrived.
    if (length < 0 || length > static_cast<int32_t>(Body::kKeySize) || length % 2 != 0 ||
        !req.body.has(Body::kKey, static_cast<std::size_t>(length))) {
        logf(LogLevel::Warn, "connection %llu: malformed push key ignored", static_cast<unsigned long long>(req.session.id));
        return {};
    }
    std::string key = wire::utf16leToUtf8(body.key.data(), static_cast<std::size_t>(length));
    // Without a device id the row is filed under the account, for example account:57, so that such
    // sessions don't overwrite each other's keys.
    std::string udid = req.session.deviceUdid.empty() ? "account:" + std::to_string(req.session.accountId) : req.session.deviceUdid;
    // There is one row per device. When another account logs in on the same device and sends a
    // key, the row moves to that account instead of a second one being added.
    auto q = m_db.query("INSERT INTO devices (udid, push_key, account, updated_at) VALUES (?1, ?2, ?3, ?4) "
                        "ON CONFLICT(udid) DO UPDATE SET push_key = excluded.push_key, account = excluded.account, "
                        "updated_at = excluded.updated_at");
    q.bind(1, udid).bind(2, key).bind(3, req.session.accountId).bind(4, req.now);
    q.run();
    return {};
}

Outcome Server::onNameCheck(Request& req)
{
    std::string name = wire::utf8Of(wire::decodeBody<wire::NameCheckRequest>(req.body).name);
    // Answers 0 only for a name that could be used now. Nothing is reserved, so onCaptainCreate
    // checks it again.
    bool free = !req.account->hasCaptain() && validCaptainName(name) && !accounts::captainNameTaken(m_db, name);
    return reply(CMD_NAME_CHECK, free ? 0 : 1);
}

Outcome Server::onCaptainCreate(Request& req)
{
    Account& a = *req.account;
    if (a.hasCaptain())
        return refuse(req, "the account already has a captain");
    std::string name = wire::utf8Of(wire::decodeBody<wire::CaptainRequest>(req.body).name);
    if (!validCaptainName(name))
        return refuse(req, "captain name outside the rules");
    // The name is claimed before anything else is made, so a taken name ends here with no crew or
    // ship inserted.
    if (!accounts::setCaptain(m_db, a.id, name))
        return refuse(req, "captain name taken");
    a.captainName = name;

    const CardTier* crewTier = m_config.cardTier(m_config.start.crewTier);
    const ShipTier* shipTier = m_config.shipTier(m_config.start.shipTier);
    for (Card& c : factory::crew(*crewTier, m_rng, a.id))
        inventory::insertCard(m_db, c);
    Ship ship = factory::ship(*shipTier, m_rng, a.id);
    // onStarterShip looks for the ship in use and would refuse the request without this mark.
    ship.inUse = 1;
    inventory::insertShip(m_db, ship);

    // The countdowns start with the captain.
    a.repairAnchor = req.now;
    a.fuelAnchor = req.now;
    save(req);
    logf(LogLevel::Info, "account %lld: captain created", static_cast<long long>(a.id));
    return reply(CMD_CAPTAIN_CREATE, 0);
}

Outcome Server::onStarterCards(Request& req)
{
    // Always fifteen records: the serving crew, one card per position.
    std::vector<Card> crew = inventory::deployed(m_db, req.account->id);
    constexpr std::size_t kCount = wire::StarterCardsAnswer::kCount;
    wire::BodyWriter b(wire::StarterCardsAnswer::kSize);
    // The count in the answer stays kCount however many cards serve. With twelve cards, records 0
    // to 11 are filled and the rest stay as the writer made them; cards beyond kCount are left
    // out.
    for (std::size_t i = 0; i < crew.size() && i < kCount; ++i)
        writeCard(b, i * kCardRecordSize, crew[i]);
    return reply(CMD_STARTER_CARDS, static_cast<int32_t>(kCount), b.take());
}

Outcome Server::onStarterShip(Request& req)
{
    std::optional<Ship> ship = inventory::shipInUse(m_db, req.account->id);
    if (!ship)
        return refuse(req, "no ship in use");
    wire::BodyWriter b(wire::StarterShipAnswer::kSize);
    writeShip(b, 0, *ship);
    return reply(CMD_STARTER_SHIP, 1, b.take());
}

Outcome Server::onNotice(Request& /*req*/)
{
    Outcome o;
    o.responses.push_back(*noticeAnswer());
    return o;
}

} // namespace srv
