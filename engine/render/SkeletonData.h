// A skeletal figure as loaded from its JSON description (format in docs/formats.md).
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ke {

struct SkeletonBone {
    std::string name;
    int parent = -1; // index into the bones, -1 for the figure itself
    Vec2 position;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int z = 0;
    std::string image; // picture or frame name, may be empty
    Vec2 anchor{0.5f, 0.5f};
};

/** One keyframe of one bone; a value not given keeps the bone's setup value. */
struct SkeletonKey {
    float time = 0.0f;
    std::optional<float> x, y, rotation, scaleX, scaleY, opacity;
};

struct SkeletonMovement {
    float duration = 0.0f;
    bool loop = true;
    std::map<int, std::vector<SkeletonKey>> tracks; // bone index -> keys by time
};

struct SkeletonData {
    std::string name;
    Size size;
    std::vector<SkeletonBone> bones; // parents before children
    std::map<std::string, SkeletonMovement> movements;

    /** Parses a description; std::nullopt (with the reason in `error`) when it is not one. */
    static std::optional<SkeletonData> parse(const std::string& json, std::string& error);
    /** Loads a file through the file loader and registers the figure under its "name" (and its
     *  file name without folder and extension); returns the data or nullptr with a log line. */
    static const SkeletonData* load(const std::string& file);
    /** A registered figure, or nullptr. */
    static const SkeletonData* find(const std::string& name);
    static void purgeCache();
};

} // namespace ke
