#pragma once
// The response dispatcher's table: command code -> handler. GameApp::ReadCB looks the packet's
// command up here; a command without a handler changes nothing (a waiting dialog stays up).
//
// Handlers are grouped in families, one file per message family under net/handlers/. A family
// lists its handlers in one table, asserted against the protocol catalogue (every answered
// command of the family once, nothing else), and registers it through one function called from
// buildHandlerTable() in Dispatcher.cpp:
//
//   // net/handlers/InventoryHandlers.cpp
//   void onCardList(GameApp& app, const ReceivedPacket& packet)
//   {
//       auto body = packet.bodyReader();
//       std::size_t n = body.fitCount(0, record::kCardSize, packet.header.nParam);
//       ...
//       app.renewNetworkDialog();   // straight on to the next request (else hideNetworkDialog())
//       request::shipList(app.outbox());
//   }
//   constexpr HandlerLine kHandlers[] = {{CMD_CARD_LIST, onCardList}, ...};
//   static_assert(wire::listsExactly(kHandlers, wire::answeredIn(wire::Family::Inventory)));
//   void registerInventoryHandlers(HandlerTable& table) { table.addAll(kHandlers); }
//
// The list in Dispatcher.cpp is explicit on purpose: registration objects that construct
// themselves would be dropped by the linker from a static library.
//
// Reading a packet: packet.header (decoded nParam, cFlag, cVersion), packet.bodyReader() (bounds-
// checked over the bytes that arrived; past the end reads zeros). Record counts from nParam go
// through PacketReader::fitCount so no loop reads past what arrived.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class GameApp;
struct ReceivedPacket;

using Handler = std::function<void(GameApp& app, const ReceivedPacket& packet)>;

// One line of a family's handler table.
struct HandlerLine {
    int16_t command;
    void (*handler)(GameApp& app, const ReceivedPacket& packet);
};

class HandlerTable {
public:
    // Registers (or replaces) the handler of a command; the table keeps the source file that
    // registered it, which docs/protocol.md names.
    void add(int command, Handler handler, const char* file = __builtin_FILE());
    // A family's table, each line as add() would.
    void addAll(std::span<const HandlerLine> lines, const char* file = __builtin_FILE());
    void remove(int command);
    // The handler of a command, or null.
    const Handler* find(int command) const;
    bool contains(int command) const { return find(command) != nullptr; }
    std::size_t size() const { return m_handlers.size(); }
    // The commands with a handler, ascending.
    std::vector<int> commands() const;
    // The source file that registered the command's handler, as the compiler named it; empty
    // when the command has none.
    std::string registeredIn(int command) const;

private:
    struct Entry {
        Handler handler;
        std::string file;
    };
    std::unordered_map<int, Entry> m_handlers;
};

// A table with every family below registered.
HandlerTable buildHandlerTable();

// ---- Families (each defined in net/handlers/<Family>Handlers.cpp) ------------------------------
void registerAccountHandlers(HandlerTable& table);     // login, join, naming, starter crew, notice
void registerInventoryHandlers(HandlerTable& table);   // card/ship lists, gifts, constants, timers
void registerBattleHandlers(HandlerTable& table);      // battle, league and ranking
void registerFleetHandlers(HandlerTable& table);       // crew and ship management
void registerShopHandlers(HandlerTable& table);        // shop
void registerAuctionHandlers(HandlerTable& table);     // auction house
