// A skeletal figure: a tree of bone nodes with pictures, playing named movements of keyframes.
#pragma once

#include "engine/scene/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace ke {

struct SkeletonData;

/**
 * Built from a figure registered with SkeletonData::load. Content size is the figure's size,
 * anchor the centre; bone coordinates are in the figure box (origin bottom-left). A movement
 * interpolates each animated bone linearly between its keyframes; at the end it loops or holds
 * its last pose and reports completion. Movements advance with the scheduler (only on stage).
 */
class SkeletonNode : public Node {
public:
    using CompleteCallback = std::function<void(SkeletonNode* figure, const std::string& movement)>;

    /** nullptr (and a log line) when no figure of that name is registered. */
    static SkeletonNode* create(const std::string& name);

    /** Starts a movement from its beginning. `loop` -1 uses the movement's own setting, 0 plays
     *  once, 1 loops. False (and a log line) for an unknown movement. */
    bool play(const std::string& movement, int loop = -1);
    /** Stops where it is (the pose stays). */
    void stop();
    bool isPlaying() const { return m_playing; }
    const std::string& getCurrentMovement() const { return m_movement; }
    bool hasMovement(const std::string& movement) const;
    /** Called when a movement that does not loop reaches its end. */
    void setCompleteCallback(CompleteCallback callback) { m_onComplete = std::move(callback); }
    /** The node of a bone, or nullptr. */
    Node* getBone(const std::string& name) const;
    const SkeletonData& getData() const { return *m_data; }

    void update(float dt) override;

protected:
    SkeletonNode() = default;

private:
    bool initWithData(const SkeletonData* data);
    void applyPose(float time);

    const SkeletonData* m_data = nullptr;
    std::vector<Node*> m_bones; // owned as children of each other / of this node
    std::string m_movement;
    float m_time = 0.0f;
    bool m_playing = false;
    bool m_loop = false;
    CompleteCallback m_onComplete;
};

} // namespace ke
