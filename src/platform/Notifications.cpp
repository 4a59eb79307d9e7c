/*
 * Keeps observers in one flat list inside an instance made on first use; post() collects those
 * with a matching name, then calls them.
 */
#include "platform/Notifications.hpp"

#include <algorithm>
#include <memory>

namespace nv {

namespace {
std::unique_ptr<Notifications> g_notifications;
}

Notifications& Notifications::instance()
{
    if (!g_notifications)
        g_notifications = std::make_unique<Notifications>();
    return *g_notifications;
}

void Notifications::destroyInstance()
{
    // Ids start again at 1 in the next instance, so ids handed out before this must not be used
    // afterwards.
    g_notifications.reset();
}

int Notifications::addObserver(const std::string& name, Observer observer)
{
    const int id = m_nextId++;
    m_entries.push_back({id, name, std::move(observer)});
    return id;
}

void Notifications::removeObserver(int id)
{
    std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
}

std::size_t Notifications::post(const std::string& name)
{
    // A copy: observers may add or remove observers while they run.
    std::vector<Observer> due;
    // An empty observer keeps its id but is neither called nor counted.
    for (const Entry& e : m_entries)
        if (e.name == name && e.observer)
            due.push_back(e.observer);
    for (const Observer& observer : due)
        observer();
    return due.size();
}

} // namespace nv
