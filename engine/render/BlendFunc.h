// Blend functions as source and destination factors, the way the game names them.
#pragma once

namespace ke {

/** Blend factors (result = source x src + destination x dst). */
enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    DstColor,
    OneMinusDstColor,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    bool operator==(const BlendFunc&) const = default;

    /** Ordinary alpha blending of straight-alpha pictures: the default of every node. */
    static constexpr BlendFunc alpha() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
    /** Replace the destination with the source (one, zero). */
    static constexpr BlendFunc disable() { return {BlendFactor::One, BlendFactor::Zero}; }
    /** Add the source (source alpha, one). */
    static constexpr BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
};

} // namespace ke
