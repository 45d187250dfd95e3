// The root node of a screen.
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace ke {

Scene::Scene()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

Scene* Scene::create()
{
    Scene* s = new Scene();
    s->autorelease();
    return s;
}

} // namespace ke
