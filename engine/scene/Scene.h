// The root node of a screen; the director runs one scene at a time.
#pragma once

#include "engine/scene/Node.h"

namespace ke {

/** A scene covers the window: content size = the window size, origin at the bottom-left corner. */
class Scene : public Node {
public:
    static Scene* create();

protected:
    Scene();
};

} // namespace ke
