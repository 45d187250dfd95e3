// Steps the actions of every node once per frame.
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace ke {

// Keeps one element per node, found through a pointer index, and calls step() on the node's
// actions in the order they were added. Removal goes through detach(), which only empties the
// slot, so loops that walk the lists by index stay valid while callbacks add or remove actions.
// compact() closes the gaps later, once no update() is on the stack. Elements are held by
// unique_ptr, so an Element pointer survives growth of the element list but not compact(). The
// manager retains actions, not nodes; update() guards a node just while stepping it.
struct ActionManager::Element {
    Node* target = nullptr;
    bool paused = false;
    // Removed actions leave a null slot until the next compaction.
    std::vector<Action*> actions;
    // Count of non-null slots, which can be lower than actions.size() until compact() runs.
    // addAction() and detach() must keep it in step with the list.
    std::size_t live = 0;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const
{
    auto it = m_index.find(target);
    return it == m_index.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) {
        return;
    }
    if (action->getTarget() && action->getTarget() != target) {
        // One action instance drives one node; running it on a second would take it from the first.
        Log::error("ActionManager::addAction: the action already runs on another node (use clone())");
        return;
    }
    Element* e = find(target);
    if (!e) {
        auto element = std::make_unique<Element>();
        element->target = target;
        e = element.get();
        m_elements.push_back(std::move(element));
        m_index[target] = e;
    }
    if (std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) {
        Log::error("ActionManager::addAction: the action already runs on this node");
        return;
    }
    e->paused = paused;
    action->retain();
    e->actions.push_back(action);
    ++e->live;
    // Comes last so that code run from the start already finds the action listed, retained and
    // counted.
    action->startWithTarget(target);
}

// The slot is emptied and the count lowered before stop(), so a removal made from inside stop()
// cannot find the same action again. The manager's reference goes last because stop() still needs
// the object. The index must point to a filled slot.
void ActionManager::detach(Element* e, std::size_t index)
{
    Action* a = e->actions[index];
    e->actions[index] = nullptr;
    --e->live;
    m_dirty = true;
    if (a->getTarget()) {
        a->stop();
    }
    a->release();
}

void ActionManager::removeAllActions()
{
    // Indexing with a fresh size() check copes with elements added by a stop() callback, where a
    // range-for iterator could be invalidated.
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        removeAllActionsFromTarget(m_elements[i]->target);
    }
    // During an update() the elements must stay where they are; the outermost update() compacts
    // them instead.
    if (m_updating == 0) {
        compact();
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    Element* e = find(target);
    if (!e) {
        return;
    }
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i]) {
            detach(e, i);
        }
    }
}

void ActionManager::removeAction(Action* action)
{
    if (!action) {
        return;
    }
    Element* e = find(action->getOriginalTarget());
    if (!e) {
        return;
    }
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it != e->actions.end()) {
        detach(e, static_cast<std::size_t>(it - e->actions.begin()));
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    Element* e = find(target);
    if (!e) {
        return;
    }
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            detach(e, i);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    if (Element* e = find(target)) {
        for (Action* a : e->actions) {
            if (a && a->getTag() == tag) {
                return a;
            }
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    Element* e = find(target);
    return e ? e->live : 0;
}

void ActionManager::pauseTarget(Node* target)
{
    if (Element* e = find(target)) {
        e->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target)
{
    if (Element* e = find(target)) {
        e->paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt)
{
    ++m_updating;
    // Elements and actions added during this frame start with the next one.
    std::size_t elementCount = m_elements.size();
    for (std::size_t i = 0; i < elementCount; ++i) {
        Element* e = m_elements[i].get();
        // An element without live actions is skipped before its target is touched.
        if (e->paused || e->live == 0) {
            continue;
        }
        // The node may lose its last owner inside an action callback; it lives until we are done.
        RefGuard<Node> targetGuard(e->target);
        std::size_t actionCount = e->actions.size();
        // The pause flag is read again before each step, so a callback that pauses the node holds
        // back its remaining actions in this same frame.
        for (std::size_t j = 0; j < actionCount && !e->paused; ++j) {
            Action* a = e->actions[j];
            if (!a) {
                continue;
            }
            RefGuard<Action> actionGuard(a);
            a->step(dt);
            // The step may have removed the action (its slot is then empty) or everything.
            if (e->actions[j] == a && a->isDone()) {
                detach(e, j);
            }
        }
    }
    --m_updating;
    // With nested calls the counter is still above zero here, and the outer loop still holds
    // element pointers and indexes, so just the outermost call compacts.
    if (m_updating == 0 && m_dirty) {
        compact();
    }
}

// Null slots go first, since an element counts as empty only after that. Its index entry must go
// with it, or find() would return a dangling pointer. A paused node without actions loses its
// pause flag here.
void ActionManager::compact()
{
    m_dirty = false;
    for (auto& e : m_elements) {
        std::erase(e->actions, nullptr);
    }
    std::erase_if(m_elements, [this](const std::unique_ptr<Element>& e) {
        if (e->actions.empty()) {
            m_index.erase(e->target);
            return true;
        }
        return false;
    });
}

} // namespace ke
