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
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/base/Ref.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kBackground = "common/toast_bg.png";

// Displayed size over the natural size for a label dimension; an empty label leaves the picture as it is.
float stretch(float labelSize, float extra) { return labelSize > 0.0f ? (labelSize + extra) / labelSize : 1.0f; }

// The toast's stretched background. The software renderer blends a stretched picture several times
// slower than one drawn 1:1, and a batch of failed requests raises a toast for each (the race asks
// for a countdown per mode at once, eight toasts on the same spot): there the picture is stretched
// once, sampled as the renderer samples it, and drawn 1:1 on the pixels the stretched draw covers.
// A window's renderer stretches it itself, smoothly, as before.
class ToastBackground final : public ke::Sprite {
public:
    static ToastBackground* create(const std::string& file)
    {
        auto* s = new ToastBackground();
        if (!s->initWithFile(file)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }

    void draw(ke::Renderer& renderer, const ke::AffineTransform& nodeToWorld) override
    {
        ke::Vec2 c[4];
        pictureCorners(nodeToWorld, c);
        ke::Texture2D* stretched = stretchedFor(renderer, c);
        if (stretched == nullptr) {
            ke::Sprite::draw(renderer, nodeToWorld);
            return;
        }
        ke::Color4B color(getDisplayedColor(), getDisplayedOpacity());
        if (color.a == 0 && !renderer.punchMode())
            return;
        if (color.a < 255 && !renderer.punchMode()) {
            // Fading: the renderer's blend with an alpha of its own takes its slow path; the copy
            // with the alpha already in it blends 1:1 as fast as the unfaded one.
            stretched = faded(stretched, color.a);
            color.a = 255;
        }
        const ke::Rect whole(0, 0, static_cast<float>(stretched->getPixelsWide()),
                             static_cast<float>(stretched->getPixelsHigh()));
        renderer.drawTexture(stretched, c, whole, false, color, getBlendFunc());
    }

private:
    ToastBackground() = default;

    // The picture stretched to the whole pixels the renderer would cover with it, or nullptr where
    // the renderer draws it itself: a window, a scaled target, a turned, mirrored or partial picture.
    ke::Texture2D* stretchedFor(const ke::Renderer& renderer, const ke::Vec2 c[4])
    {
        ke::Texture2D* picture = getTexture();
        if (picture == nullptr || !renderer.isHeadless() || isTextureRectRotated() || !(getBlendFunc() == ke::BlendFunc::alpha()))
            return nullptr;
        if (static_cast<float>(renderer.outputWidth()) != std::ceil(renderer.visibleSize().width) ||
            static_cast<float>(renderer.outputHeight()) != std::ceil(renderer.visibleSize().height))
            return nullptr;
        const ke::Rect& rect = getTextureRect();
        if (rect.origin.x != 0 || rect.origin.y != 0 || rect.size.width != picture->getPixelsWide() ||
            rect.size.height != picture->getPixelsHigh())
            return nullptr;
        // Axis-aligned and the right way round (bottom-left, bottom-right, top-left, top-right).
        if (c[0].y != c[1].y || c[2].y != c[3].y || c[0].x != c[2].x || c[1].x != c[3].x || c[1].x <= c[0].x ||
            c[2].y <= c[0].y)
            return nullptr;
        // The renderer cuts the width and height of a copy to whole pixels.
        const int w = static_cast<int>(std::trunc(c[1].x - c[0].x));
        const int h = static_cast<int>(std::trunc(c[2].y - c[0].y));
        if (w <= 0 || h <= 0)
            return nullptr;
        if (w == picture->getPixelsWide() && h == picture->getPixelsHigh())
            return nullptr; // drawn 1:1 anyway
        // One stretched copy for all the toasts on screen: they come in batches of the same text.
        static ke::Texture2D* shared = nullptr;
        static ke::Texture2D* sharedFrom = nullptr; // held, so no other picture takes its address
        if (shared == nullptr || sharedFrom != picture || shared->getPixelsWide() != w || shared->getPixelsHigh() != h) {
            ke::Texture2D* made = stretch(picture, w, h);
            if (made == nullptr)
                return nullptr;
            ke::assignRetained(shared, made);
            ke::assignRetained(sharedFrom, picture);
        }
        return shared;
    }

    // The stretched copy with its alpha scaled by `alpha` / 255, as the renderer scales it; one for
    // all the toasts of a batch, which fade together.
    static ke::Texture2D* faded(ke::Texture2D* stretched, std::uint8_t alpha)
    {
        static ke::Texture2D* shared = nullptr;
        static ke::Texture2D* sharedFrom = nullptr;
        static std::uint8_t sharedAlpha = 0;
        if (shared == nullptr || sharedFrom != stretched || sharedAlpha != alpha) {
            ke::Image image = stretched->toImage();
            for (std::size_t i = 3; i < image.data().size(); i += 4)
                image.data()[i] = static_cast<std::uint8_t>(image.data()[i] * alpha / 255);
            ke::Texture2D* made = ke::Texture2D::createWithImage(image);
            if (made == nullptr)
                return stretched;
            ke::assignRetained(shared, made);
            ke::assignRetained(sharedFrom, stretched);
            sharedAlpha = alpha;
        }
        return shared;
    }

    // Nearest-pixel stretch, stepping through the source as the software renderer's stretched
    // blits do (16.16 fixed point, starting half a step in).
    static ke::Texture2D* stretch(ke::Texture2D* picture, int w, int h)
    {
        const ke::Image source = picture->toImage();
        if (source.empty())
            return nullptr;
        ke::Image out(w, h);
        const std::uint64_t incX = (static_cast<std::uint64_t>(source.width()) << 16) / static_cast<unsigned>(w);
        const std::uint64_t incY = (static_cast<std::uint64_t>(source.height()) << 16) / static_cast<unsigned>(h);
        std::uint64_t posY = incY / 2;
        for (int y = 0; y < h; ++y, posY += incY) {
            const int sy = std::min(source.height() - 1, static_cast<int>(posY >> 16));
            std::uint64_t posX = incX / 2;
            for (int x = 0; x < w; ++x, posX += incX) {
                const int sx = std::min(source.width() - 1, static_cast<int>(posX >> 16));
                const std::uint8_t* p = &source.data()[(static_cast<std::size_t>(sy) * source.width() + sx) * 4];
                out.setPixel(x, y, p[0], p[1], p[2], p[3]);
            }
        }
        return ke::Texture2D::createWithImage(out);
    }

};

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

    ke::Sprite* background = ToastBackground::create(kBackground);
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
