// A composed picture (see Scene.h).
#include "tools/levelgen/Scene.h"

#include <algorithm>

void Scene::sort() {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // Layer outranks y: layer 1 at y 300 still comes before layer 2 at y 250.
        if (a.layer != b.layer)
            return a.layer < b.layer;
        return a.y < b.y;
    });
}
