// The scratch-off cover.
#include "gameplay/modes/EraserSprite.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Image.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

#include <cmath>

namespace {

// Paints the cover, with its hint and figure, once into an off-screen canvas and then scratches it
// by writing transparent pixels there. A touch draws a dot, and each move adds a band from the
// last point, so fast strokes leave no gaps. Drawing uses coverPoint (y up from the lower left),
// reading uses canvasPixel (rows from the top), and an alpha of zero means scratched free. The
// canvas is copied at each touch's start, so a tap can be judged by what was there before it.
constexpr ke::Color4F kClear(0, 0, 0, 0);
constexpr double kPi = 3.14159265358979323846;

} // namespace

// A half-built sprite is deleted at once, as it is not yet autoreleased. A finished one is
// autoreleased, so the caller must add it to a parent or retain it.
EraserSprite* EraserSprite::create(const std::string& file, bool eraser, unsigned eraseType)
{
    auto* sprite = new EraserSprite();
    if (!sprite->init() || !sprite->initData(file, eraser, eraseType)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// Only the brush and the stencil hold a retain of this class; the canvas is a child and goes with
// the node.
EraserSprite::~EraserSprite()
{
    if (m_brush != nullptr) {
        m_brush->release();
    }
    if (m_stencil != nullptr) {
        m_stencil->release();
    }
}

bool EraserSprite::initData(const std::string& file, bool eraser, unsigned eraseType)
{
    m_eraser = eraser;
    m_eraseType = eraseType;
    // This is the dot's radius and half the band's width, so a stroke is 20 units wide.
    m_drawWidth = 10.0f;
    ke::Sprite* cover = ke::Sprite::create(file);
    if (cover == nullptr) {
        ke::Log::warning("eraser: cover picture \"%s\" could not be loaded", file.c_str());
        return false;
    }
    m_coverSize = cover->getContentSize();
    // With its lower left corner at the origin the picture fills the canvas; anchored at its
    // centre, only its upper right quarter would land there.
    cover->setAnchorPoint(ke::Vec2(0, 0));
    cover->setPosition(0, 0);

    // The hint and the figure become part of the cover's pixels and are scratched away with it.
    const AppState& state = AppState::shared();
    if (ke::LabelBMFont* hint = ke::LabelBMFont::create(CommFunc::getLocalizable("eraser_game_tip"), state.fontZs11)) {
        const float labelHeight = hint->getContentSize().height;
        hint->setPosition(m_coverSize.width / 2, m_coverSize.height / 2 + labelHeight / 2 + 40);
        cover->addChild(hint, 1);
    }
    if (ke::Sprite* figure = ke::Sprite::create("game/singer.png")) {
        figure->setPosition(m_coverSize.width / 2, m_coverSize.height / 2 - 10);
        cover->addChild(figure, 2);
    }

    m_canvas = ke::RenderTexture::create(static_cast<int>(m_coverSize.width), static_cast<int>(m_coverSize.height));
    if (m_canvas == nullptr) {
        return false;
    }
    m_canvas->setPosition(0, 0);
    addChild(m_canvas);
    m_canvas->beginWithClear(0, 0, 0, 0);
    m_canvas->renderNode(cover);
    m_canvas->end();

    m_brush = ke::DrawNode::create();
    // The brush never becomes a child, so this retain is what keeps it alive.
    m_brush->retain();
    // With blending off the brush overwrites the canvas. Under ordinary alpha blending its
    // transparent colour would leave the cover unchanged.
    m_brush->setBlendFunc(ke::BlendFunc::disable());
    return true;
}

void EraserSprite::onEnter()
{
    ke::Sprite::onEnter();
    // Not swallowing, so the play scene still gets the touch (this handler, registered later at
    // the same priority, is asked first).
    if (ke::TouchDispatcher* touches = ke::Director::getInstance()->getTouchDispatcher()) {
        touches->addTargetedDelegate(this, 0, false);
        m_registered = true;
    }
}

void EraserSprite::onExit()
{
    if (m_registered) {
        if (ke::TouchDispatcher* touches = ke::Director::getInstance()->getTouchDispatcher()) {
            touches->removeDelegate(this);
        }
        m_registered = false;
    }
    ke::Sprite::onExit();
}

ke::Vec2 EraserSprite::coverPoint(const ke::Vec2& screenPoint) const
{
    const ke::Vec2 local = convertToNodeSpace(screenPoint);
    // The node's origin is the cover's centre, while drawing counts from the lower left corner: on
    // a cover of 360 x 340, local (-180, -170) becomes (0, 0) and (0, 0) becomes (180, 170).
    return {local.x + m_coverSize.width / 2, local.y + m_coverSize.height / 2};
}

ke::Vec2 EraserSprite::canvasPixel(const ke::Vec2& screenPoint) const
{
    const ke::Vec2 p = coverPoint(screenPoint);
    // Image rows run downwards: at height 340, y = 300.5 gives row 39. The bottom edge, y = 0,
    // gives row 340, one past the last, so callers have to check the range.
    return {std::floor(p.x), std::floor(m_coverSize.height - p.y)};
}

bool EraserSprite::onTouchBegan(ke::Touch* touch)
{
    if (!m_eraser) {
        return false;
    }
    const ke::Vec2 p = coverPoint(touch->getLocation());
    // Kept before the touch's dot goes, so that the tap's own scratch does not decide the tap.
    if (m_canvas != nullptr) {
        m_beforeTouch = m_canvas->newImage();
    }
    eraseByBlend(p);
    // The first move draws its band from here; a stale point would scratch a line across from the
    // previous stroke.
    m_lastPoint = p;
    return true;
}

void EraserSprite::onTouchMoved(ke::Touch* touch)
{
    if (!m_eraser) {
        return;
    }
    const ke::Vec2 p = coverPoint(touch->getLocation());
    // The stencil is stamped only at the reported points, with no band between them.
    if (m_eraseType == kEraseWithStencil) {
        eraseByBlend(p);
    } else {
        // A band 2 x drawWidth wide from the last point to this one.
        const float a = m_drawWidth;
        // (e, -f) is the stroke's direction turned by a right angle, at length a. From (0, 0) to
        // (30, 40) e is 8 and f is 6, so the corners are (8, -6), (38, 34), (22, 46) and (-8, 6),
        // in order round the band.
        const double angle = getAngle(m_lastPoint, p) * kPi / 180.0;
        const float e = a * static_cast<float>(std::sin(angle));
        const float f = a * static_cast<float>(std::cos(angle));
        const ke::Vec2 band[4] = {{m_lastPoint.x + e, m_lastPoint.y - f}, {p.x + e, p.y - f}, {p.x - e, p.y + f},
                                  {m_lastPoint.x - e, m_lastPoint.y + f}};
        m_brush->drawPolygon(band, 4, kClear, 0, kClear);
        drawBrush();
    }
    m_lastPoint = p;
}

// The image saved at the touch's start must stay: EraserRules::touchEnded still asks for it on
// release.
void EraserSprite::onTouchEnded(ke::Touch*)
{
}

void EraserSprite::eraseByBlend(const ke::Vec2& point)
{
    if (m_eraseType == kEraseWithStencil) {
        if (m_stencil == nullptr || m_canvas == nullptr) {
            return;
        }
        ke::Sprite* stamp = ke::Sprite::createWithTexture(m_stencil);
        stamp->setPosition(point);
        // The stamp works inverted: where it is opaque the canvas keeps its pixels, and where it
        // is transparent the canvas takes over that transparency.
        stamp->setBlendFunc({ke::BlendFactor::OneMinusSrcAlpha, ke::BlendFactor::SrcAlpha});
        m_canvas->renderNode(stamp);
        return;
    }
    m_brush->drawDot(point, m_drawWidth, kClear);
    drawBrush();
}

void EraserSprite::drawBrush()
{
    if (m_canvas == nullptr) {
        return;
    }
    m_brush->setBlendFunc(ke::BlendFunc::disable());
    m_canvas->renderNode(m_brush);
}

void EraserSprite::eraseByColorMask()
{
    // The renderer has no channel masks; the brush writes zeros into every channel, which leaves
    // the same fully transparent pixels an alpha-only write of its zero alpha would.
    drawBrush();
}

void EraserSprite::setDrawStencil(const std::string& file)
{
    ke::Texture2D* texture = ke::TextureCache::getInstance()->addImage(file);
    if (texture == nullptr) {
        ke::Log::warning("eraser: stencil \"%s\" could not be loaded", file.c_str());
        return;
    }
    // A failed load returns before this line, so the stencil set earlier stays in use.
    ke::assignRetained(m_stencil, texture);
}

// True only if no pixel has any alpha left; the first one that does ends both loops. It copies and
// may scan the whole canvas, 122,400 pixels at 360 x 340, so it is costly to call often. Without a
// canvas the answer is true.
bool EraserSprite::getEraserOk()
{
    m_eraserOk = true;
    if (m_canvas != nullptr) {
        const ke::Image image = m_canvas->newImage();
        for (int y = 0; y < image.height() && m_eraserOk; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xffu) != 0) {
                    m_eraserOk = false;
                    break;
                }
            }
        }
    }
    return m_eraserOk;
}

// Takes canvas pixels with the row counted from the top, not screen points. False means either
// still covered or outside the canvas.
bool EraserSprite::getPartEraseOk(float x, float y)
{
    if (m_canvas == nullptr) {
        return false;
    }
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(y);
    // The sign is tested before the cast's result is used, because a cast turns -0.5 into column
    // 0.
    if (x < 0 || y < 0 || column >= m_canvas->getPixelsWide() || row >= m_canvas->getPixelsHigh()) {
        return false;
    }
    const ke::Image image = m_canvas->newImage();
    if (column >= image.width() || row >= image.height()) {
        return false;
    }
    const std::uint32_t rgba = image.pixel(column, row);
    if ((rgba & 0xffu) != 0) {
        ke::Log::debug("r==%d==g==%d===b===%d===a==%d==x==%d==y==%d", static_cast<int>(rgba >> 24),
                       static_cast<int>((rgba >> 16) & 0xffu), static_cast<int>((rgba >> 8) & 0xffu),
                       static_cast<int>(rgba & 0xffu), column, row);
        return false;
    }
    return true;
}

bool EraserSprite::wasScratchedBeforeTouch(const ke::Vec2& screenPoint)
{
    // Before the first touch there is no saved image, so the canvas is asked as it is now.
    if (m_beforeTouch.width() == 0 || m_canvas == nullptr) {
        return isScratchedAt(screenPoint);
    }
    const ke::Vec2 pixel = canvasPixel(screenPoint);
    const int column = static_cast<int>(pixel.x);
    const int row = static_cast<int>(pixel.y);
    if (pixel.x < 0 || pixel.y < 0 || column >= m_beforeTouch.width() || row >= m_beforeTouch.height()) {
        return false;
    }
    return (m_beforeTouch.pixel(column, row) & 0xffu) == 0;
}

bool EraserSprite::isScratchedAt(const ke::Vec2& screenPoint)
{
    const ke::Vec2 pixel = canvasPixel(screenPoint);
    return getPartEraseOk(pixel.x, pixel.y);
}

// Gives the direction in degrees from 0 up to 360, counter-clockwise from the right. Equal points
// give 90, which makes onTouchMoved's band a line without area.
float EraserSprite::getAngle(const ke::Vec2& from, const ke::Vec2& to)
{
    const double dx = static_cast<double>(to.x) - static_cast<double>(from.x);
    const double dy = static_cast<double>(to.y) - static_cast<double>(from.y);
    if (dx == 0) {
        return dy >= 0 ? 90.0f : 270.0f;
    }
    // atan covers only the right half, so the other directions are shifted: (-1, 1) gives -45 +
    // 180 = 135, (-1, -1) gives 45 + 180 = 225 and (1, -1) gives -45 + 360 = 315.
    double degrees = std::atan(dy / dx) * 180.0 / kPi;
    if (dx < 0) {
        degrees += 180.0;
    } else if (dy < 0) {
        degrees += 360.0;
    }
    return static_cast<float>(degrees);
}
