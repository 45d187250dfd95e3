// The engine demo screen.
#include "tools/engine-demo/DemoLayer.h"

#include "engine/actions/Actions.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/scene/Director.h"
#include "engine/render/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/MotionStreak.h"
#include "engine/render/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/input/Touch.h"
#include "tools/engine-demo/DemoArt.h"

#include <cmath>
#include <string>
#include <vector>

namespace ke::demo {

namespace {
// Builds a screen with two pictures, a tap counter with a progress bar, four buttons and touch
// effects. init() creates the nodes and connects the buttons to the handlers; tapping and
// resetting change m_taps and then call refresh(), which brings counter, bar and Reset button in
// line with it. Nodes without a member are found again by their tags, so a tag changed in init()
// must change in the handlers too. m_light and m_trail are null while their effect is off, and the
// touch handlers test them before use.
constexpr int kTapsForFullBar = 10;

MenuItemImage* button(const char* normal, const char* pressed, const char* disabled, const char* caption, int tag,
                      MenuItem::Callback callback)
{
    MenuItemImage* item = MenuItemImage::create(normal, pressed, disabled, std::move(callback));
    // A null result is passed on before the item is used for its tag, size and caption.
    if (!item)
        return nullptr;
    item->setTag(tag);
    LabelTTF* text = LabelTTF::create(caption, "Arial", 22);
    text->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
    item->addChild(text, 10);
    return item;
}
} // namespace

Scene* DemoLayer::scene()
{
    Scene* scene = Scene::create();
    // If the layer cannot be made, the caller still gets a scene, only an empty one.
    if (DemoLayer* layer = create())
        scene->addChild(layer, 0, kLayerTag);
    return scene;
}

DemoLayer* DemoLayer::create()
{
    auto* layer = new DemoLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    // The new layer is handed to the autorelease pool, so the caller must attach it to a parent to
    // keep it, as scene() does.
    layer->autorelease();
    return layer;
}

bool DemoLayer::init()
{
    // Must come first: the sprites and buttons below are created from these frame names.
    DemoArt::registerFrames();
    Size win = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B(28, 36, 56, 255), win.width, win.height), -10);

    LabelTTF* title = LabelTTF::create("Kelvane engine demo", "fonts/Impact", 30);
    title->setPosition(win.width / 2, win.height - 28);
    title->setColor(Color3B(255, 230, 120));
    addChild(title, 1, 10);

    const char* pictures[] = {"demo/picture_left.png", "demo/picture_right.png"};
    for (int i = 0; i < 2; ++i) {
        Sprite* picture = Sprite::create(pictures[i]);
        picture->setScale(0.7f);
        // At scale 0.7 a picture is 252 wide. Centres 264 apart leave a gap of 12 between the two.
        picture->setPosition(win.width / 2 + (i == 0 ? -1 : 1) * 132.0f, win.height / 2 + 40);
        // The right picture gets tag 31, by which onLight() finds it.
        addChild(picture, 0, 30 + i);
    }

    m_counter = LabelTTF::create("taps: 0", "Arial", 24);
    m_counter->setPosition(win.width / 2, 132);
    addChild(m_counter, 1, 11);

    Sprite* track = Sprite::create("demo/bar_track.png");
    track->setPosition(win.width / 2, 106);
    addChild(track, 1);
    Sprite* barPicture = Sprite::create("demo/bar.png");
    m_bar = ProgressTimer::create(barPicture);
    // Midpoint and change rate together make the bar grow in width only, from its left end. It
    // shares the track's position and size, so it fills the track exactly.
    m_bar->setMidpoint(Vec2(0, 0.5f));
    m_bar->setBarChangeRate(Vec2(1, 0));
    m_bar->setPercentage(0);
    m_bar->setPosition(win.width / 2, 106);
    addChild(m_bar, 1, 12);

    m_star = Sprite::create("demo/dot.png");
    m_star->setPosition(win.width - 40, win.height - 28);
    m_star->setColor(Color3B(255, 200, 60));
    addChild(m_star, 1, 13);

    MenuItemImage* tap = button("demo/btn_blue.png", "demo/btn_blue_pressed.png", "", "Tap", 21,
                                [this](Ref* sender) { onTap(sender); });
    MenuItemImage* spin = button("demo/btn_orange.png", "demo/btn_orange_pressed.png", "", "Spin", 22,
                                 [this](Ref* sender) { onSpin(sender); });
    MenuItemImage* reset = button("demo/btn_blue.png", "demo/btn_blue_pressed.png", "demo/btn_grey.png", "Reset", 23,
                                  [this](Ref* sender) { onReset(sender); });
    MenuItemImage* light = button("demo/btn_orange.png", "demo/btn_orange_pressed.png", "", "Light", 24,
                                  [this](Ref* sender) { onLight(sender); });
    Menu* menu = Menu::create({tap, spin, reset, light});
    menu->setPosition(0, 0);
    // Centres are 170 apart and buttons 150 wide, which leaves 20 between neighbours.
    tap->setPosition(win.width / 2 - 255, 50);
    spin->setPosition(win.width / 2 - 85, 50);
    reset->setPosition(win.width / 2 + 85, 50);
    light->setPosition(win.width / 2 + 255, 50);
    // The count starts at 0 and refresh() has not run yet, so the button is disabled by hand here.
    reset->setEnabled(false);
    addChild(menu, 2, 20);

    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

void DemoLayer::refresh()
{
    m_counter->setString("taps: " + std::to_string(m_taps));
    // 3 taps give 30 percent; from 10 taps on the bar stays at 100 while the counter goes on.
    m_bar->setPercentage(100.0f * static_cast<float>(std::min(m_taps, kTapsForFullBar)) / kTapsForFullBar);
    if (Node* menu = getChildByTag(20))
        if (auto* reset = dynamic_cast<MenuItem*>(menu->getChildByTag(23)))
            reset->setEnabled(m_taps > 0);
}

void DemoLayer::onTap(Ref*)
{
    ++m_taps;
    refresh();
    if (Node* item = getChildByTag(20)->getChildByTag(21))
        if (item->getNumberOfRunningActions() == 0)
            item->runAction(Sequence::create({ScaleTo::create(0.1f, 1.15f), ScaleTo::create(0.1f, 1.0f)}));
}

void DemoLayer::onSpin(Ref*) { m_star->runAction(RotateBy::create(0.6f, 360.0f)); }

void DemoLayer::onReset(Ref*)
{
    m_taps = 0;
    refresh();
}

void DemoLayer::onLight(Ref*)
{
    if (m_light) {
        // Tag 50 is the clipping node that holds the circle as its stencil. m_light is cleared
        // with it, or the touch handlers would go on moving a removed node.
        removeChildByTag(50, true);
        m_light = nullptr;
        return;
    }
    // Darkness over the right picture with a lit circle: an inverted stencil.
    Node* picture = getChildByTag(31);
    // The picture and the clipping node are both children of this layer, so the box can be used
    // directly to place the darkness and the circle.
    Rect box = picture->boundingBox();
    DrawNode* circle = DrawNode::create();
    std::vector<Vec2> points;
    // 120 points, 3 degrees apart, on a radius of 60: i = 30 gives about (0, 60). They lie around
    // the node's own origin, so moving the node moves the lit spot.
    for (int i = 0; i < 120; ++i) {
        float a = 2.0f * 3.14159265f * static_cast<float>(i) / 120.0f;
        points.emplace_back(60.0f * std::cos(a), 60.0f * std::sin(a));
    }
    circle->drawPolygon(points, Color4F(1, 1, 1, 1), 0, Color4F());
    circle->setPosition(box.getMidX(), box.getMidY());
    ClippingNode* spot = ClippingNode::create(circle);
    // Inverted, the darkness is drawn only outside the circle, which leaves the picture visible
    // inside it.
    spot->setInverted(true);
    LayerColor* dark = LayerColor::create(Color4B(0, 0, 0, 230), box.size.width, box.size.height);
    dark->setPosition(box.origin);
    spot->addChild(dark);
    addChild(spot, 3, 50);
    m_light = circle;
}

bool DemoLayer::onTouchBegan(Touch* touch)
{
    if (m_light)
        m_light->setPosition(touch->getLocation());
    // A trail still held from an earlier touch is removed, so m_trail refers to the current touch
    // only.
    if (m_trail)
        m_trail->removeFromParentAndCleanup(true);
    m_trail = MotionStreak::create(0.6f, 4, 10, Color3B(255, 255, 120), "demo/dot.png");
    m_trail->setPosition(touch->getLocation());
    addChild(m_trail, 5, 40);
    return true;
}

void DemoLayer::onTouchMoved(Touch* touch)
{
    if (m_light)
        m_light->setPosition(touch->getLocation());
    if (m_trail)
        m_trail->setPosition(touch->getLocation());
}

void DemoLayer::onTouchEnded(Touch*)
{
    if (m_trail) {
        MotionStreak* trail = m_trail;
        // Letting go of the pointer first leaves the old trail to fade by itself, while a new
        // touch can start its own. The delay equals the 0.6 given to MotionStreak::create, so the
        // node goes once its tail has had time to fade.
        m_trail = nullptr;
        trail->runAction(Sequence::create({DelayTime::create(0.6f), RemoveSelf::create()}));
    }
}

void DemoLayer::keyBackClicked() { Director::getInstance()->end(); }

} // namespace ke::demo
