#pragma once
// The request functions' own record of what they send. Each message family lists its request
// functions, one line per command, in a table beside their code; the one send path below refuses
// a command its caller is not listed with. The tables are therefore what the client really sends,
// and the handler-coverage test and docs/protocol.md are checked against them.
//
// A family's request function sends like this:
//
//   // net/requests/InventoryRequests.cpp
//   constexpr Sender kInventorySenders[] = {
//       {CMD_STATUS, "status", "src/net/requests/InventoryRequests.cpp"},
//       ...
//   };
//   void status(GameApp& app) { send(app, CMD_STATUS); }

#include <cstdint>
#include <optional>
#include <span>

class GameApp;
namespace wire {
class BodyWriter;
}

namespace request {

struct Sender {
    int16_t command;
    const char* function;   // its name in namespace request (or GameApp's, for command 1)
    const char* file;       // its source, from the repository root
    bool answered = true;   // false for the one command the server never answers
};

// Every family's senders, in family order: account, inventory, battle, fleet, shop, auction.
std::span<const Sender> allSenders();

std::span<const Sender> accountSenders();
std::span<const Sender> inventorySenders();
std::span<const Sender> battleSenders();
std::span<const Sender> fleetSenders();
std::span<const Sender> shopSenders();
std::span<const Sender> auctionSenders();

// Where a send is called from: the function's own name (no namespace, no parameters) and its
// source file as the compiler was given it. The defaults take the caller's.
struct CallSite {
    const char* function;
    const char* file;
    static constexpr CallSite current(const char* function = __builtin_FUNCTION(),
                                      const char* file = __builtin_FILE()) noexcept
    {
        return {function, file};
    }
};

// The table line of this command sent from this place, or null.
const Sender* senderFor(int16_t command, const CallSite& where);

// Sends on GameApp's shared header (nLength and nCommand always, nParam when given; every other
// header byte keeps what earlier requests left). Returns false when nothing was sent: also when
// the calling function is not listed with this command, which the log names.
bool send(GameApp& app, int16_t command, const wire::BodyWriter* body = nullptr,
          std::optional<int32_t> nParam = std::nullopt,
          CallSite caller = CallSite::current());
inline bool send(GameApp& app, int16_t command, const wire::BodyWriter& body,
                 std::optional<int32_t> nParam = std::nullopt,
                 CallSite caller = CallSite::current())
{
    return send(app, command, &body, nParam, caller);
}

// The same check for the one request with a complete header of its own (the login).
bool sendWithHeader(GameApp& app, int16_t command, const unsigned char* header, int headerLength,
                    const wire::BodyWriter& body, CallSite caller = CallSite::current());

} // namespace request
