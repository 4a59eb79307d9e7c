#pragma once
// What the server knows about one connection: which account it is logged in as. A request
// only ever acts on this account; nothing in a request body can name another one.
//
// Two owners: `Session` belongs to the database thread (the only thread that runs requests
// against the tables), `SessionMemory` to the connection's event loop, which answers some
// reading requests from it without asking that thread. The loop's copies are made by the
// database thread; each is good while the session's version of its part is unchanged.

#include "Accounts.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace srv {

struct Session {
    // The parts of a session an event loop may hold a copy of.
    enum Part { Identity, AccountRow, Cards, Ships, Gifts, PartCount };

    uint64_t id = 0;             // connection number, for the log
    std::string peer;            // remote address, for the log
    int64_t accountId = 0;       // 0 until a login succeeds
    std::string deviceUdid;      // the device identity sent with the login
    int64_t loginGeneration = 0; // the account's count of logins at this session's login
    // The logged-in account as last written to the database, so a request need not read it
    // again. Empty when it must be read (after a login, a failed request, or a change made by
    // another program on the database file).
    std::optional<Account> account;
    // Set by the connection: ends it (another login of the same account takes over).
    std::function<void(const std::string& reason)> kick;
    // Bumped by the database thread when a part changes (a row of the account's, a takeover);
    // read by the event loop, which then stops answering from its copy of that part.
    std::array<std::atomic<uint32_t>, PartCount> versions{};

    bool loggedIn() const noexcept { return accountId != 0; }
    void changed(Part part) noexcept { versions[part].fetch_add(1, std::memory_order_release); }
    uint32_t version(Part part) const noexcept { return versions[part].load(std::memory_order_acquire); }
};

// One stored answer and the version of the part it was made from.
struct MemoryAnswer {
    bool held = false;
    uint32_t version = 0;
    uint64_t epoch = 0;
    int32_t param = 0;
    std::vector<unsigned char> body;
};

// The event loop's copy of its session: the logged-in account and the last answers to the
// requests that only read the session's own rows. Every copy also carries the server's epoch
// of outside changes (an operator command on the database file makes every copy stale).
struct SessionMemory {
    bool held = false;              // false: nothing here may be used
    int64_t accountId = 0;
    uint32_t identity = 0;
    uint64_t epoch = 0;
    std::optional<Account> account;
    uint32_t accountVersion = 0;
    MemoryAnswer cards, ships, gifts;

    void forget() { *this = SessionMemory{}; }
};

} // namespace srv
