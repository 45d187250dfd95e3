// Motion streaks: a triangle strip through the recorded points, fading with age.
#include "engine/render/MotionStreak.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Vertex.h"

#include <algorithm>

namespace ke {

// Records where the node has been and draws that path as a fading ribbon. setPosition() appends
// points at the back, update() ages them and drops expired ones from the front, and visit() builds
// the triangles from what is left. Points start at age 0 and age together, so the list stays
// sorted oldest first, which the removal in update() relies on.
MotionStreak* MotionStreak::create(float fade, float minSegment, float stroke, const Color3B& color,
                                   const std::string& textureFile)
{
    Texture2D* texture = textureFile.empty() ? nullptr : TextureCache::getInstance()->addImage(textureFile);
    return create(fade, minSegment, stroke, color, texture);
}

MotionStreak* MotionStreak::create(float fade, float minSegment, float stroke, const Color3B& color,
                                   Texture2D* texture)
{
    auto* s = new MotionStreak();
    s->initWith(fade, minSegment, stroke, color, texture);
    s->autorelease();
    return s;
}

bool MotionStreak::initWith(float fade, float minSegment, float stroke, const Color3B& color, Texture2D* texture)
{
    // A fade of zero or less becomes a tiny positive one, because visit() divides by it.
    m_fade = fade > 0 ? fade : 0.01f;
    m_minSegment = std::max(0.0f, minSegment);
    m_stroke = stroke;
    setColor(color);
    assignRetained(m_texture, texture);
    setAnchorPoint(Vec2());
    scheduleUpdate();
    return true;
}

MotionStreak::~MotionStreak()
{
    if (m_texture)
        m_texture->release();
}

void MotionStreak::setPosition(const Vec2& position)
{
    // The base class must store the position first, since addPointIfMoved() reads it back through
    // getPosition().
    Node::setPosition(position);
    addPointIfMoved();
}

void MotionStreak::addPointIfMoved()
{
    const Vec2& head = getPosition();
    // Distance counts from the last recorded point, not the last position, so small steps add up:
    // with a minimum of 5 and steps of 2, the third step adds a point at 6. A minimum of 0 records
    // every call, even without movement.
    if (m_points.empty() || m_points.back().pos.distance(head) >= m_minSegment)
        m_points.push_back(Point{head, 0.0f});
}

void MotionStreak::reset() { m_points.clear(); }

void MotionStreak::update(float dt)
{
    for (Point& p : m_points)
        p.age += dt;
    // If no point is young enough the search returns end() and the whole ribbon is erased; the
    // next setPosition() then starts a new one.
    auto firstAlive = std::find_if(m_points.begin(), m_points.end(), [&](const Point& p) { return p.age < m_fade; });
    m_points.erase(m_points.begin(), firstAlive);
}

void MotionStreak::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (!isVisible())
        return;
    // One point has no direction, and n - 1 below would be zero.
    if (m_points.size() >= 2) {
        Color3B c = getDisplayedColor();
        unsigned opacity = getDisplayedOpacity();
        float half = m_stroke / 2.0f;
        std::size_t n = m_points.size();
        std::vector<Vertex> strip(n * 2);
        for (std::size_t i = 0; i < n; ++i) {
            // Normal from the neighbouring points (the ends use their one neighbour).
            Vec2 a = m_points[i == 0 ? 0 : i - 1].pos;
            Vec2 b = m_points[i + 1 < n ? i + 1 : i].pos;
            Vec2 d = (b - a).normalized();
            // The direction turned by a quarter and scaled to half the stroke: for direction (1,
            // 0) and stroke 10 it is (0, 5), so the two edges lie 10 apart.
            Vec2 normal(-d.y * half, d.x * half);
            float life = 1.0f - std::clamp(m_points[i].age / m_fade, 0.0f, 1.0f);
            // A point at a quarter of its fade time under opacity 200 gets 0.75 * 200 = 150.
            Color4B color(c, static_cast<uint8_t>(life * static_cast<float>(opacity)));
            // v runs from 1 at the oldest point to 0 at the newest; three points get 1, 0.5 and 0.
            float v = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);
            // Points are in the parent's space, so the parent's transform is applied and not the
            // node's own, which would move the whole trail along with the node.
            strip[i * 2] = Vertex{parentToWorld.apply(m_points[i].pos + normal), color, Vec2(0.0f, v)};
            strip[i * 2 + 1] = Vertex{parentToWorld.apply(m_points[i].pos - normal), color, Vec2(1.0f, v)};
        }
        m_vertices.clear();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const Vertex& a = strip[i * 2];
            const Vertex& b = strip[i * 2 + 1];
            const Vertex& c2 = strip[i * 2 + 2];
            const Vertex& d = strip[i * 2 + 3];
            // Each segment becomes two triangles that share the edge from b to c2, so n points
            // give 6 * (n - 1) vertices.
            m_vertices.insert(m_vertices.end(), {a, b, c2, b, d, c2});
        }
        renderer.drawTriangles(m_texture, m_vertices, m_blend);
    }
    // The base visit comes after the ribbon, so what it draws lies on top.
    Node::visit(renderer, parentToWorld);
}

} // namespace ke
