#pragma once
// Runs the actions of every node, one step per frame, in the order the nodes first got an action
// and, per node, in the order the actions were started. Nodes use it through Node::runAction;
// it is the director's (Director::getActionManager()).

#include "platform/Ref.hpp"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nv {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the node (startWithTarget at once; it advances from the next frame).
    // `paused` applies to a node without running actions; otherwise the node keeps its state.
    void addAction(const RefPtr<Action>& action, Node* target, bool paused);
    void removeAllActionsFromTarget(const Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    void removeAllActions();

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    // Marks the start of a frame step: actions started from now on advance from the next one.
    void beginFrame() { ++m_frame; }
    void update(float dt);

    std::size_t targetCount() const;

private:
    struct Running {
        RefPtr<Action> action;   // null: removed while its node's actions were being stepped
        std::uint64_t addedFrame = 0;
    };
    struct Target {
        Node* node = nullptr;    // null: all its actions were removed; the slot goes at compaction
        bool paused = false;
        bool stepping = false;   // update() walks `actions` by index: removals leave holes
        std::size_t live = 0;    // non-null entries of `actions`
        std::vector<Running> actions;
    };
    // In the order the nodes first got an action. Slots of nodes that lost all their actions stay
    // until the next compaction (after a frame step, or once they are half of all slots), so
    // removing many nodes costs each one a hash look-up instead of a pass over every node.
    std::vector<std::unique_ptr<Target>> m_targets;
    std::unordered_map<const Node*, Target*> m_index;   // live targets only
    std::size_t m_deadTargets = 0;
    std::uint64_t m_frame = 0;
    std::uint64_t m_lastUpdatedFrame = 0;
    bool m_updating = false;

    Target* find(const Node* node) const;
    // Takes an entry out of its target (a hole while the target is being stepped) and stops it.
    void removeAt(Target& t, std::size_t i);
    void retire(Target& t);
    void compactIfSparse();
    void compact();
};

} // namespace nv
