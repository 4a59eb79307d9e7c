// The response dispatcher: one table lookup per received packet. The command code the transport
// passed alone selects the handler; the handler hides the waiting dialog where its message says
// so, which is why an unknown command leaves the dialog on screen.

#include "net/Dispatcher.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "platform/Log.hpp"
#include "net/wire/Commands.hpp"

void HandlerTable::add(int command, Handler handler)
{
    if (!handler) {
        remove(command);
        return;
    }
    m_handlers[command] = std::move(handler);
}

void HandlerTable::remove(int command)
{
    m_handlers.erase(command);
}

const Handler* HandlerTable::find(int command) const
{
    auto it = m_handlers.find(command);
    return it == m_handlers.end() ? nullptr : &it->second;
}

HandlerTable buildHandlerTable()
{
    HandlerTable table;
    // Message families add their registration call here, one line each.
    registerAccountHandlers(table);
    registerInventoryHandlers(table);
    registerBattleHandlers(table);
    registerFleetHandlers(table);
    registerShopHandlers(table);
    registerAuctionHandlers(table);
    return table;
}

void GameApp::ReadCB(const ReceivedPacket& packet)
{
    const Handler* handler = m_pHandlers ? m_pHandlers->find(packet.command) : nullptr;
    if (!handler) {
        nv::log("ReadCB: no handler for command %d (%s), ignored", packet.command, wire::commandName(packet.command));
        return;
    }
    // A copy: a handler may replace entries of the table (tests do) while it runs.
    Handler run = *handler;
    run(*this, packet);
}
