// Walks the stage in drawing order and collects the nodes drawn with a picture.
#include "engine/app/VisiblePictures.h"

#include "engine/base/AffineTransform.h"
#include "engine/base/Rect.h"
#include "engine/input/MenuItemSprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <cmath>
#include <cstdio>

namespace ke {

namespace {

// Numbers in listings: at most two decimals, no trailing zeros ("411.63", "40", "-3.5").
std::string decimal(float value)
{
    // Rounding before printing lets tiny negatives be caught: -0.004 becomes -0.0 here, which the
    // next test turns into plain zero. Left to snprintf, it would print as "-0.00".
    double rounded = std::round(static_cast<double>(value) * 100.0) / 100.0;
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", rounded);
    std::string s = text;
    // "%.2f" leaves two decimals, so the point stops this loop before it reaches the whole part:
    // "100.00" ends as "100", "-3.50" as "-3.5".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

// State of one listing. `screen` must be set before the first visit, and `out` grows in drawing
// order, so later entries lie over earlier ones.
struct Walk {
    Rect screen;
    std::vector<VisiblePicture> out;

    void consider(Node* node, const AffineTransform& toWorld)
    {
        // Only this node is left out here; visit still goes on to its children, which may have
        // pictures of their own.
        std::string picture = node->getPictureName();
        if (picture.empty() || node->getDisplayedOpacity() == 0)
            return;
        const Size& cs = node->getContentSize();
        Rect box = toWorld.apply(Rect(0, 0, cs.width, cs.height));
        // Touching the edge only is not on screen; a box of no size is drawn nowhere.
        if (box.size.width <= 0 || box.size.height <= 0 || box.getMaxX() <= screen.getMinX() ||
            box.getMinX() >= screen.getMaxX() || box.getMaxY() <= screen.getMinY() || box.getMinY() >= screen.getMaxY())
            return;
        VisiblePicture p;
        p.node = node;
        p.picture = std::move(picture);
        p.tag = node->getTag();
        p.centre = Vec2(box.getMidX(), box.getMidY());
        p.size = box.size;
        if (auto* item = dynamic_cast<MenuItem*>(node)) {
            p.item = true;
            p.enabled = item->isEnabled();
        }
        out.push_back(std::move(p));
    }

    // The order of Node::visit: children below (negative z), the node, the rest.
    void visit(Node* node, const AffineTransform& parentToWorld)
    {
        // Unlike zero opacity, invisibility drops the whole subtree.
        if (!node->isVisible())
            return;
        // The node's own transform comes first, then its parent's: unscaled, a child at x=10 in a
        // parent at x=100 lands at 110.
        AffineTransform toWorld = node->nodeToParentTransform().concat(parentToWorld);
        // Children that the item counts as its images are skipped with all below them, so they get
        // no entries beside the item's own.
        auto* item = dynamic_cast<MenuItemSprite*>(node);
        const std::vector<Node*>& children = node->getChildren();
        std::size_t i = 0;
        // Relies on children being sorted by z, as it stops at the first one not below zero. With
        // z -2, -1, 0, 3, two are visited, then the node, then the second loop carries on from the
        // same `i`.
        for (; i < children.size() && children[i]->getZOrder() < 0; ++i) {
            if (!item || !item->isImage(children[i]))
                visit(children[i], toWorld);
        }
        consider(node, toWorld);
        for (; i < children.size(); ++i) {
            if (!item || !item->isImage(children[i]))
                visit(children[i], toWorld);
        }
    }
};

} // namespace

std::vector<VisiblePicture> VisiblePictures::list()
{
    Director* director = Director::getInstance();
    Walk walk;
    Size win = director->getWinSize();
    walk.screen = Rect(0, 0, win.width, win.height);
    Scene* scene = director->getRunningScene();
    // During a transition only the incoming scene is listed, starting from identity, so the
    // transition's own transform plays no part.
    if (auto* transition = dynamic_cast<TransitionScene*>(scene))
        scene = transition->getInScene();
    if (scene)
        walk.visit(scene, AffineTransform::identity());
    if (Node* always = director->getNotificationNode())
        walk.visit(always, AffineTransform::identity());
    // A member of a local is not moved implicitly; without std::move the vector would be copied.
    return std::move(walk.out);
}

bool VisiblePictures::matches(const std::string& picture, const std::string& wanted)
{
    if (wanted.empty())
        return false;
    if (picture == wanted)
        return true;
    // "ui/play.png" is matched by its full path, by "play.png" and by "play", but not by
    // "ui/play".
    std::size_t slash = picture.find_last_of('/');
    std::string base = slash == std::string::npos ? picture : picture.substr(slash + 1);
    if (base == wanted)
        return true;
    std::size_t dot = base.find_last_of('.');
    return dot != std::string::npos && dot > 0 && base.substr(0, dot) == wanted;
}

std::string VisiblePictures::line(const VisiblePicture& p)
{
    std::string s = "node " + p.picture + " tag=" + std::to_string(p.tag) + " x=" + decimal(p.centre.x) +
                    " y=" + decimal(p.centre.y) + " w=" + decimal(p.size.width) + " h=" + decimal(p.size.height);
    if (p.item)
        s += p.enabled ? " item" : " item disabled";
    return s;
}

std::string VisiblePictures::names(const std::vector<VisiblePicture>& pictures)
{
    // A vector searched in order keeps names by first appearance, which a map would lose: a, b, a
    // gives "a x2, b".
    std::vector<std::pair<std::string, int>> counted;
    for (const VisiblePicture& p : pictures) {
        bool seen = false;
        for (auto& [name, count] : counted) {
            if (name == p.picture) {
                ++count;
                seen = true;
                break;
            }
        }
        if (!seen)
            counted.emplace_back(p.picture, 1);
    }
    if (counted.empty())
        return "(none)";
    std::string s;
    for (const auto& [name, count] : counted) {
        if (!s.empty())
            s += ", ";
        s += name;
        if (count > 1)
            s += " x" + std::to_string(count);
    }
    return s;
}

} // namespace ke
