// The cloud dialog of the save-slot screen (see CloudSlotLayer.h).
#include "slots/CloudSlotLayer.h"

#include "slots/SaveDataScene.h"

#include "foundation/CloudSlot.h"
#include "foundation/CommFunc.h"
#include "foundation/LocalizedFormat.h"
#include "foundation/SoundManager.h"
#include "foundation/TextFit.h"

#include "engine/base/Log.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <cstring>

namespace {

// Runs the dialog that moves one save slot to and from the server. The dialog is one layer whose
// page is thrown away and rebuilt at each step, so the state that outlives a page sits in members:
// the slot, the typed characters, the fetched text and the request serial. Button taps pass
// through doClick for sound and animation, then clickCallBack picks the action by tag. A save goes
// from request to code page; a load goes from keypad to request, then to a comparison, and only
// the confirm button writes the slot.
constexpr const char* kPanel = "Start/bg_pause.png";
// The keypad: 30 characters, erase and send in 8 columns of 4 rows, on the lower part of the panel.
constexpr int kKeyColumns = 8;
// Distance between key centres, both across and down; showEntry computes each key's place from it.
constexpr float kKeyStep = 44.0f;
// The resting scale of every key. The send key's pop animation gets the same value in doClick, so
// the two must change together.
constexpr float kKeyScale = 0.85f;
constexpr float kKeysTop = 20.0f;

std::string text(const std::string& key) { return CommFunc::getLocalizable(key); }

// When the fill yields nothing, the unfilled text is returned, so a bad translation still shows
// words.
std::string filled(const std::string& key, const std::string& argument)
{
    const std::string format = text(key);
    return LocalizedFormat::fill(format, {argument}).value_or(format);
}

// The slot's name and its progress as its row shows them: "Save slot 2  Lv 23 (4200)".
std::string slotLine(int slot, const CloudSlot::Progress& progress)
{
    // For slot 2 the name is looked up under "start_cundang2".
    return text("start_cundang" + std::to_string(slot)) + "  " + CloudSlot::describe(progress);
}

// The value of one header of a reply ("" when it has none).
std::string headerValue(const std::vector<char>& raw, const std::string& name)
{
    // The reply's headers come as one block of raw characters, so they are copied to a string and
    // walked line by line.
    const std::string headers(raw.begin(), raw.end());
    std::size_t at = 0;
    while (at < headers.size()) {
        std::size_t end = headers.find('\n', at);
        // The last line may have no line break; it then runs to the end of the block.
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = line.find(':');
        // The length test comes first, so the loop below can index both strings by the same i.
        // "Retry-After" has 11 characters, so only lines with their colon at place 11 are
        // compared.
        if (colon == std::string::npos || colon != name.size()) continue;
        // HTTP header names ignore case, so "retry-after" matches as well.
        bool same = true;
        for (std::size_t i = 0; i < colon && same; ++i)
            same = std::tolower(static_cast<unsigned char>(line[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (!same) continue;
        // Trims blanks and the carriage return: "Retry-After: 30\r" gives "30". For a value of
        // blanks only, the first erase empties it, and the second gets npos + 1, which wraps to 0
        // and does no harm.
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r") + 1);
        return value;
    }
    return {};
}

// The words of a failed request.
const char* messageFor(CloudSlot::Outcome outcome)
{
    // There is no default label, so a compiler that checks enum switches can point here when an
    // outcome is added. The last three share the general words after the switch; both callers ask
    // only when the outcome is not Done.
    switch (outcome) {
    case CloudSlot::Outcome::NoSuchCode:
    case CloudSlot::Outcome::NotACode:
        return "cloud_no_code";
    case CloudSlot::Outcome::TooManyTries:
        return "cloud_too_many";
    case CloudSlot::Outcome::Unreachable:
        return "cloud_unreachable";
    case CloudSlot::Outcome::Refused:
    case CloudSlot::Outcome::ServerTrouble:
    case CloudSlot::Outcome::Done:
        break;
    }
    return "cloud_failed";
}

} // namespace

// Returns null when init fails; otherwise the layer is autoreleased, so the caller keeps it by
// adding it to a parent.
CloudSlotLayer* CloudSlotLayer::create(int slot)
{
    auto* layer = new CloudSlotLayer();
    if (!layer->init(slot)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CloudSlotLayer::init(int slot)
{
    // Set before showChoice, which reads it for the slot's line.
    m_slot = slot;
    addChild(CommFunc::createBackgroundTarget());
    showChoice();
    return true;
}

// ---- pages ----------------------------------------------------------------------------------

ke::Node* CloudSlotLayer::newPage(Page page, const std::string& titleKey)
{
    m_page = page;
    // The old page goes as a whole, with its panel, texts and buttons, so the fixed tags find only
    // nodes of the page now shown.
    if (getChildByTag(kPageTag)) removeChildByTag(kPageTag, true);
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    // The page around the window's centre, made smaller where the window is smaller than the panel.
    ke::Node* root = ke::Node::create();
    // The panel is centred on this point and the menu's origin lies on it. Button positions are
    // therefore measured from the panel's centre, while texts, as children of the panel, are
    // measured from its lower left corner.
    root->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(root, 1, kPageTag);

    ke::Sprite* panel = ke::Sprite::create(kPanel);
    // Without the picture an empty panel of fixed size stands in, since all later positions are
    // derived from its size.
    if (!panel) {
        panel = ke::Sprite::create();
        panel->setContentSize(ke::Size(460, 310));
    }
    root->addChild(panel, 0, kPanelTag);
    const ke::Size size = panel->getContentSize();
    root->setScale(std::min({1.0f, (win.width - 16) / size.width, (win.height - 16) / (size.height + 40)}));

    auto* title = ke::LabelBMFont::create(text(titleKey), "fonts/font_31.fnt");
    title->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
    title->setPosition(ke::Vec2(size.width / 2, size.height - 31.5f));
    panel->addChild(title, 1, kTitleTag);
    TextFit::fitWidth(title, size.width - 2 * TextFit::kPanelTextInset);

    ke::Menu* menu = ke::Menu::create();
    menu->setPosition(ke::Vec2(0, 0));
    root->addChild(menu, 1, kMenuTag);
    if (ke::MenuItemImage* close = ke::MenuItemImage::create("game/btn_relive_close.png", "game/btn_relive_close1.png",
                                                             this, &CloudSlotLayer::doClick)) {
        // Half the width and half the height from the centre is the panel's upper right corner.
        close->setPosition(ke::Vec2(size.width / 2, size.height / 2));
        menu->addChild(close, 0, kCloseTag);
    }
    return panel;
}

// Needs a page made by newPage, because it looks up the panel by tag. y counts from the panel's
// centre, upwards; half the panel's height is added to turn it into the panel's own coordinates.
void CloudSlotLayer::addText(const std::string& words, float y, int tag, const char* font)
{
    auto* panel = getChildByTag(kPageTag)->getChildByTag(kPanelTag);
    const ke::Size size = panel->getContentSize();
    const float inset = TextFit::kPanelTextInset;
    auto* label = ke::LabelBMFont::create(words, font, size.width - 2 * inset, ke::TextHAlignment::Center);
    label->setPosition(ke::Vec2(size.width / 2, size.height / 2 + y));
    panel->addChild(label, 1, tag);
    // A box of two lines' height around its place, inside the panel's rim.
    TextFit::place(label, ke::Rect(inset, size.height / 2 + y - 30, size.width - 2 * inset, 60));
}

// x and y count from the panel's centre. Returns null, and adds nothing, when the button picture
// cannot be made; an empty captionKey leaves the button without a caption, as the keypad does.
ke::Node* CloudSlotLayer::addButton(const char* normal, const char* pressed, const std::string& captionKey, float x,
                                    float y, int tag)
{
    auto* menu = getChildByTag(kPageTag)->getChildByTag(kMenuTag);
    ke::MenuItemImage* item = ke::MenuItemImage::create(normal, pressed, this, &CloudSlotLayer::doClick);
    if (!item) return nullptr;
    item->setPosition(ke::Vec2(x, y));
    if (!captionKey.empty()) {
        auto* caption = ke::LabelBMFont::create(text(captionKey), CommFunc::getLocalizableFont());
        caption->setPosition(ke::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
        item->addChild(caption, 1, kCaptionTag);
        TextFit::fitWidth(caption, item->getContentSize().width - 24);
    }
    menu->addChild(item, 0, tag);
    return item;
}

void CloudSlotLayer::showChoice()
{
    newPage(Page::Choice, "cloud_title");
    // The progress is read from the slot each time the page is built.
    addText(slotLine(m_slot, CloudSlot::progressOf(m_slot)), 62, kTextTag);
    addButton("savedata/btn_cloud_save.png", "savedata/btn_cloud_save1.png", "cloud_save", 0, -5, kSaveTag);
    addButton("savedata/btn_cloud_load.png", "savedata/btn_cloud_load1.png", "cloud_load", 0, -75, kLoadTag);
}

// Has no button but the close one. The reply's handler replaces this page, and closing it makes
// that reply stale.
void CloudSlotLayer::showWaiting(const char* key)
{
    newPage(Page::Waiting, "cloud_title");
    addText(text(key), 10, kTextTag);
}

// Keeps the first ten characters of expires, the length of a date written YYYY-MM-DD; a shorter
// string is shown whole.
void CloudSlotLayer::showCode(const std::string& code, const std::string& expires)
{
    newPage(Page::Code, "cloud_title");
    addText(code, 40, kCodeTag, "fonts/font_31.fnt");
    // The day is enough: the server's hour means little on another device.
    addText(filled("cloud_code_valid", expires.substr(0, 10)), -40, kTextTag);
}

void CloudSlotLayer::showEntry()
{
    newPage(Page::Entry, "cloud_enter");
    // The label must exist before updateTyped at the end, which finds it by its tag and writes the
    // blanks.
    addText("", 62, kCodeTag, "fonts/font_31.fnt");
    const std::size_t keys = std::strlen(kKeys);
    // The 30 characters are followed by erase at place 30 and send at place 31, which fill the
    // last two columns of the fourth row.
    for (std::size_t i = 0; i < keys + 2; ++i) {
        const int column = static_cast<int>(i) % kKeyColumns;
        const int row = static_cast<int>(i) / kKeyColumns;
        // Centres the columns on the panel: column 0 lies at -3.5 * 44 = -154 and column 7 at 154.
        // The rows go down from 20 to 20 - 3 * 44 = -112.
        const float x = (static_cast<float>(column) - (kKeyColumns - 1) / 2.0f) * kKeyStep;
        const float y = kKeysTop - static_cast<float>(row) * kKeyStep;
        std::string picture = "savedata/cloud_key_";
        // The tag carries the character's place: 'A' is at place 8 and gets 1108. type() turns it
        // back into the character.
        int tag = kFirstKeyTag + static_cast<int>(i);
        if (i < keys) {
            // Each character of kKeys has a picture named after it, so a change of the alphabet
            // needs matching pictures.
            picture += kKeys[i];
        } else if (i == keys) {
            picture += "del";
            tag = kEraseTag;
        } else {
            picture += "ok";
            tag = kSendTag;
        }
        picture += ".png";
        // One picture serves both states of a key. A key whose picture is lacking is left out and
        // the others keep their places.
        if (ke::Node* key = addButton(picture.c_str(), picture.c_str(), "", x, y, tag)) key->setScale(kKeyScale);
    }
    updateTyped();
}

// Does nothing when the page has no code label, so it may be called on other pages too.
void CloudSlotLayer::updateTyped()
{
    auto* page = getChildByTag(kPageTag);
    auto* label = page ? dynamic_cast<ke::LabelBMFont*>(page->getChildByTag(kPanelTag)->getChildByTag(kCodeTag))
                       : nullptr;
    if (!label) return;
    // What is typed in the code's groups of four, the rest as blanks to fill.
    std::string shown;
    // The dashes exist only on screen; m_typed holds the bare characters. Typed "7KQ2M" is shown
    // as "7KQ2-M___-____".
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        if (i > 0 && i % 4 == 0) shown += '-';
        shown += i < m_typed.size() ? m_typed[i] : '_';
    }
    label->setString(shown);
}

// Compares the fetched slot with the present one and writes nothing; a plan that is not ok leads
// to a message instead of a confirm button.
void CloudSlotLayer::showConfirm()
{
    const CloudSlot::Plan plan = CloudSlot::plan(m_slot, m_fetched);
    if (!plan.ok) {
        ke::Log::warning("cloud load: %s", plan.message.c_str());
        showMessage("cloud_refused");
        return;
    }
    ke::Node* panel = newPage(Page::Confirm, "cloud_replace_title");
    addText(filled("cloud_replace_now", slotLine(m_slot, plan.current)), 52, kTextTag);
    addText(filled("cloud_replace_new", slotLine(m_slot, plan.incoming)), 12, kCodeTag);
    if (plan.lessProgress) {
        addText(text("cloud_less_progress"), -32, kWarningTag);
        // addText returns nothing, so the label is fetched back by its tag to colour it.
        if (auto* warning = dynamic_cast<ke::LabelBMFont*>(panel->getChildByTag(kWarningTag)))
            warning->setColor(ke::Color3B(255, 96, 64));
    }
    // Puts the button's centre 59 points above the panel's lower edge: a panel 310 high gives -155
    // + 59 = -96.
    const float y = -panel->getContentSize().height / 2 + 29 + 30;
    addButton("Start/btn_pause_bg1.png", "Start/btn_pause_bg2.png", "bless_btn_sure", 0, y, kConfirmTag);
}

void CloudSlotLayer::showMessage(const char* key)
{
    m_messageKey = key;
    ke::Node* panel = newPage(Page::Message, "cloud_title");
    addText(text(key), 20, kTextTag);
    const float y = -panel->getContentSize().height / 2 + 29 + 30;
    // Carries the close tag, so this button and the corner button both end in close().
    addButton("Start/btn_pause_bg1.png", "Start/btn_pause_bg2.png", "bless_btn_sure", 0, y, kCloseTag);
}

// ---- buttons --------------------------------------------------------------------------------

void CloudSlotLayer::doClick(ke::Ref* sender)
{
    auto* button = dynamic_cast<ke::Node*>(sender);
    if (!button || m_closing) return;
    const int tag = button->getTag();
    // Keys answer at once: a code is typed quickly.
    if (tag == kEraseTag || (tag >= kFirstKeyTag && tag < kFirstKeyTag + static_cast<int>(std::strlen(kKeys)))) {
        SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
        type(tag);
        return;
    }
    // Stops a pop still running, so a second quick tap does not stack another on it.
    button->stopAllActions();
    if (tag == kSendTag) {
        // The send key rests at kKeyScale, not at full size, so its pop is told that scale.
        CommFunc::doTanAnimAt(button, kKeyScale, this, &CloudSlotLayer::clickCallBack);
        return;
    }
    CommFunc::doTanAnim(button, this, &CloudSlotLayer::clickCallBack);
}

void CloudSlotLayer::clickCallBack(ke::Node* sender)
{
    // Asked again, as the dialog may have begun to close between the tap and the end of the
    // animation.
    if (m_closing) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    switch (sender->getTag()) {
    case kSaveTag:
        save();
        break;
    case kLoadTag:
        // Cleared here and not in showEntry, so each visit from the Choice page starts with an
        // empty code.
        m_typed.clear();
        showEntry();
        break;
    case kSendTag:
        // With fewer than 12 characters the tap has no effect and the keypad stays.
        if (m_typed.size() == kCodeLength) load();
        break;
    case kConfirmTag:
        replace();
        break;
    // Takes the close tag and any tag without a case of its own.
    default:
        close();
        break;
    }
}

// Expects the erase tag or a key tag already checked by doClick, since the tag becomes an index:
// 1108 - 1100 = 8 is 'A'. Erasing an empty code and typing past 12 characters are ignored.
void CloudSlotLayer::type(int tag)
{
    if (tag == kEraseTag) {
        if (!m_typed.empty()) m_typed.pop_back();
    } else if (m_typed.size() < kCodeLength) {
        m_typed += kKeys[tag - kFirstKeyTag];
    }
    updateTyped();
}

void CloudSlotLayer::close()
{
    if (m_closing) return;
    // Set first: it turns away further taps and a second close(), which would retain the layer
    // twice.
    m_closing = true;
    // Makes the serial held by a request under way out of date, so its reply is not acted on.
    ++m_request;
    SaveDataScene::liftDim(getParent());
    const float height = getContentSize().height;
    // Keeps the layer alive through its removal from the parent at the end of the animation; the
    // release there pairs with this and must come last.
    retain();
    CommFunc::doUpAnim(this, 0.05f, height, 1.0f, [this](ke::Node*) {
        removeFromParentAndCleanup(true);
        release();
    });
}

// ---- the server -----------------------------------------------------------------------------

void CloudSlotLayer::save()
{
    std::string why;
    const std::string body = CloudSlot::saveBody(m_slot, why);
    // An empty body means the slot could not be packed. The reason goes to the log, the player
    // gets the general message, and no request is sent.
    if (body.empty()) {
        ke::Log::warning("cloud save: slot %d not sent: %s", m_slot, why.c_str());
        showMessage("cloud_failed");
        return;
    }
    // Shown before sending, so the reply replaces this page and not the other way round.
    showWaiting("cloud_saving");
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(CloudSlot::saveUrl());
    request->setRequestType(ke::HttpRequest::Type::POST);
    request->setRequestData(body.data(), body.size());
    request->setHeaders({"Content-Type: application/octet-stream"});
    // The callback keeps its own copy of the number. If this request is 1 and close() raises
    // m_request to 2, the reply with 1 no longer matches and is dropped.
    const int serial = ++m_request;
    request->setResponseCallback(this, [this, serial](ke::HttpClient*, ke::HttpResponse* response) {
        if (serial == m_request && !m_closing) saveReplied(response);
    });
    ke::HttpClient::getInstance()->send(request);
}

void CloudSlotLayer::saveReplied(ke::HttpResponse* response)
{
    const CloudSlot::Saved saved = CloudSlot::readSaveReply(response->getResponseCode(),
                                                            response->getResponseDataString(),
                                                            response->getErrorBuffer());
    ke::Log::info("cloud save: slot %d: %s", m_slot, saved.message.c_str());
    // Only Done brings a code to show; every other outcome goes to a message page.
    if (saved.outcome != CloudSlot::Outcome::Done) {
        showMessage(messageFor(saved.outcome));
        return;
    }
    showCode(saved.code, saved.expires);
}

void CloudSlotLayer::load()
{
    std::string body;
    // A code turned down here gets the same words as one the server does not know, without asking
    // the server.
    if (!CloudSlot::loadBody(m_typed, body)) {
        showMessage("cloud_no_code");
        return;
    }
    showWaiting("cloud_loading");
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(CloudSlot::loadUrl());
    request->setRequestType(ke::HttpRequest::Type::POST);
    request->setRequestData(body.data(), body.size());
    request->setHeaders({"Content-Type: application/octet-stream"});
    // Leaves 4096 bytes over the largest slot, so a slot of full size is still received.
    request->setMaxReplySize(CloudSlot::kMaxSlotBytes + 4096);
    const int serial = ++m_request;
    request->setResponseCallback(this, [this, serial](ke::HttpClient*, ke::HttpResponse* response) {
        if (serial == m_request && !m_closing) loadReplied(response);
    });
    ke::HttpClient::getInstance()->send(request);
}

void CloudSlotLayer::loadReplied(ke::HttpResponse* response)
{
    const CloudSlot::Fetched fetched =
        CloudSlot::readLoadReply(response->getResponseCode(), response->getResponseDataString(),
                                 headerValue(response->getResponseHeader(), "Retry-After"), response->getErrorBuffer());
    ke::Log::info("cloud load: slot %d: %s", m_slot, fetched.message.c_str());
    if (fetched.outcome != CloudSlot::Outcome::Done) {
        showMessage(messageFor(fetched.outcome));
        return;
    }
    // Kept for two uses: showConfirm plans with it and replace() applies the same text, so the
    // player confirms exactly what is written.
    m_fetched = fetched.text;
    showConfirm();
}

// Reached from the confirm button. The result of apply is checked even though the plan was ok
// before; on a refusal the screen's rows are not redrawn.
void CloudSlotLayer::replace()
{
    const SlotTransfer::Result done = CloudSlot::apply(m_slot, m_fetched);
    if (!done.ok) {
        showMessage("cloud_refused");
        return;
    }
    // Calling an empty std::function throws, hence the test. The rows are refreshed before the
    // message page appears.
    if (onReplaced) onReplaced();
    showMessage("cloud_loaded");
}
