// Draw node: shapes as triangles in node space.
#include "engine/render/DrawNode.h"

#include "engine/render/Renderer.h"

#include <cmath>

namespace ke {

// Turns shape calls into a flat list of coloured triangles that draw() replays. drawDot,
// drawSegment and drawPolygon all end in addTriangle, which appends three vertices in node space,
// so later shapes follow earlier ones. The list stays until clear(), and draw() works on a
// transformed copy, so moving or fading the node needs no rebuilding.
DrawNode* DrawNode::create()
{
    auto* n = new DrawNode();
    n->autorelease();
    return n;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color)
{
    Color4B cb = color.toColor4B();
    m_triangles.push_back(Vertex{a, cb, Vec2()});
    m_triangles.push_back(Vertex{b, cb, Vec2()});
    m_triangles.push_back(Vertex{c, cb, Vec2()});
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color)
{
    const int segments = 64;
    // Starts at angle 0. Each step adds the wedge between the last rim point and the next, and i =
    // 64 comes back to the start to close the circle.
    Vec2 prev = centre + Vec2(radius, 0);
    for (int i = 1; i <= segments; ++i) {
        float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / segments;
        Vec2 p = centre + Vec2(radius * std::cos(a), radius * std::sin(a));
        addTriangle(centre, prev, p, color);
        prev = p;
    }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    Vec2 d = (to - from).normalized();
    // The direction turned a quarter and scaled: along (1, 0) with radius 3, n is (0, 3), so the
    // quad reaches 3 units to either side.
    Vec2 n(-d.y * radius, d.x * radius);
    addTriangle(from + n, to + n, to - n, color);
    addTriangle(from + n, to - n, from - n, color);
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border)
{
    if (!vertices || count < 3)
        return;
    // The fill is added even when transparent: with blend (one, zero) it erases.
    for (int i = 1; i + 1 < count; ++i)
            addTriangle(vertices[0], vertices[i], vertices[i + 1], fill);
    if (borderWidth > 0.0f)
        for (int i = 0; i < count; ++i)
            drawSegment(vertices[i], vertices[(i + 1) % count], borderWidth, border);
}

void DrawNode::clear() { m_triangles.clear(); }

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (m_triangles.empty())
        return;
    unsigned opacity = getDisplayedOpacity();
    m_scratch.resize(m_triangles.size());
    for (std::size_t i = 0; i < m_triangles.size(); ++i) {
        m_scratch[i] = m_triangles[i];
        m_scratch[i].pos = nodeToWorld.apply(m_triangles[i].pos);
        // Alpha 200 at opacity 128 gives 200 * 128 / 255 = 100; red, green and blue stay as
        // stored.
        m_scratch[i].color.a = static_cast<uint8_t>(m_triangles[i].color.a * opacity / 255);
    }
    renderer.drawTriangles(nullptr, m_scratch, m_blend);
}

} // namespace ke
