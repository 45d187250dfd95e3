// A fading ribbon that follows the node's position (a finger trail).
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"
#include "engine/render/Vertex.h"

#include <string>
#include <vector>

namespace ke {

class Texture2D;

/**
 * Moving the node adds a point to the ribbon whenever the head has travelled at least
 * `minSegment` from the last point; every point fades out over `fade` seconds and is dropped then.
 * Points are kept in the parent's space, so the ribbon stays where it was drawn. The texture runs
 * across the ribbon's width and along its length; the colour and the node's opacity tint it.
 */
class MotionStreak : public Node {
public:
    static MotionStreak* create(float fade, float minSegment, float stroke, const Color3B& color,
                                const std::string& textureFile);
    static MotionStreak* create(float fade, float minSegment, float stroke, const Color3B& color, Texture2D* texture);
    ~MotionStreak() override;

    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    /** Forgets every point. */
    void reset();
    std::size_t getPointCount() const { return m_points.size(); }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }

    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    MotionStreak() = default;

private:
    struct Point {
        Vec2 pos;
        float age;
    };
    bool initWith(float fade, float minSegment, float stroke, const Color3B& color, Texture2D* texture);
    void addPointIfMoved();

    float m_fade = 1.0f;
    float m_minSegment = 1.0f;
    float m_stroke = 1.0f;
    Texture2D* m_texture = nullptr;
    std::vector<Point> m_points; // oldest first
    std::vector<Vertex> m_vertices;
    BlendFunc m_blend = BlendFunc::alpha();
};

} // namespace ke
