/*
 * Joins the families' sender tables into one list.
 */
#include "net/requests/Senders.hpp"

#include <vector>

namespace request {

std::span<const Sender> allSenders()
{
    // Built on the first call and kept, so the returned span stays valid.
    static const std::vector<Sender> all = [] {
        std::vector<Sender> out;
        for (auto family : {accountSenders(), inventorySenders(), battleSenders(), fleetSenders(), shopSenders(),
                            auctionSenders()})
            out.insert(out.end(), family.begin(), family.end());
        return out;
    }();
    return all;
}

} // namespace request
