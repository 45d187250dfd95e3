// A fruit of the fruit mode: its kind picks the pictures (whole fruit, eight halves, the burst), and
// it can be cut until it has landed.
#pragma once

#include "engine/render/Sprite.h"

#include <string>

namespace ke {
class Animation;
}

class FruiteSprite final : public ke::Sprite {
public:
    static constexpr int kKinds = 4;

    /** Kind 0 watermelon, 1 blueberry, 2 orange, 3 apple, showing its whole fruit (frame 0). */
    static FruiteSprite* create(int kind);

    /** "xigua%d.png", "lanmei%d.png", "chengzi%d.png", "apple%d.png" for kinds 0..3. */
    static const char* frameFormatOf(int kind);
    /** The burst animation's name: "xiguabao", "lanmeibao", "chengzibao", "applebao". */
    static const char* burstNameOf(int kind);

    int getKind() const { return m_kind; }
    const std::string& getFrameFormat() const { return m_frameFormat; }
    /** The frame name of picture `number` of this fruit (0 whole, 1..8 halves). */
    std::string frameName(int number) const;
    /** The burst animation (three frames of 0.2 s), made once per kind. */
    ke::Animation* burstAnimation() const;
    bool isCuttable() const { return m_cuttable; }
    void setCuttable(bool cuttable) { m_cuttable = cuttable; }

private:
    FruiteSprite() = default;

    int m_kind = 0;
    std::string m_frameFormat;
    bool m_cuttable = true;
};
