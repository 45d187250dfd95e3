// The rate-the-game prompt shown over the result screen after certain won levels: rate now (the
// store page through the host) or later (closed until the next trigger level).
#pragma once

#include "engine/scene/Layer.h"

namespace ke {
class Ref;
class Sprite;
class Touch;
} // namespace ke

/**
 * An empty layer until it enters the stage; then it swallows every touch (priority -128) and
 * builds its content.
 */
class EvaluateLayer : public ke::Layer {
public:
    static constexpr int kBackgroundTag = 1;
    static constexpr int kMenuTag = 2;
    static constexpr int kTitleTag = 3;
    static constexpr int kDescriptionTag = 4;
    static constexpr int kRateNowTag = 100;
    static constexpr int kLaterTag = 101;
    static constexpr int kCaptionTag = 10;

    static EvaluateLayer* create();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ke::Touch* touch) override;

    void initUI();
    /** Both buttons: a flash, then rate now or later. */
    void doMenu(ke::Ref* sender);
    /** Stops the sender's actions and removes the dialog. */
    void menuCallback(ke::Ref* sender);

    /** The description text with its first four escaped line breaks turned into line breaks. */
    static std::string unescapeDescription(const std::string& text);

protected:
    EvaluateLayer() = default;

private:
    bool m_built = false;
};
