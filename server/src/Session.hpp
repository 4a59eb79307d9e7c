#pragma once
// What the server knows about one connection: which account it is logged in as. A request
// only ever acts on this account; nothing in a request body can name another one.

#include "Accounts.hpp"

#include <cstdint>
#include <optional>
#include <functional>
#include <string>

namespace srv {

struct Session {
    uint64_t id = 0;             // connection number, for the log
    std::string peer;            // remote address, for the log
    int64_t accountId = 0;       // 0 until a login succeeds
    std::string deviceUdid;      // the device identity sent with the login
    // The logged-in account as last written to the database, so a request need not read it
    // again. Empty when it must be read (after a login, a failed request, or a change made by
    // another program on the database file).
    std::optional<Account> account;
    // Set by the connection: ends it (another login of the same account takes over).
    std::function<void(const std::string& reason)> kick;

    bool loggedIn() const noexcept { return accountId != 0; }
};

} // namespace srv
