// The rating prompt (see EvaluateLayer.h).
#include "progression/EvaluateLayer.h"

#include "foundation/AppState.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/TextFit.h"
#include "host/MyShare.h"

#include "engine/actions/Actions.h"
#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/render/LabelBMFont.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/Sprite.h"

#include <algorithm>

namespace {

// Used for the button captions and for the description, so both change with it.
constexpr const char* kButtonFont = "fonts/font_new_1.fnt";
// Room kept between the description and the title or the buttons, and around button captions.
constexpr float kTextGap = 6.0f;
constexpr float kCaptionInset = 14.0f;

} // namespace

// The new layer has no content yet; onEnter builds it. It is autoreleased, so the caller has to
// add it to a parent or retain it to keep it.
EvaluateLayer* EvaluateLayer::create()
{
    auto* layer = new EvaluateLayer();
    layer->autorelease();
    return layer;
}

void EvaluateLayer::onEnter()
{
    // Priority and swallowing are set before touches are enabled, so the layer registers with both
    // already in place.
    setTouchPriority(-128);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    ke::Layer::onEnter();
    // A layer can enter the stage more than once; the flag keeps a second entry from stacking
    // another panel on the first.
    if (!m_built) {
        m_built = true;
        initUI();
    }
}

void EvaluateLayer::onExit()
{
    setTouchEnabled(false);
    ke::Layer::onExit();
}

// Claims the touch wherever it lands; together with swallowing this keeps the scene below from
// reacting while the prompt is up.
bool EvaluateLayer::onTouchBegan(ke::Touch*) { return true; }

// Turns a backslash followed by the letter n into one line break, for the first four pairs; later
// pairs stay as the two characters. The four characters a, backslash, n, b become three: a, line
// break, b. A lone backslash at the end is copied as it is.
std::string EvaluateLayer::unescapeDescription(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    int replaced = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (replaced < 4 && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++replaced;
            // Steps over the letter n, which belongs to the pair just replaced.
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Builds the panel centred in the window. Title, description and menu are children of the panel,
// so their positions are measured from its lower left corner, not from the window's.
void EvaluateLayer::initUI()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    ke::Sprite* bg = ke::Sprite::create("Start/bg_pause.png");
    if (!bg) return;
    bg->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(bg, 0, kBackgroundTag);
    const ke::Size box = bg->getContentSize();

    // Texts keep off the panel's rim; the title shrinks to the panel's width.
    const float inner = box.width - 2 * TextFit::kPanelTextInset;
    auto* title = ke::LabelBMFont::create(CommFunc::getLocalizable("evaluate_title"), "fonts/font_zs_9.fnt");
    TextFit::fitWidth(title, inner);
    // Anchored at its top edge, so a shrunk title stays 30 below the panel's top and its lower
    // edge moves up; roomTop below counts on this.
    title->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
    title->setPosition(ke::Vec2(box.width / 2, box.height - 30));
    bg->addChild(title, 0, kTitleTag);

    ke::MenuItemImage* later =
        ke::MenuItemImage::create("common/btn_later1.png", "common/btn_later2.png", this, &EvaluateLayer::doMenu);
    ke::MenuItemImage* now =
        ke::MenuItemImage::create("common/btn_now1.png", "common/btn_now2.png", this, &EvaluateLayer::doMenu);
    if (!later || !now) return;
    later->setTag(kLaterTag);
    // Later is anchored at its right edge and now at its left, 20 to either side of the middle,
    // which leaves a gap of 40 whatever the widths of the pictures.
    later->setAnchorPoint(ke::Vec2(1.0f, 0.0f));
    later->setPosition(ke::Vec2(box.width / 2 - 20, 50));
    now->setTag(kRateNowTag);
    now->setAnchorPoint(ke::Vec2(0.0f, 0.0f));
    now->setPosition(ke::Vec2(box.width / 2 + 20, 50));
    for (auto [item, key] : {std::pair{later, "evaluate_later"}, std::pair{now, "evaluate_instant"}}) {
        auto* caption = ke::LabelBMFont::create(CommFunc::getLocalizable(key), kButtonFont);
        caption->setScale(0.6f);
        TextFit::fitWidth(caption, item->getContentSize().width - 2 * kCaptionInset);
        caption->setPosition(ke::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
        item->addChild(caption, 1, kCaptionTag);
    }

    // The description lies between the title and the buttons: at its place when it fits there,
    // else wrapped, shrunk and moved as little as the room needs.
    const bool chinese = ke::Device::getLanguage() == ke::LanguageType::Chinese;
    // The wrap width is in unscaled units, hence the division by the label's scale of 0.55. For a
    // panel 550 wide and the factor 0.95 it is 950, which shows as 522.5.
    auto* description = ke::LabelBMFont::create(unescapeDescription(CommFunc::getLocalizable("evaluate_des")), kButtonFont,
                                                box.width * (chinese ? 0.9f : 0.95f) / 0.55f, ke::TextHAlignment::Left);
    // Lets a text without spaces, such as Chinese, wrap as well.
    description->setLineBreakWithoutSpace(true);
    description->setScale(0.55f);
    description->setPosition(
        ke::Vec2(box.width / 2 + win.width / 400, (box.height - 65 * win.height / 480) / 2 + 25 * win.height / 480));
    // The buttons stand on y 50 with their lower edges, so the taller one decides where the free
    // room starts.
    const float roomBottom = 50 + std::max(later->getContentSize().height, now->getContentSize().height) + kTextGap;
    const float roomTop = title->getPositionY() - title->getContentSize().height * title->getScaleY() - kTextGap;
    TextFit::place(description, ke::Rect(TextFit::kPanelTextInset, roomBottom,
                                         std::min(inner, box.width * (chinese ? 0.9f : 0.95f)), roomTop - roomBottom));
    bg->addChild(description, 0, kDescriptionTag);

    // At the panel's origin, so the button positions set above hold as panel coordinates.
    ke::Menu* menu = ke::Menu::createWith(later, now);
    menu->setPosition(ke::Vec2(0, 0));
    // The same priority as the layer, which claims the touches it is offered; the buttons must not
    // rank behind it.
    menu->setHandlerPriority(-128);
    bg->addChild(menu, 10, kMenuTag);
}

void EvaluateLayer::doMenu(ke::Ref* sender)
{
    auto* button = dynamic_cast<ke::Node*>(sender);
    // The running flash doubles as the lock against repeated taps: for its 0.2 seconds another tap
    // on the same button is ignored.
    if (!button || button->getNumberOfRunningActions() > 0) return;
    AppState& st = AppState::shared();
    const bool later = button->getTag() == kLaterTag;
    auto* flash = ke::Sequence::createWith(ke::TintTo::create(0.1f, 150, 150, 150), ke::TintTo::create(0.1f, 255, 255, 255));
    // Rate now stores that the player has rated before the host opens the page. The evaluatedToday
    // flag is set on the later path alone.
    if (!later) {
        button->runAction(flash);
        SecureUserDefaults::sharedUserDefault()->setSecureBoolForKey(KeyScheme::kUserHasEvalute, true);
        st.showEvaluate = false;
        MyShare::doOpenMark();
        return;
    }

    // The dim layer is a sibling under the same parent, so it is told to go separately; it may be
    // absent.
    if (ke::Node* parent = getParent()) {
        if (auto* dim = dynamic_cast<BlackBackLayer*>(parent->getChildByTag(90000))) dim->disappear();
    }
    st.evaluatedToday = true;
    CommFunc::isTheSameDay(KeyScheme::kYearMonthDay, true);
    st.showEvaluate = false;
    // The callback uses this layer after menuCallback has taken it from its parent, so a reference
    // is held until the release at its end.
    retain();
    button->runAction(ke::Sequence::createWith(flash, ke::CallFunc::create([this, button] {
        menuCallback(button);
        release();
    })));
}

void EvaluateLayer::menuCallback(ke::Ref* sender)
{
    if (auto* button = dynamic_cast<ke::Node*>(sender)) button->stopAllActions();
    removeFromParentAndCleanup(true);
}
