#pragma once
// The response dispatcher's table: command code -> handler. GameApp::ReadCB looks the packet's
// command up here; a command without a handler changes nothing (a waiting dialog stays up).
//
// Handlers are grouped in families, one file per message family. A family registers its
// handlers through one function, called from buildHandlerTable() in Dispatcher.cpp:
//
//   // net/InventoryHandlers.cpp
//   static void onCardList(GameApp& app, const ReceivedPacket& packet)
//   {
//       app.hideNetworkDialog();
//       auto body = packet.bodyReader();
//       std::size_t n = body.fitCount(0, wire::kCardRecordSize, packet.header.nParam);
//       ...
//   }
//   void registerInventoryHandlers(HandlerTable& table) { table.add(CMD_CARD_LIST, onCardList); ... }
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
#include <unordered_map>

class GameApp;
struct ReceivedPacket;

using Handler = std::function<void(GameApp& app, const ReceivedPacket& packet)>;

class HandlerTable {
public:
    // Registers (or replaces) the handler of a command.
    void add(int command, Handler handler);
    void remove(int command);
    // The handler of a command, or null.
    const Handler* find(int command) const;
    bool contains(int command) const { return find(command) != nullptr; }
    std::size_t size() const { return m_handlers.size(); }

private:
    std::unordered_map<int, Handler> m_handlers;
};

// A table with every family below registered.
HandlerTable buildHandlerTable();

// ---- Families (each defined in its own file under net/) ---------------------------------------
void registerAccountHandlers(HandlerTable& table);     // login, join, naming, starter crew, notice
void registerInventoryHandlers(HandlerTable& table);   // card/ship lists, gifts, constants, timers
void registerBattleHandlers(HandlerTable& table);      // battle, league and ranking
void registerFleetHandlers(HandlerTable& table);       // crew and ship management
void registerShopHandlers(HandlerTable& table);        // shop
void registerAuctionHandlers(HandlerTable& table);     // auction house
