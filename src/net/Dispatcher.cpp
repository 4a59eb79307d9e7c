// The response dispatcher's table (GameApp::ReadCB consults it): command code -> handler.

#include "net/Dispatcher.hpp"

#include <algorithm>

void HandlerTable::add(int command, Handler handler, const char* file)
{
    // An empty handler unregisters the command, so a stored entry can be called without a further
    // check.
    if (!handler) {
        remove(command);
        return;
    }
    m_handlers[command] = Entry{std::move(handler), file ? file : ""};
}

void HandlerTable::addAll(std::span<const HandlerLine> lines, const char* file)
{
    // Passes `file` on explicitly; left to its default, add() would record this file instead of
    // the family's.
    for (const HandlerLine& line : lines)
        add(line.command, line.handler, file);
}

void HandlerTable::remove(int command)
{
    m_handlers.erase(command);
}

// The pointer leads into the table itself: it survives later additions, but not removal of the
// command.
const Handler* HandlerTable::find(int command) const
{
    auto it = m_handlers.find(command);
    return it == m_handlers.end() ? nullptr : &it->second.handler;
}

std::vector<int> HandlerTable::commands() const
{
    std::vector<int> out;
    out.reserve(m_handlers.size());
    for (const auto& [command, entry] : m_handlers)
        out.push_back(command);
    // The map has no defined order, so the ascending result comes from this sort.
    std::sort(out.begin(), out.end());
    return out;
}

std::string HandlerTable::registeredIn(int command) const
{
    auto it = m_handlers.find(command);
    return it == m_handlers.end() ? std::string() : it->second.file;
}

HandlerTable buildHandlerTable()
{
    // If two families list the same command, the one registered later wins.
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
