/*
 * Passes back and menu key presses to the registered delegates while delegates and dispatchers may
 * come and go. Dispatchers enter a process-wide list, which a dying delegate walks to take itself
 * out. Entries are shared between the member list and a running dispatch, so clearing an entry's
 * alive flag reaches both.
 */
#include "platform/KeypadDispatcher.hpp"

#include "platform/SessionTap.hpp"

#include <algorithm>

namespace nv {

namespace {
std::vector<KeypadDispatcher*>& liveDispatchers()
{
    // Allocated with new and not deleted, so a delegate destroyed during static destruction can
    // still walk the list.
    static auto* list = new std::vector<KeypadDispatcher*>();
    return *list;
}
} // namespace

KeypadDelegate::~KeypadDelegate()
{
    for (KeypadDispatcher* d : liveDispatchers())
        d->removeDelegate(this);
}

KeypadDispatcher::KeypadDispatcher()
{
    liveDispatchers().push_back(this);
}

KeypadDispatcher::~KeypadDispatcher()
{
    std::erase(liveDispatchers(), this);
    // A handler may destroy the dispatcher in the middle of a dispatch; the flag keeps the
    // snapshot from calling further delegates.
    for (auto& e : m_entries)
        e->alive = false;
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate)
{
    if (!delegate || isRegistered(delegate))
        return;
    m_entries.push_back(std::make_shared<Entry>(Entry{delegate, true}));
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [delegate](const std::shared_ptr<Entry>& e) { return e->delegate == delegate; });
    if (it == m_entries.end())
        return;
    (*it)->alive = false;
    m_entries.erase(it);
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [delegate](const std::shared_ptr<Entry>& e) { return e->delegate == delegate; });
}

std::size_t KeypadDispatcher::count() const
{
    return m_entries.size();
}

template <class F>
std::size_t KeypadDispatcher::dispatch(F&& f)
{
    const auto snapshot = m_entries;   // a key handler may add or remove layers
    std::size_t told = 0;
    // The flag is tested right before the call because an earlier handler may have removed or
    // deleted this delegate. With A, B and C registered and A removing B, the result is 2. A
    // delegate added meanwhile waits for the next key.
    for (const auto& e : snapshot)
        if (e->alive) {
            f(*e->delegate);
            ++told;
        }
    return told;
}

std::size_t KeypadDispatcher::dispatchBackClicked()
{
    if (SessionTap* tap = sessionTap())
        tap->key(TapKey::Back);
    return dispatch([](KeypadDelegate& d) { d.keyBackClicked(); });
}

std::size_t KeypadDispatcher::dispatchMenuClicked()
{
    if (SessionTap* tap = sessionTap())
        tap->key(TapKey::Menu);
    return dispatch([](KeypadDelegate& d) { d.keyMenuClicked(); });
}

} // namespace nv
