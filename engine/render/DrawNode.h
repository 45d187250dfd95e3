// A node that draws shapes: dots, segments, filled and outlined polygons.
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/base/Color4F.h"
#include "engine/scene/Node.h"
#include "engine/render/Vertex.h"

#include <vector>

namespace ke {

/** Shapes accumulate until clear(); they are drawn in node space, tinted by the node's displayed
 *  opacity. Polygons are filled as fans, so they should be convex (circles, quads). */
class DrawNode : public Node {
public:
    static DrawNode* create();

    /** A filled circle (a 64-sided polygon). */
    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    /** A segment with round-free ends, `radius` half its width. */
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    /** A polygon filled with `fill` and outlined `borderWidth` wide (0: no outline). */
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fill, float borderWidth, const Color4F& border)
    {
        drawPolygon(vertices.data(), static_cast<int>(vertices.size()), fill, borderWidth, border);
    }
    void clear();
    bool empty() const { return m_triangles.empty(); }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    DrawNode() = default;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    std::vector<Vertex> m_triangles; // node space, three vertices per triangle
    std::vector<Vertex> m_scratch;
    BlendFunc m_blend = BlendFunc::alpha();
};

} // namespace ke
