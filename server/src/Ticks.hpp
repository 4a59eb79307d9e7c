#pragma once
// The weapon-repair and fuel-refill countdowns. Each runs from an anchor time in whole
// intervals. A due tick is applied only when the client asks for it (or at login, where the
// client takes the absolute values), because the client adds the amounts it is told about to its
// own copy: a tick applied silently elsewhere would leave that copy behind.

#include "Accounts.hpp"
#include "Config.hpp"

#include <array>

namespace srv::ticks {

struct Repair {
    int ticks = 0;
    std::array<int, 6> gained{};
    int countdown = 0;       // seconds to the next tick
};
struct Fuel {
    int ticks = 0;
    int gained = 0;
    int countdown = 0;
};

Repair applyRepair(Account& account, const Config& config, int64_t now);
Fuel applyFuel(Account& account, const Config& config, int64_t now);
// Seconds to the next tick without applying anything; 0 when one is due.
int repairCountdown(const Account& account, const Config& config, int64_t now);
int fuelCountdown(const Account& account, const Config& config, int64_t now);

} // namespace srv::ticks
