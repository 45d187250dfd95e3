// The pictures a player sees on screen, in drawing order: what scripts press and list by name.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <string>
#include <vector>

namespace ke {

class Node;

/** One node drawn with a picture, as a script sees it. */
struct VisiblePicture {
    Node* node = nullptr;
    std::string picture; // file or sprite-frame name (Node::getPictureName)
    int tag = -1;
    Vec2 centre;       // of its box on screen, design points
    Size size;         // of its box on screen (scale and rotation applied)
    bool item = false; // a menu item (its own images are not listed apart)
    bool enabled = true;
};

/**
 * A node counts when it and every ancestor are visible, it is drawn at some opacity and its box
 * overlaps the visible area. The running scene (the one sliding in during a transition) is walked
 * in the order it is drawn, then the always-on node.
 */
class VisiblePictures final {
public:
    VisiblePictures() = delete;

    static std::vector<VisiblePicture> list();
    /** Whether a picture name answers to what a script wrote: the whole name, its base name
     *  ("btn_start.png" for "ui/btn_start.png") or its base name without extension ("btn_start"). */
    static bool matches(const std::string& picture, const std::string& wanted);
    /** `node PICTURE tag=T x=X y=Y w=W h=H`, with ` item` (and ` disabled`) for menu items. */
    static std::string line(const VisiblePicture& picture);
    /** The distinct names of the listed pictures in drawing order, "a.png, b.png x3, ...". */
    static std::string names(const std::vector<VisiblePicture>& pictures);
};

} // namespace ke
