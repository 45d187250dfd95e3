// Runs the actions of every node, one step per frame.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ke {

class Action;
class Node;

/**
 * Holds the running actions of all nodes (retaining each action) and steps them once per frame;
 * the director registers update() with the scheduler so actions advance before timers fire.
 * Actions of a paused target (a node off stage) keep their state and wait.
 *
 * Safe from inside an action's callback: actions may be added (they start with the next frame)
 * or removed (a removed action is never stepped again), and the target may be removed from the tree.
 */
class ActionManager final {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    /** Advances every action of every running target by dt seconds. */
    void update(float dt);

private:
    struct Element;
    Element* find(const Node* target) const;
    void detach(Element* element, std::size_t index);
    void compact();

    std::vector<std::unique_ptr<Element>> m_elements;
    std::unordered_map<const Node*, Element*> m_index;
    int m_updating = 0;
    bool m_dirty = false;
};

} // namespace ke
