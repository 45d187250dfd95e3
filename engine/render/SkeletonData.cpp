// Skeletal figure descriptions: JSON parsing with every field checked.
#include "engine/render/SkeletonData.h"

#include "engine/base/Log.h"
#include "engine/io/ResourceBytes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace ke {

namespace {

// Turns JSON figure descriptions into SkeletonData and keeps them in one map shared by the whole
// program. load() reads a file, has parse() check it and registers the result under its name and
// its file's base name, both sharing one object; find() only looks in the map. Callers get plain
// pointers, valid until purgeCache() or until later loads have replaced every entry of that
// figure. Faults in the bone list reject the whole description, while an optional field of the
// wrong type is logged and replaced by its default.
std::map<std::string, std::shared_ptr<SkeletonData>>& registry()
{
    static std::map<std::string, std::shared_ptr<SkeletonData>> figures;
    return figures;
}

// Every field is read with its type checked: nlohmann's value() and get() throw on a wrong type,
// and a double beyond float's range has no float value at all.
std::optional<float> number(const nlohmann::json& j, const char* key)
{
    auto it = j.find(key);
    if (it == j.end())
        return std::nullopt;
    if (!it->is_number()) {
        Log::warning("skeleton: field \"%s\" is not a number; ignored", key);
        return std::nullopt;
    }
    // is_number() covers integers and floating-point values alike, so this conversion cannot
    // throw.
    const double v = it->get<double>();
    // The limit of 1e9 fits a float and also lies below the largest 32-bit int, 2147483647, which
    // the cast of a bone's `z` relies on.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) {
        Log::warning("skeleton: field \"%s\" is out of range; ignored", key);
        return std::nullopt;
    }
    return static_cast<float>(v);
}

// A missing field, a wrong type and an empty text all come back as an empty string, so callers
// treat them alike.
std::string text(const nlohmann::json& j, const char* key)
{
    auto it = j.find(key);
    if (it == j.end())
        return {};
    if (!it->is_string()) {
        Log::warning("skeleton: field \"%s\" is not a text; ignored", key);
        return {};
    }
    return it->get<std::string>();
}

// Only JSON true and false count; a number such as 1 gives the fallback.
bool flag(const nlohmann::json& j, const char* key, bool fallback)
{
    auto it = j.find(key);
    if (it == j.end())
        return fallback;
    if (!it->is_boolean()) {
        Log::warning("skeleton: field \"%s\" is not true or false; ignored", key);
        return fallback;
    }
    return it->get<bool>();
}

} // namespace

std::optional<SkeletonData> SkeletonData::parse(const std::string& json, std::string& error)
{
    // The last argument turns exceptions off: a syntax error yields a discarded value, tested on
    // the next line.
    nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    SkeletonData data;
    data.name = text(root, "name");
    data.size = Size(number(root, "width").value_or(0.0f), number(root, "height").value_or(0.0f));
    auto bones = root.find("bones");
    if (bones == root.end() || !bones->is_array() || bones->empty()) {
        error = "no \"bones\" array";
        return std::nullopt;
    }
    // Maps a bone's name to its place in data.bones. A bone is entered only after its parent has
    // been resolved, so a parent is always an earlier bone and neither cycles nor self-parenting
    // can arise. SkeletonNode depends on this order when it builds its tree.
    std::map<std::string, int> index;
    for (const auto& b : *bones) {
        // contains() has to come before b["name"], because indexing a const JSON object with a
        // missing key is undefined.
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
            error = "a bone without a name";
            return std::nullopt;
        }
        SkeletonBone bone;
        bone.name = b["name"].get<std::string>();
        // Parents and tracks refer to bones by name, so a repeated name would make them ambiguous.
        if (index.count(bone.name)) {
            error = "bone \"" + bone.name + "\" appears twice";
            return std::nullopt;
        }
        std::string parent = text(b, "parent");
        if (!parent.empty()) {
            auto p = index.find(parent);
            if (p == index.end()) {
                error = "bone \"" + bone.name + "\" names parent \"" + parent + "\" before it is defined";
                return std::nullopt;
            }
            bone.parent = p->second;
        }
        bone.position = Vec2(number(b, "x").value_or(0.0f), number(b, "y").value_or(0.0f));
        bone.rotation = number(b, "rotation").value_or(0.0f);
        bone.scaleX = number(b, "scaleX").value_or(1.0f);
        bone.scaleY = number(b, "scaleY").value_or(1.0f);
        // Bounded by number(), so the conversion to int is defined.
        bone.z = static_cast<int>(number(b, "z").value_or(0.0f));
        bone.image = text(b, "image");
        bone.anchor = Vec2(number(b, "anchorX").value_or(0.5f), number(b, "anchorY").value_or(0.5f));
        // Taken before push_back(), so the current size is the index the bone is about to get: 0
        // for the first.
        index[bone.name] = static_cast<int>(data.bones.size());
        data.bones.push_back(bone);
    }
    auto movements = root.find("movements");
    // Movements are optional; a figure without them is valid and can only show its setup pose.
    if (movements != root.end() && movements->is_object()) {
        for (const auto& [name, m] : movements->items()) {
            if (!m.is_object())
                continue;
            SkeletonMovement movement;
            movement.duration = std::max(0.0f, number(m, "duration").value_or(0.0f));
            movement.loop = flag(m, "loop", true);
            auto tracks = m.find("bones");
            if (tracks != m.end() && tracks->is_object()) {
                for (const auto& [boneName, keys] : tracks->items()) {
                    auto bi = index.find(boneName);
                    // Drops this one track and keeps the rest of the movement.
                    if (bi == index.end() || !keys.is_array()) {
                        Log::warning("skeleton: movement \"%s\" animates unknown bone \"%s\"; ignored", name.c_str(),
                                     boneName.c_str());
                        continue;
                    }
                    std::vector<SkeletonKey> list;
                    for (const auto& k : keys) {
                        if (!k.is_object())
                            continue;
                        SkeletonKey key;
                        key.time = std::max(0.0f, number(k, "t").value_or(0.0f));
                        // A channel the key does not give stays empty rather than zero, so that
                        // applyPose() can pass over this key for that channel.
                        key.x = number(k, "x");
                        key.y = number(k, "y");
                        key.rotation = number(k, "rotation");
                        key.scaleX = number(k, "scaleX");
                        key.scaleY = number(k, "scaleY");
                        key.opacity = number(k, "opacity");
                        list.push_back(key);
                    }
                    // Playback needs ascending times. Stability keeps keys of equal time in file
                    // order, which permits a jump: with two keys at 1.0, applyPose() blends
                    // towards the first and continues from the second.
                    std::stable_sort(list.begin(), list.end(),
                                     [](const SkeletonKey& a, const SkeletonKey& b) { return a.time < b.time; });
                    if (!list.empty()) {
                        // Stretches the movement to its last key, so a duration of 1.0 with a key
                        // at 1.5 becomes 1.5 and that key is still reached. The time must be read
                        // before the list is moved away on the next line.
                        movement.duration = std::max(movement.duration, list.back().time);
                        movement.tracks[bi->second] = std::move(list);
                    }
                }
            }
            data.movements[name] = std::move(movement);
        }
    }
    return data;
}

const SkeletonData* SkeletonData::load(const std::string& file)
{
    std::vector<unsigned char> bytes = readResourceBytes(file);
    // An empty file is reported the same way as a missing one.
    if (bytes.empty()) {
        Log::warning("skeleton: figure file \"%s\" not found", file.c_str());
        return nullptr;
    }
    std::string error;
    auto data = parse(std::string(bytes.begin(), bytes.end()), error);
    if (!data) {
        Log::warning("skeleton: \"%s\" is not a figure description: %s", file.c_str(), error.c_str());
        return nullptr;
    }
    auto shared = std::make_shared<SkeletonData>(std::move(*data));
    // Cuts the folder, then everything from the first dot: "figures/hero.v2.json" becomes "hero".
    std::string base = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
    base = base.substr(0, base.find('.'));
    // The name has to be filled in before registering, as it serves as a key.
    if (shared->name.empty())
        shared->name = base;
    // Either assignment replaces a figure already registered under that key, so files with the
    // same base name in different folders displace each other.
    registry()[shared->name] = shared;
    registry()[base] = shared;
    return shared.get();
}

const SkeletonData* SkeletonData::find(const std::string& name)
{
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second.get();
}

// Destroys the registered figures, so no SkeletonNode built from one may be used afterwards.
void SkeletonData::purgeCache() { registry().clear(); }

} // namespace ke
