#pragma once
// Accounts: the login, the captain and every account value, as stored in the database.

#include "Database.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace srv {

struct Config;

struct Account {
    int64_t id = 0;                  // also the user key and the auction key the client sees
    std::string loginId;
    std::string passwordHash;        // argon2id string from libsodium; never leaves the server
    std::string captainName;         // empty until the captain is created
    bool banned = false;
    int64_t createdAt = 0;
    int64_t lastLoginAt = 0;
    std::string lastModel;

    int vipLevel = 0;
    int level = 1;
    int exp = 0;
    int gold = 0;
    int mineral = 0;
    int crewCostMax = 0;
    int fuel = 0;
    int fuelMax = 0;
    int fuelCan = 0;
    int crewMax = 0;
    int shipMax = 0;
    int league = 1;
    int score = 0;
    int battleCount = 0;
    int winCount = 0;
    int loseCount = 0;
    std::array<int, 6> weapon{100, 100, 100, 100, 100, 100};
    int64_t repairAnchor = 0;        // the repair countdown runs from here in whole intervals
    int64_t fuelAnchor = 0;
    int64_t rev = 0;                 // the stored row's revision this copy was read at

    bool hasCaptain() const noexcept { return !captainName.empty(); }
};

namespace accounts {

std::optional<Account> byId(Database& db, int64_t id);
std::optional<Account> byLoginId(Database& db, const std::string& loginId);
bool captainNameTaken(Database& db, const std::string& name);

// Creates an account with the starting values of the rules; nullopt when the id is taken.
std::optional<int64_t> create(Database& db, const Config& config, const std::string& loginId,
                              const std::string& passwordHash, int64_t now);
// Writes back every value that play changes (not the login, hash or creation time), and
// counts the revision on. Throws Conflict, writing nothing, when the stored row is no longer at
// the copy's revision (another connection saved it since).
void save(Database& db, Account& account);
// False when the name was taken meanwhile.
bool setCaptain(Database& db, int64_t id, const std::string& name);
void setBanned(Database& db, int64_t id, bool banned);
void setPasswordHash(Database& db, int64_t id, const std::string& hash);
// Returns the account's count of logins, this one included.
int64_t recordLogin(Database& db, int64_t id, int64_t now, const std::string& model);

} // namespace accounts

// Account passwords: libsodium argon2id strings (salted, with their own parameters).
namespace passwords {

// Throws std::runtime_error when the system cannot provide the memory.
std::string hash(const std::string& password, int64_t opsLimit, int64_t memLimitKiB);
bool verify(const std::string& hash, const std::string& password);
// True when the hash was made with other limits than these (the limits were changed since).
bool needsRehash(const std::string& hash, int64_t opsLimit, int64_t memLimitKiB);

} // namespace passwords

// Login ids: 3 to 8 ASCII letters or digits. Passwords: 3 to 10 characters, no control
// characters. Captain names: 3 to 10 characters, ASCII letters, digits or Hangul syllables.
bool validLoginId(const std::string& id);
bool validPassword(const std::string& password);
bool validCaptainName(const std::string& name);

} // namespace srv
