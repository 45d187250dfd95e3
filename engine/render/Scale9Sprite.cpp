// Nine-slice sprites: nine textured quads.
#include "engine/render/Scale9Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace ke {

// Draws one picture as up to nine quads, so that its corners keep their size while edges and
// centre stretch. The create functions find a SpriteFrame and pass it to initWithFrame, which
// settles the texture area first and then the cap insets and content size that depend on it.
// draw() works out every slice again from those values, so changing insets or content size needs
// no rebuild. Insets count down from the picture's top edge while drawn positions count up from
// the node's bottom edge; draw() converts between the two.
Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Scale9Sprite::~Scale9Sprite()
{
    if (m_frame)
        m_frame->release();
}

// A cached frame of this name wins over a picture file of the same name; the file is loaded only
// when no frame matches. `rect` is then cut from whichever was found.
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(file);
    if (!frame) {
        Texture2D* texture = TextureCache::getInstance()->addImage(file);
        if (!texture) {
            Log::warning("nine-slice: no frame or picture \"%s\"", file.c_str());
            return nullptr;
        }
        frame = SpriteFrame::createWithTexture(texture);
    }
    auto* s = new Scale9Sprite();
    if (!s->initWithFrame(frame, rect, capInsets)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

// Unlike create(), this does not fall back to loading a picture file.
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        Log::warning("nine-slice: no sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    if (!frame)
        return nullptr;
    auto* s = new Scale9Sprite();
    s->initWithFrame(frame, Rect(), capInsets);
    s->autorelease();
    return s;
}

std::string Scale9Sprite::getPictureName() const { return m_frame ? m_frame->getName() : std::string(); }

bool Scale9Sprite::initWithFrame(SpriteFrame* frame, const Rect& rect, const Rect& capInsets)
{
    assignRetained(m_frame, frame);
    m_rotated = frame->isRotated();
    const Rect& fr = frame->getRect();
    // Both sides must be positive for `rect` to count; a 50 x 0 rectangle selects the whole
    // picture.
    if (rect.size.width > 0 && rect.size.height > 0) {
        // A part of the picture, in picture pixels from its top-left corner.
        float x0 = std::clamp(rect.getMinX(), 0.0f, fr.size.width);
        float y0 = std::clamp(rect.getMinY(), 0.0f, fr.size.height);
        // Using x0 as the lower bound keeps the width from going negative: in a picture 100 wide,
        // x 90 with width 30 gives 90..100, and x 120 gives an empty 100..100, which draw() skips.
        float x1 = std::clamp(rect.getMaxX(), x0, fr.size.width);
        float y1 = std::clamp(rect.getMaxY(), y0, fr.size.height);
        m_area = Renderer::subSource(fr, m_rotated, x0 / fr.size.width, x1 / fr.size.width, y0 / fr.size.height,
                                     y1 / fr.size.height);
    } else {
        m_area = fr;
    }
    // Must be set before setCapInsets(), which clamps against it.
    m_frameSize = m_area.size;
    setCapInsets(capInsets);
    setContentSize(m_frameSize);
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    float w = m_frameSize.width, h = m_frameSize.height;
    // Only a rectangle with a zero origin gets the default thirds: a 90 x 60 picture then has its
    // centre at (30, 20), sized 30 x 20. An empty size at another origin is kept and simply leaves
    // no centre slice.
    if (capInsets.size.width <= 0 && capInsets.size.height <= 0 && capInsets.origin == Vec2()) {
        m_capInsets = Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
        return;
    }
    float x0 = std::clamp(capInsets.getMinX(), 0.0f, w);
    float y0 = std::clamp(capInsets.getMinY(), 0.0f, h);
    float x1 = std::clamp(capInsets.getMaxX(), x0, w);
    float y1 = std::clamp(capInsets.getMaxY(), y0, h);
    m_capInsets = Rect(x0, y0, x1 - x0, y1 - y0);
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!m_frame || m_frameSize.width <= 0 || m_frameSize.height <= 0)
        return;
    Color3B c = getDisplayedColor();
    Color4B color(c, getDisplayedOpacity());
    // In punch mode the colour is irrelevant, since draws write transparent black, so even an
    // invisible sprite has to cut its shape.
    if (color.a == 0 && !renderer.punchMode())
        return;
    float w = m_frameSize.width, h = m_frameSize.height;
    // Picture columns and rows (from the left, from the top) of the nine parts.
    float px[4] = {0, m_capInsets.getMinX(), m_capInsets.getMaxX(), w};
    float py[4] = {0, m_capInsets.getMinY(), m_capInsets.getMaxY(), h};
    const Size& cs = getContentSize();
    float left = px[1], right = w - px[2], top = py[1], bottom = h - py[2];
    // Side columns of 30 + 30 in a content width of 40 are scaled by 40 / 60 to 20 each; the
    // middle column then has no width and is skipped below.
    float sx = left + right > cs.width && left + right > 0 ? cs.width / (left + right) : 1.0f;
    float sy = top + bottom > cs.height && top + bottom > 0 ? cs.height / (top + bottom) : 1.0f;
    // Drawn columns (from the left) and rows (from the bottom, y up).
    float dx[4] = {0, left * sx, cs.width - right * sx, cs.width};
    float dy[4] = {0, bottom * sy, cs.height - top * sy, cs.height};
    for (int row = 0; row < 3; ++row) {     // from the top of the picture
        for (int col = 0; col < 3; ++col) {
            if (px[col + 1] <= px[col] || py[row + 1] <= py[row])
                continue;
            float x0 = dx[col], x1 = dx[col + 1];
            // Picture row 0 is the top one, so it takes the highest drawn band, dy[2]..dy[3].
            float y1 = dy[3 - row], y0 = dy[2 - row];
            if (x1 <= x0 || y1 <= y0)
                continue;
            Rect source = Renderer::subSource(m_area, m_rotated, px[col] / w, px[col + 1] / w, py[row] / h,
                                              py[row + 1] / h);
            // The order bottom-left, bottom-right, top-left, top-right is what drawTexture()
            // expects. Transforming each corner separately lets the slices follow a rotated node.
            Vec2 corners[4] = {nodeToWorld.apply(Vec2(x0, y0)), nodeToWorld.apply(Vec2(x1, y0)),
                               nodeToWorld.apply(Vec2(x0, y1)), nodeToWorld.apply(Vec2(x1, y1))};
            renderer.drawTexture(m_frame->getTexture(), corners, source, m_rotated, color, m_blend);
        }
    }
}

} // namespace ke
