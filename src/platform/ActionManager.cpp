/*
 * Runs actions on nodes, frame by frame. Each node with actions has a heap-allocated slot, owned
 * by m_targets in stepping order and found through m_index. Actions may add or remove others while
 * being stepped, so removal first empties entries or slots, and the space is reclaimed when no
 * walk depends on the positions. An action's stop() is called only after the bookkeeping is
 * settled, so it can call back into the manager.
 */
#include "platform/ActionManager.hpp"

#include "platform/Actions.hpp"
#include "platform/Log.hpp"
#include "platform/Node.hpp"

#include <algorithm>

namespace nv {

namespace {
// Below this many retired slots a compaction is not worth a pass over the targets.
constexpr std::size_t kCompactAtLeast = 32;
} // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    // Runs while the members still exist, since stop() may call back into them.
    removeAllActions();
}

// Retired slots have left the index, so a node found here has a current slot. The pointer survives
// growth of m_targets, which moves only the owning pointers.
ActionManager::Target* ActionManager::find(const Node* node) const
{
    auto it = m_index.find(node);
    return it == m_index.end() ? nullptr : it->second;
}

void ActionManager::addAction(const RefPtr<Action>& action, Node* target, bool paused)
{
    if (!action || !target)
        return;
    if (action->getTarget()) {
        log("ActionManager: an action runs on one node at a time; %s not started again", action->name());
        return;
    }
    Target* t = find(target);
    if (!t) {
        auto owned = std::make_unique<Target>();
        owned->node = target;
        t = owned.get();
        // `paused` counts only for a new slot; a node that already has one keeps its state.
        owned->paused = paused;
        m_targets.push_back(std::move(owned));
        m_index[target] = t;
    }
    // The frame stamp lets update() hold back an action added during its own walk.
    t->actions.push_back({action, m_frame});
    ++t->live;
    action->startWithTarget(target);
}

// Detaches the slot but leaves it in m_targets, so update()'s indexes stay valid. The node can get
// a fresh slot at once, and a repeated call does not count the slot twice.
void ActionManager::retire(Target& t)
{
    if (!t.node)
        return;
    m_index.erase(t.node);
    t.node = nullptr;
    t.live = 0;
    ++m_deadTargets;
}

void ActionManager::removeAt(Target& t, std::size_t i)
{
    // Holds the action until stop() returns, as the entry may have had the last reference. The
    // moved-from entry is the hole that a running walk skips.
    RefPtr<Action> keep = std::move(t.actions[i].action);
    if (!t.stepping)
        t.actions.erase(t.actions.begin() + static_cast<std::ptrdiff_t>(i));
    --t.live;
    keep->stop();
}

void ActionManager::removeAllActionsFromTarget(const Node* target)
{
    Target* t = find(target);
    if (!t)
        return;
    // The list is taken out and the slot retired before any stop(), so an action started from
    // there lands in a new slot and is not swept away.
    auto actions = std::move(t->actions);
    t->actions.clear();
    retire(*t);
    for (auto& r : actions)
        if (r.action)
            r.action->stop();
    compactIfSparse();
}

void ActionManager::removeAction(Action* action)
{
    if (!action)
        return;
    // An action that is not running has no target, and null is never a key, so the call then does
    // nothing.
    Target* t = find(action->getTarget());
    if (!t)
        return;
    for (std::size_t i = 0; i < t->actions.size(); ++i)
        if (t->actions[i].action.get() == action) {
            removeAt(*t, i);
            return;
        }
}

void ActionManager::removeActionByTag(int tag, const Node* target)
{
    Target* t = find(target);
    if (!t)
        return;
    // Removes only the first match in order of adding; entries emptied during a step are passed
    // over.
    for (std::size_t i = 0; i < t->actions.size(); ++i)
        if (t->actions[i].action && t->actions[i].action->getTag() == tag) {
            removeAt(*t, i);
            return;
        }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    if (Target* t = find(target))
        for (const auto& r : t->actions)
            if (r.action && r.action->getTag() == tag)
                return r.action.get();
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const
{
    Target* t = find(target);
    // `live` is used because the list's size would include holes during a step.
    return t ? t->live : 0;
}

void ActionManager::removeAllActions()
{
    // Actions of all nodes are collected before the first stop(); whatever is started from there
    // gets a new slot, which compact() keeps.
    std::vector<RefPtr<Action>> all;
    for (auto& t : m_targets) {
        for (auto& r : t->actions)
            if (r.action)
                all.push_back(std::move(r.action));
        t->actions.clear();
        retire(*t);
    }
    m_index.clear();
    for (auto& a : all)
        a->stop();
    compact();
}

void ActionManager::pauseTarget(const Node* target)
{
    if (Target* t = find(target))
        t->paused = true;
}

void ActionManager::resumeTarget(const Node* target)
{
    if (Target* t = find(target))
        t->paused = false;
}

std::size_t ActionManager::targetCount() const
{
    return m_index.size();
}

void ActionManager::compactIfSparse()
{
    // With 40 retired slots, 70 in total trigger a pass (80 > 70) but 100 do not.
    if (m_deadTargets >= kCompactAtLeast && 2 * m_deadTargets > m_targets.size())
        compact();
}

void ActionManager::compact()
{
    if (m_updating)
        return;   // update() walks the slots by index; it compacts when it is done
    std::erase_if(m_targets, [this](const std::unique_ptr<Target>& t) {
        if (t->node && t->live > 0)
            return false;
        // The index entry must go with its slot, or find() would return a pointer to freed memory.
        if (t->node)
            m_index.erase(t->node);   // a node whose actions all ended
        return true;
    });
    m_deadTargets = 0;
}

void ActionManager::update(float dt)
{
    // Without this step, actions added since the last update under the same number would be held
    // back again.
    if (m_lastUpdatedFrame == m_frame)
        ++m_frame;
    m_lastUpdatedFrame = m_frame;
    m_updating = true;
    const std::size_t n = m_targets.size();   // nodes that get their first action meanwhile wait
    for (std::size_t i = 0; i < n; ++i) {
        Target* t = m_targets[i].get();
        if (!t->node || t->paused || t->live == 0)
            continue;
        // The node lives through its own actions even when one of them removes it.
        RefPtr<Node> keep(t->node);
        t->stepping = true;
        // Entries are walked in place: a removal during the walk leaves a hole, and actions started
        // meanwhile are appended and wait for the next frame.
        const std::size_t count = t->actions.size();
        // `count` excludes entries appended during the walk; the second bound matters when a step
        // clears the whole list.
        for (std::size_t j = 0; j < count && j < t->actions.size(); ++j) {
            if (t->node != keep.get() || t->paused)
                break;   // the node stopped all its actions, or was paused, meanwhile
            // The stamp catches what `count` cannot: an action that an earlier node's step added
            // to this node before its turn.
            if (!t->actions[j].action || t->actions[j].addedFrame == m_frame)
                continue;
            RefPtr<Action> action = t->actions[j].action;   // the step may drop the entry
            action->step(dt);
            // The step may have removed this entry or retired the slot, so both are checked again;
            // removing twice would make `live` wrong.
            if (action->isDone() && t->node == keep.get() && j < t->actions.size() &&
                t->actions[j].action == action)
                removeAt(*t, j);
        }
        t->stepping = false;
        // The sizes differ only if the walk left holes.
        if (t->actions.size() != t->live)
            std::erase_if(t->actions, [](const Running& r) { return !r.action; });
    }
    // Must be cleared first, since compact() returns at once while it is set.
    m_updating = false;
    compact();
}

} // namespace nv
