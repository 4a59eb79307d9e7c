#include "platform/ActionManager.hpp"

#include "platform/Actions.hpp"
#include "platform/Log.hpp"
#include "platform/Node.hpp"

#include <algorithm>

namespace nv {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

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
        owned->paused = paused;
        m_targets.push_back(std::move(owned));
        m_index[target] = t;
    }
    t->actions.push_back({action, m_frame});
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(const Node* target)
{
    Target* t = find(target);
    if (!t)
        return;
    m_index.erase(target);
    auto actions = std::move(t->actions);
    t->actions.clear();
    t->node = nullptr;
    for (auto& r : actions)
        r.action->stop();
    dropEmptyTargets();
}

void ActionManager::removeAction(Action* action)
{
    if (!action)
        return;
    Target* t = find(action->getTarget());
    if (!t)
        return;
    auto it = std::find_if(t->actions.begin(), t->actions.end(),
                           [action](const Running& r) { return r.action.get() == action; });
    if (it == t->actions.end())
        return;
    RefPtr<Action> keep = it->action;
    t->actions.erase(it);
    keep->stop();
}

void ActionManager::removeActionByTag(int tag, const Node* target)
{
    Target* t = find(target);
    if (!t)
        return;
    auto it = std::find_if(t->actions.begin(), t->actions.end(),
                           [tag](const Running& r) { return r.action->getTag() == tag; });
    if (it == t->actions.end())
        return;
    RefPtr<Action> keep = it->action;
    t->actions.erase(it);
    keep->stop();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    if (Target* t = find(target))
        for (const auto& r : t->actions)
            if (r.action->getTag() == tag)
                return r.action.get();
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const
{
    Target* t = find(target);
    return t ? t->actions.size() : 0;
}

void ActionManager::removeAllActions()
{
    std::vector<RefPtr<Action>> all;
    for (auto& t : m_targets) {
        for (auto& r : t->actions)
            all.push_back(r.action);
        t->actions.clear();
        t->node = nullptr;
    }
    m_index.clear();
    for (auto& a : all)
        a->stop();
    dropEmptyTargets();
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

void ActionManager::dropEmptyTargets()
{
    if (m_updating)
        return;
    std::erase_if(m_targets, [this](const std::unique_ptr<Target>& t) {
        if (t->node && !t->actions.empty())
            return false;
        if (t->node)
            m_index.erase(t->node);
        return true;
    });
}

void ActionManager::update(float dt)
{
    if (m_lastUpdatedFrame == m_frame)
        ++m_frame;
    m_lastUpdatedFrame = m_frame;
    m_updating = true;
    const std::size_t n = m_targets.size();   // nodes that get their first action meanwhile wait
    for (std::size_t i = 0; i < n; ++i) {
        Target* t = m_targets[i].get();
        if (!t->node || t->paused || t->actions.empty())
            continue;
        // The node lives through its own actions even when one of them removes it.
        RefPtr<Node> keep(t->node);
        const auto snapshot = t->actions;
        for (const auto& r : snapshot) {
            if (t->node != keep.get() || t->paused)
                break;   // the node stopped all its actions, or was paused, meanwhile
            if (r.addedFrame == m_frame)
                continue;
            auto running = [&] {
                return std::any_of(t->actions.begin(), t->actions.end(),
                                   [&](const Running& x) { return x.action == r.action; });
            };
            if (!running())
                continue;
            r.action->step(dt);
            if (r.action->isDone() && t->node == keep.get() && running()) {
                std::erase_if(t->actions, [&](const Running& x) { return x.action == r.action; });
                r.action->stop();
            }
        }
    }
    m_updating = false;
    dropEmptyTargets();
}

} // namespace nv
