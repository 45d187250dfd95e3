// Self-removing toasts (see MyToast.h).
#include "foundation/MyToast.h"

#include "foundation/CommFunc.h"
#include "foundation/TextFit.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/render/LabelBMFont.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/render/Sprite.h"

#include <algorithm>

namespace {

constexpr const char* kBackground = "common/toast_bg.png";

// Displayed size over the natural size for a label dimension; an empty label leaves the picture as it is.
float stretch(float labelSize, float extra) { return labelSize > 0.0f ? (labelSize + extra) / labelSize : 1.0f; }

} // namespace

MyToast* MyToast::createWithText(const std::string& key)
{
    return show(CommFunc::getLocalizable(key), "fonts/font_5.fnt", 0.0f);
}

MyToast* MyToast::createWithTextS(const std::string& text)
{
    return show(unescapeLineBreaks(text), "fonts/font_5_1.fnt", 20.0f);
}

std::string MyToast::unescapeLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    int replaced = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (replaced < 3 && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++replaced;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

MyToast* MyToast::show(const std::string& text, const char* font, float margin)
{
    // A toast raised while a screen slides in belongs to the screen being entered: the transition
    // scene (and anything added to it) goes away when the slide ends.
    ke::Director* director = ke::Director::getInstance();
    ke::Scene* scene = director->getNextScene() ? director->getNextScene() : director->getRunningScene();
    if (auto* transition = dynamic_cast<ke::TransitionScene*>(scene)) scene = transition->getInScene();
    if (scene == nullptr) {
        ke::Log::warning("toast \"%s\": no running scene", text.c_str());
        return nullptr;
    }
    auto* toast = new MyToast();
    toast->autorelease();

    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const ke::Vec2 centre(win.width / 2.0f, win.height / 2.0f);

    // Centred lines: a wrapped toast reads as one block in the middle of the screen.
    ke::LabelBMFont* label = ke::LabelBMFont::create(text, font, 0.0f, ke::TextHAlignment::Center);
    label->setLineBreakWithoutSpace(true);
    const ke::Size unwrapped = label->getContentSize();

    ke::Sprite* background = ke::Sprite::create(kBackground);
    if (background == nullptr) {
        // Without its picture the toast still shows its text for the same time.
        background = ke::Sprite::create();
    }
    // Stretched as designed, but never wider than the window.
    const ke::Size picture = background->getContentSize();
    float scaleX = stretch(unwrapped.width, 3.0f);
    if (picture.width > 0)
        scaleX = std::min(scaleX, (win.width - 2 * kWindowMargin) / picture.width);
    background->setScaleX(scaleX);
    background->setScaleY(stretch(unwrapped.height, 10.0f));
    background->setPosition(centre);
    toast->addChild(background, 0, kBackgroundTag);

    const ke::Size shown(picture.width * background->getScaleX(), picture.height * background->getScaleY());
    label->setWidth(std::max(0.0f, shown.width - margin));
    label->setPosition(centre);
    // A text that lies inside the rim where the design wraps it stays as it is.
    const ke::Size box(shown.width - 2 * kTextInsetX, shown.height - 2 * kTextInsetY);
    const ke::Rect region(centre.x - box.width / 2, centre.y - box.height / 2, box.width, box.height);
    const ke::Rect covered = TextFit::boxInParent(label);
    const bool inside =
        covered.getMinX() >= region.getMinX() - 0.5f && covered.getMaxX() <= region.getMaxX() + 0.5f &&
        covered.getMinY() >= region.getMinY() - 0.5f && covered.getMaxY() <= region.getMaxY() + 0.5f;
    if (!text.empty() && !inside)
        TextFit::place(label, region);
    toast->addChild(label, 1, kLabelTag);

    scene->addChild(toast, kZOrder);

    background->runAction(ke::Sequence::createWith(
        ke::DelayTime::create(2.0f), ke::CallFunc::create([label] { label->runAction(ke::FadeOut::create(0.3f)); }),
        ke::FadeOut::create(0.3f), ke::CallFunc::create([toast] { toast->removeFromParentAndCleanup(true); })));
    return toast;
}
