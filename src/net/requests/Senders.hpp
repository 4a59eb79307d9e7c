#pragma once
// The request functions' own record of what they send. Each message family lists its request
// functions, one line per command, in a table beside their code; the table must name exactly the
// catalogue's commands of its family (a static_assert where it is defined), and a test calls
// every function listed and checks that it sends the commands of its lines and no other. The
// handler-coverage test and docs/protocol.md are checked against these tables.
//
// A family's request function sends like this:
//
//   // net/requests/InventoryRequests.cpp
//   constexpr Sender kInventorySenders[] = {
//       {CMD_STATUS, "status", "src/net/requests/InventoryRequests.cpp"},
//       ...
//   };
//   static_assert(wire::listsExactly(kInventorySenders, wire::sentBy(wire::Family::Inventory)));
//   void status(Outbox& out) { out.send(CMD_STATUS); }

#include "net/requests/Outbox.hpp"

#include <cstdint>
#include <span>

namespace request {

struct Sender {
    int16_t command;
    const char* function;   // its name in namespace request
    const char* file;       // its source, from the repository root
};

// Every family's senders, in family order: account, inventory, battle, fleet, shop, auction.
std::span<const Sender> allSenders();

std::span<const Sender> accountSenders();
std::span<const Sender> inventorySenders();
std::span<const Sender> battleSenders();
std::span<const Sender> fleetSenders();
std::span<const Sender> shopSenders();
std::span<const Sender> auctionSenders();

} // namespace request
