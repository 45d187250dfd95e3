// Sprite frames hold their texture.
#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"

namespace ke {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize)
{
    if (!texture)
        return nullptr;
    auto* f = new SpriteFrame();
    f->m_texture = texture;
    // The frame keeps its texture alive until the destructor releases it.
    // SpriteFrameCache::removeUnusedSheets relies on this one reference per frame when it counts a
    // texture's owners.
    texture->retain();
    f->m_rect = rect;
    f->m_rotated = rotated;
    f->m_offset = offset;
    f->m_originalSize = originalSize;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture)
{
    if (!texture)
        return nullptr;
    Size s = texture->getContentSize();
    SpriteFrame* frame = create(texture, Rect(0, 0, s.width, s.height), false, Vec2(), s);
    // With a name already set, a later SpriteFrameCache::addSpriteFrame under another name leaves
    // getName unchanged, unless the texture's name is empty.
    if (frame)
        frame->setName(texture->getName());
    return frame;
}

SpriteFrame::~SpriteFrame()
{
    if (m_texture)
        m_texture->release();
}

} // namespace ke
