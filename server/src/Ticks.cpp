/*
 * Turns the time since a stored anchor into whole ticks, credits them to the account in memory and
 * reports the gain. Applying moves the anchor, so a second call at the same time yields no ticks;
 * the caller must save the account.
 */
#include "Ticks.hpp"

#include "rules/Saturate.hpp"

#include <algorithm>

namespace srv::ticks {
namespace {

// Whole intervals since the anchor; moves the anchor past them. A clock that went backwards
// restarts the countdown rather than waiting for the old anchor.
int64_t elapsed(int64_t& anchor, int interval, int64_t now)
{
    if (anchor > now)
        anchor = now;
    int64_t n = (now - anchor) / interval;
    // The remainder carries over: interval 300, anchor 1000 and now 1700 give n = 2 and anchor
    // 1600, leaving 100 seconds towards the next tick.
    anchor += n * interval;
    return n;
}

int countdown(int64_t anchor, int interval, int64_t now)
{
    if (anchor > now)
        return interval;
    return static_cast<int>(std::max<int64_t>(anchor + interval - now, 0));
}

} // namespace

Repair applyRepair(Account& a, const Config& c, int64_t now)
{
    Repair r;
    int64_t n = elapsed(a.repairAnchor, c.repair.intervalSeconds, now);
    r.ticks = static_cast<int>(std::min<int64_t>(n, 1'000'000));
    int64_t per = static_cast<int64_t>(c.repair.amount) * r.ticks;
    for (std::size_t i = 0; i < a.weapon.size(); ++i) {
        int before = a.weapon[i];
        a.weapon[i] = static_cast<int>(std::min<int64_t>(100, before + per));
        // Keeps a value already above 100: from 120, the line above gives 100 and this restores
        // 120, so the gain is 0.
        a.weapon[i] = std::max(a.weapon[i], before);
        r.gained[i] = a.weapon[i] - before;
    }
    r.countdown = countdown(a.repairAnchor, c.repair.intervalSeconds, now);
    return r;
}

Fuel applyFuel(Account& a, const Config& c, int64_t now)
{
    Fuel f;
    int64_t n = elapsed(a.fuelAnchor, c.fuel.intervalSeconds, now);
    f.ticks = static_cast<int>(std::min<int64_t>(n, 1'000'000));
    // The anchor has already moved, so ticks that fall due on a full tank are used up, not saved.
    if (a.fuel < a.fuelMax) {
        int64_t add = std::min<int64_t>(static_cast<int64_t>(c.fuel.amount) * f.ticks, a.fuelMax - a.fuel);
        f.gained = static_cast<int>(add);
        ::rules::addTo(a.fuel, f.gained);
    }
    f.countdown = countdown(a.fuelAnchor, c.fuel.intervalSeconds, now);
    return f;
}

int repairCountdown(const Account& a, const Config& c, int64_t now)
{
    return countdown(a.repairAnchor, c.repair.intervalSeconds, now);
}

int fuelCountdown(const Account& a, const Config& c, int64_t now)
{
    return countdown(a.fuelAnchor, c.fuel.intervalSeconds, now);
}

} // namespace srv::ticks
