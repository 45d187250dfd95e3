// Skeletal figures: bone nodes posed from interpolated keyframes.
#include "engine/render/SkeletonNode.h"

#include "engine/base/Log.h"
#include "engine/render/SkeletonData.h"
#include "engine/render/Sprite.h"

#include <cmath>

namespace ke {

// Builds a tree of bone nodes from a figure already loaded into the SkeletonData registry and
// poses it from keyframes. create() finds the figure and initWithData() makes one node per bone;
// play() picks a movement, and update() advances m_time and has applyPose() write every bone's
// transform. m_bones and m_data->bones run in parallel, so index i means the same bone in both and
// in the movement tracks. The node keeps only a pointer to the figure, which must stay registered
// as long as the node is used.
SkeletonNode* SkeletonNode::create(const std::string& name)
{
    const SkeletonData* data = SkeletonData::find(name);
    if (!data) {
        Log::warning("skeleton: no figure \"%s\" loaded", name.c_str());
        return nullptr;
    }
    auto* n = new SkeletonNode();
    n->initWithData(data);
    n->autorelease();
    return n;
}

bool SkeletonNode::initWithData(const SkeletonData* data)
{
    m_data = data;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(data->size);
    for (const SkeletonBone& b : data->bones) {
        Node* bone = Node::create();
        bone->setName(b.name);
        // The picture is a child of a plain node, so a bone without a picture, or whose picture
        // fails to load, still moves its child bones.
        if (!b.image.empty()) {
            if (Sprite* picture = Sprite::create(b.image)) {
                picture->setAnchorPoint(b.anchor);
                bone->addChild(picture);
            }
        }
        // Parents precede children in the data, so the parent's node is already in m_bones.
        Node* parent = b.parent >= 0 ? m_bones[static_cast<std::size_t>(b.parent)] : this;
        parent->addChild(bone, b.z);
        m_bones.push_back(bone);
    }
    // No movement is chosen yet, so this puts the bones in their setup pose.
    applyPose(0.0f);
    scheduleUpdate();
    return true;
}

bool SkeletonNode::hasMovement(const std::string& movement) const { return m_data->movements.count(movement) != 0; }

Node* SkeletonNode::getBone(const std::string& name) const
{
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        if (m_data->bones[i].name == name)
            return m_bones[i];
    return nullptr;
}

// A negative `loop` uses the movement's own setting, 0 plays once and a positive value repeats. An
// unknown movement leaves the current one running.
bool SkeletonNode::play(const std::string& movement, int loop)
{
    auto it = m_data->movements.find(movement);
    if (it == m_data->movements.end()) {
        Log::warning("skeleton: figure \"%s\" has no movement \"%s\"", m_data->name.c_str(), movement.c_str());
        return false;
    }
    m_movement = movement;
    m_time = 0.0f;
    m_playing = true;
    m_loop = loop < 0 ? it->second.loop : loop > 0;
    applyPose(0.0f);
    return true;
}

// Freezes the figure in its present pose; the completion callback is not called.
void SkeletonNode::stop() { m_playing = false; }

void SkeletonNode::update(float dt)
{
    if (!m_playing)
        return;
    // at() finds the entry because play() sets m_playing only after looking the movement up.
    const SkeletonMovement& m = m_data->movements.at(m_movement);
    m_time += dt;
    if (m.duration <= 0.0f || m_time >= m.duration) {
        if (m_loop && m.duration > 0.0f) {
            // Keeps the overshoot so that loops stay in time: with a duration of 2.0, a time of
            // 2.2 continues at 0.2.
            m_time = std::fmod(m_time, m.duration);
        } else {
            // Finishing lands exactly on the end pose. m_playing is cleared before the callback so
            // that a play() made inside it stays in effect.
            m_time = m.duration;
            m_playing = false;
            applyPose(m_time);
            if (m_onComplete) {
                // Copied because a play() inside the callback overwrites m_movement.
                std::string finished = m_movement;
                m_onComplete(this, finished);
            }
            return;
        }
    }
    applyPose(m_time);
}

// Each bone starts from its setup values, so nothing lingers from an earlier movement. Transforms
// or opacity set on a bone from outside last only until the next call.
void SkeletonNode::applyPose(float time)
{
    const SkeletonMovement* m = nullptr;
    if (!m_movement.empty()) {
        auto it = m_data->movements.find(m_movement);
        if (it != m_data->movements.end())
            m = &it->second;
    }
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        const SkeletonBone& setup = m_data->bones[i];
        float x = setup.position.x, y = setup.position.y, rot = setup.rotation;
        float sx = setup.scaleX, sy = setup.scaleY, op = 255.0f;
        if (m) {
            auto track = m->tracks.find(static_cast<int>(i));
            if (track != m->tracks.end()) {
                const auto& keys = track->second;
                // Each channel interpolates between the keys that set it, around `time`.
                auto channel = [&](auto member, float value) {
                    const SkeletonKey* before = nullptr;
                    const SkeletonKey* after = nullptr;
                    for (const SkeletonKey& k : keys) {
                        if (!(k.*member))
                            continue;
                        if (k.time <= time)
                            before = &k;
                        else if (!after)
                            after = &k;
                    }
                    if (before && after) {
                        float span = after->time - before->time;
                        // With x = 10 at 0 and x = 30 at 2, time 0.5 gives f = 0.25 and x = 15.
                        float f = span > 0 ? (time - before->time) / span : 1.0f;
                        return *(before->*member) + (*(after->*member) - *(before->*member)) * f;
                    }
                    // Past the channel's last key its value is held; ahead of the first key, that
                    // key's value applies, with no blend from the setup value.
                    if (before)
                        return *(before->*member);
                    if (after)
                        return *(after->*member);
                    return value;
                };
                x = channel(&SkeletonKey::x, x);
                y = channel(&SkeletonKey::y, y);
                rot = channel(&SkeletonKey::rotation, rot);
                sx = channel(&SkeletonKey::scaleX, sx);
                sy = channel(&SkeletonKey::scaleY, sy);
                op = channel(&SkeletonKey::opacity, op);
            }
        }
        Node* bone = m_bones[i];
        bone->setPosition(Vec2(x, y));
        bone->setRotation(rot);
        bone->setScaleX(sx);
        bone->setScaleY(sy);
        // Clamped before the cast, since a value such as 300 does not fit uint8_t.
        bone->setOpacity(static_cast<uint8_t>(std::lround(std::fmax(0.0f, std::fmin(255.0f, op)))));
    }
}

} // namespace ke
