// Stateless helpers shared by every screen (see CommFunc.h).
#include "foundation/CommFunc.h"

#include "foundation/GameClock.h"
#include "foundation/SecureUserDefaults.h"

#include "KelvaneBuildSettings.h"

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemSprite.h"
#include "engine/scene/Node.h"
#include "engine/io/PlistReader.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// A stored or received date, split at "-" and read as three integers.
struct DayParts {
    int year;
    int month;
    int day;
    // Compares year, month and day as numbers, so "2015-3-7" and "2015-03-07" are equal once
    // split.
    bool operator==(const DayParts&) const = default;
};

// Today's local date (month 1-12).
DayParts today()
{
    const std::tm local = GameClock::localNow();
    // std::tm counts years from 1900 and months from 0: tm_year 115 with tm_mon 2 becomes 2015 and
    // 3.
    return DayParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Leading-digits read of a field: "07" -> 7, "7 12:00" -> 7, "x" -> 0; clamped to int (a reply
// may hold any digits).
int leadingInt(const std::string& field)
{
    // strtoll stops at the first character that is no digit and saturates on overflow, so the
    // clamp has a defined value to work on: "99999999999" becomes 2147483647 instead of wrapping
    // in the cast.
    const long long value = std::strtoll(field.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// The first three "-" fields of a text as a date, or the fallback when there are fewer.
DayParts splitDate(const std::string& text, DayParts fallback)
{
    std::vector<std::string> fields = CommFunc::stringSplit(text, "-");
    if (fields.size() < 3) {
        return fallback;
    }
    // Fields after the third are ignored, and a field without leading digits reads as 0 rather
    // than selecting the fallback.
    return DayParts{leadingInt(fields[0]), leadingInt(fields[1]), leadingInt(fields[2])};
}

// Three "-" fields that start with digits, a month 1-12 and a day 1-31.
bool looksLikeDate(const std::string& text)
{
    std::vector<std::string> fields = CommFunc::stringSplit(text, "-");
    if (fields.size() < 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // Index 0 exists because stringSplit drops empty fields. The cast matters because isdigit
        // is undefined for negative values, which bytes of non-ASCII text are where char is
        // signed.
        if (!std::isdigit(static_cast<unsigned char>(fields[i][0]))) {
            return false;
        }
    }
    // The day may carry trailing text: "2015-03-07 12:00" gives the field "07 12:00", which reads
    // as 7 and passes.
    const int month = leadingInt(fields[1]);
    const int day = leadingInt(fields[2]);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The non-empty string under the key in the table of a language code, or "".
std::string lookUpText(const char* code, const std::string& key)
{
    char name[64];
    std::snprintf(name, sizeof name, "data/Localizable_%s.plist", code);
    // The table is requested from PlistReader on each call; nothing is kept here between lookups.
    std::optional<ke::ValueMap> table = ke::PlistReader::dictionaryFromFile(name);
    if (!table) {
        return {};
    }
    auto it = table->find(key);
    // A value that is not a string is treated like a missing key, so the caller falls back in both
    // cases.
    if (it == table->end() || !it->second.isString()) {
        return {};
    }
    return it->second.asString();
}

// Writes the form that splitDate reads back: 2015, 3, 7 becomes "2015-03-07".
std::string formatDate(int year, int month, int day)
{
    // Three ints take at most 11 characters each; with two dashes and the terminator that is 36,
    // so 48 holds any input.
    char text[48];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", year, month, day);
    return text;
}

} // namespace

// Walks from field to field by skipping runs of delimiters. For "a||b" split at "|": start 0, end
// 1 gives "a"; the next start is 3 and no end is found, which gives "b" and ends the loop. Empty
// text, or text made only of delimiters, gives an empty vector, so callers must check the size
// before indexing.
std::vector<std::string> CommFunc::stringSplit(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> fields;
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        std::string::size_type end = text.find_first_of(delimiters, start);
        // Without a further delimiter the field runs to the end of the text; npos is passed as it
        // is, because npos minus start would be a meaningless length.
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return fields;
}

void CommFunc::saveCurData(const char* key)
{
    // The date comes through GameClock, so an override of the clock moves the stored day and the
    // checks against it together.
    const DayParts now = today();
    SecureUserDefaults::sharedUserDefault()->setSecureStringForKey(key, formatDate(now.year, now.month, now.day));
}

bool CommFunc::isTheSameDay(const char* key, bool saveIfDifferent)
{
    // With nothing usable under the key the fallback is a day in the past, so a first call reports
    // a different day instead of failing.
    const DayParts stored =
        splitDate(SecureUserDefaults::sharedUserDefault()->getSecureStringForKey(key), DayParts{2000, 2, 21});
    if (stored == today()) {
        return true;
    }
    // The result describes the state before the save: the first call of a day returns false, and
    // the next one on that day returns true if the date was saved. Callers that only want to look
    // pass false.
    if (saveIfDifferent) {
        saveCurData(key);
    }
    return false;
}

bool CommFunc::isTheSameServerDate(const char* key, const std::string& serverDate, bool saveIfDifferent)
{
    const DayParts kNoDate{1999, 1, 1};
    const DayParts stored =
        splitDate(SecureUserDefaults::sharedUserDefault()->getSecureStringForKey(key), kNoDate);
    // A reply that is no date must neither count as a new day nor replace the stored one: it
    // would hand out the daily allowances again and again.
    if (!looksLikeDate(serverDate)) {
        // The precision caps the logged part of the reply at 40 characters, however long the reply
        // is.
        ke::Log::warning("server date \"%.40s\" is not a date; %s kept", serverDate.c_str(), key);
        return true;
    }
    // looksLikeDate has already proved that there are three fields, so the fallback is not used
    // here.
    const DayParts server = splitDate(serverDate, kNoDate);
    if (stored == server) {
        return true;
    }
    if (saveIfDifferent) {
        // Stores the parsed numbers and not the reply itself, so padding and trailing text from
        // the server do not reach the store.
        SecureUserDefaults::sharedUserDefault()->setSecureStringForKey(
            key, formatDate(server.year, server.month, server.day));
    }
    return false;
}

const char* CommFunc::getLanguageCode()
{
    switch (ke::Device::getLanguage()) {
    case ke::LanguageType::Chinese:
        return "cn";
    case ke::LanguageType::Japanese:
        return "ja";
    // Every other device language shares the English table and pictures.
    default:
        return "en";
    }
}

std::string CommFunc::getLocalizable(const std::string& key)
{
    const char* code = getLanguageCode();
    std::string text = lookUpText(code, key);
    // An empty result covers a missing table, a missing key and an empty text alike. The
    // string_view compares characters rather than pointers, and skips a second identical lookup
    // when the language is already English.
    if (text.empty() && std::string_view(code) != "en") {
        text = lookUpText("en", key);
    }
    // Returning the key keeps the result non-empty for any non-empty key, and shows on screen
    // which text is missing.
    return text.empty() ? key : text;
}

// Tries the localized text first, then the English one, and returns the first that fill accepts.
// getLocalizable may already have fallen back to English or to the key; the second attempt then
// works on the same text and ends at the unfilled return.
std::string CommFunc::getLocalizableFormat(const std::string& key, const std::vector<LocalizedFormat::Arg>& args)
{
    const char* code = getLanguageCode();
    const std::string text = getLocalizable(key);
    if (std::optional<std::string> filled = LocalizedFormat::fill(text, args)) {
        return *filled;
    }
    std::string english = lookUpText("en", key);
    // The same last resort as in getLocalizable: the key stands in for the text, and is itself
    // tried as a format below.
    if (english.empty()) {
        english = key;
    }
    ke::Log::error("text: \"%s\" of the %s table does not fit its values (%s); the English text is used",
                   key.c_str(), code, LocalizedFormat::mismatch(text, args).c_str());
    if (std::optional<std::string> filled = LocalizedFormat::fill(english, args)) {
        return *filled;
    }
    ke::Log::error("text: the English \"%s\" does not fit its values either (%s); shown unfilled", key.c_str(),
                   LocalizedFormat::mismatch(english, args).c_str());
    return english;
}

std::string CommFunc::getLocalizableBigPng(const std::string& stem)
{
    const std::string localized = stem + "_" + getLanguageCode() + ".png";
    // Only frames already in the cache count, so the sheet with the localized picture must be
    // loaded before this call; otherwise the English name is chosen.
    if (ke::SpriteFrameCache::getInstance()->getSpriteFrameByName(localized) != nullptr) {
        return localized;
    }
    // This name is returned without a lookup, so the caller must have the English frame loaded or
    // handle its absence.
    return stem + "_en.png";
}

const char* CommFunc::getLocalizableFont()
{
    return ke::Device::getLanguage() == ke::LanguageType::Japanese ? "fonts/rw.fnt" : "fonts/zy.fnt";
}

CommFunc::NodeCallback CommFunc::bindTarget(ke::Ref* target, NodeCallback callback)
{
    // The action may outlive the caller's own reference to the target (a dialog removed during
    // the pop): the callback's copy keeps it alive until the callback object is dropped.
    std::shared_ptr<ke::Ref> keep;
    if (target != nullptr) {
        target->retain();
        // std::function copies its callable, and a retain held by hand would then need one release
        // per copy. The shared_ptr lets all copies share the single retain above; its deleter
        // gives that back once, when the last copy is destroyed.
        keep.reset(target, [](ke::Ref* t) { t->release(); });
    }
    // keep is not used in the body; capturing it is what ties the target's lifetime to the
    // callback. With a null target it stays empty and the callback still runs.
    return [keep, callback = std::move(callback)](ke::Node* node) {
        if (callback) {
            callback(node);
        }
    };
}

void CommFunc::doTanAnim(ke::Node* node, NodeCallback callback)
{
    // Scale 1 is the resting size, so a button drawn at another scale must go through doTanAnimAt
    // or it would end at full size.
    doTanAnimAt(node, 1.0f, std::move(callback));
}

void CommFunc::doTanAnimAt(ke::Node* node, float s, NodeCallback callback)
{
    // When the node is busy the callback is dropped together with the pop, so a caller must not
    // count on it running for every call.
    if (node == nullptr || node->getNumberOfRunningActions() > 0) {
        return;
    }
    // The scales are absolute, so the pop ends exactly at s. For s = 0.5 they are 0.6, 0.45, 0.55
    // and 0.5, and the callback follows after 0.33 s.
    node->runAction(
        ke::Sequence::createWith(ke::ScaleTo::create(0.1f, 1.2f * s), ke::ScaleTo::create(0.1f, 0.9f * s),
                                 ke::ScaleTo::create(0.1f, 1.1f * s), ke::ScaleTo::create(0.03f, s),
                                 ke::CallFuncN::create([callback = std::move(callback)](ke::Node* n) {
                                     // Calling an empty std::function throws, so a pop without a
                                     // callback needs this test.
                                     if (callback) {
                                         callback(n);
                                     }
                                 })));
}

void CommFunc::doUpAnim(ke::Node* node, float duration, float distance, float easeRate, NodeCallback callback)
{
    if (node == nullptr) {
        return;
    }
    // The two moves add up to distance: for 200 the node goes down 50 and up 250, ending 200
    // higher. Both are relative, so the node must stand at its intended start before the call, and
    // a second call before the first ends adds its movement to it.
    std::vector<ke::FiniteTimeAction*> steps{
        ke::MoveBy::create(0.05f, ke::Vec2(0.0f, -50.0f)),
        ke::EaseIn::create(ke::MoveBy::create(duration, ke::Vec2(0.0f, distance + 50.0f)), easeRate),
    };
    // The callback is a step of its own at the end, so it runs only after the rise has finished.
    if (callback) {
        steps.push_back(ke::CallFuncN::create(std::move(callback)));
    }
    node->runAction(ke::Sequence::create(steps));
}

void CommFunc::doDropAnim(ke::Node* node, float duration, float distance, bool delayFirst, float delay)
{
    if (node == nullptr) {
        return;
    }
    // For distance 300 the offsets from the start are -325, -335, -270, -305 and -290, so the node
    // rests 290 lower. The four bounce moves take 0.6 s on top of duration and the optional delay.
    // A change to one step shifts the resting place unless another step makes up for it.
    std::vector<ke::FiniteTimeAction*> steps;
    if (delayFirst) {
        steps.push_back(ke::DelayTime::create(delay));
    }
    steps.push_back(ke::EaseOut::create(ke::MoveBy::create(duration, ke::Vec2(0.0f, -(distance + 25.0f))), 4.0f));
    steps.push_back(ke::MoveBy::create(0.1f, ke::Vec2(0.0f, -10.0f)));
    steps.push_back(ke::MoveBy::create(0.2f, ke::Vec2(0.0f, 65.0f)));
    steps.push_back(ke::MoveBy::create(0.15f, ke::Vec2(0.0f, -35.0f)));
    steps.push_back(ke::MoveBy::create(0.15f, ke::Vec2(0.0f, 15.0f)));
    node->runAction(ke::Sequence::create(steps));
}

void CommFunc::saveFile(const std::string& text, const std::string& name)
{
    // The name comes from callers, never from outside input; still, it must stay inside "tmpDir".
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        ke::Log::error("Save file error.");
        return;
    }
    const std::string path = ke::FileUtils::getInstance()->getWritablePath() + "tmpDir/" + name;
    // Mode "w" replaces an existing file of that name. The folder is not created here, so a
    // missing "tmpDir" ends in the logged failure below.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        ke::Log::error("Save file error.");
        return;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, since buffered text may reach the disk only then and a full disk shows up
    // here.
    if (std::fclose(file) != 0 || !written) {
        ke::Log::error("Save file error.");
    }
}

ke::Sprite* CommFunc::getBgSprite(const std::string& file)
{
    ke::Sprite* sprite = ke::Sprite::create(file);
    // A picture that cannot be loaded is passed on as null, so callers must check before adding
    // the sprite.
    if (sprite == nullptr) {
        return nullptr;
    }
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    // The ratios are taken against an 800 by 480 picture. In a 960 by 480 window they are 1.2 and
    // 1.0; scaling by 1.2 gives 960 by 576, which fills the width and cuts 48 off the top and the
    // bottom.
    const float byWidth = win.width / 800.0f;
    const float byHeight = win.height / 480.0f;
    sprite->setPosition(win.width / 2.0f, win.height / 2.0f);
    // The larger ratio, so the picture covers the whole window.
    sprite->setScale(byWidth < byHeight ? byHeight : byWidth);
    return sprite;
}

ke::Menu* CommFunc::createBackgroundTarget()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    ke::Sprite* blocker = ke::Sprite::create();
    // The sprite has no picture, so its size, and with it the touch area, comes from this
    // rectangle.
    blocker->setTextureRect(ke::Rect(0.0f, 0.0f, win.width, win.height));
    blocker->setOpacity(0);
    // No target and no callback: the item only takes the touch, and the menu swallows it.
    ke::MenuItemSprite* item = ke::MenuItemSprite::create(blocker, nullptr);
    item->setPosition(win.width / 2.0f, win.height / 2.0f);
    ke::Menu* menu = ke::Menu::createWith(item);
    // With the menu at its parent's origin the item's centre, set above, is the centre of the
    // window for a parent that is itself at the origin.
    menu->setPosition(0.0f, 0.0f);
    return menu;
}

ke::Animate* CommFunc::createAnimateWithFrameName1(const std::string& prefix, int count, float perFrame, bool loop,
                                                   int first)
{
    return createAnimateWithFrameName(prefix, count, perFrame, loop, first, true);
}

ke::Animate* CommFunc::createAnimateWithFrameName2(const std::string& prefix, int count, float perFrame, bool loop,
                                                   int first)
{
    return createAnimateWithFrameName(prefix, count, perFrame, loop, first, false);
}

ke::Animate* CommFunc::createAnimateWithFrameName(const std::string& prefix, int count, float perFrame, bool loop,
                                                  int first, bool restoreOriginalFrame)
{
    std::vector<ke::SpriteFrame*> frames;
    ke::SpriteFrameCache* cache = ke::SpriteFrameCache::getInstance();
    // Missing frames are left out and do not hold their time: with first 1, count 3 and frame 2
    // missing, frames 1 and 3 play back to back and the animation is one perFrame shorter.
    for (int i = first; i < first + count; ++i) {
        const std::string name = prefix + std::to_string(i) + ".png";
        if (ke::SpriteFrame* frame = cache->getSpriteFrameByName(name)) {
            frames.push_back(frame);
        } else {
            ke::Log::warning("animation frame %s is not loaded", name.c_str());
        }
    }
    // Looping is expressed as the largest unsigned repeat count, 4294967295, which no session
    // reaches.
    ke::Animation* animation =
        ke::Animation::createWithSpriteFrames(frames, perFrame, loop ? std::numeric_limits<unsigned>::max() : 1u);
    animation->setRestoreOriginalFrame(restoreOriginalFrame);
    return ke::Animate::create(animation);
}

std::string CommFunc::getSharePicturePath()
{
    const std::string configured = KELVANE_SHARE_PICTURE_PATH;
    if (!configured.empty()) {
        return configured;
    }
    // ScreenShootAndroid asks this same method for its target, so a change here moves the written
    // file as well.
    return ke::FileUtils::getInstance()->getWritablePath() + "tmpshare.png";
}

void CommFunc::ScreenShootAndroid()
{
    ke::Director* director = ke::Director::getInstance();
    ke::Scene* scene = director->getRunningScene();
    if (scene == nullptr) {
        ke::Log::error("screenshot: no running scene");
        return;
    }
    // Free the memory of pictures no node shows before allocating a window-sized picture.
    ke::TextureCache::getInstance()->removeUnusedTextures();
    const ke::Size win = director->getWinSize();
    // The casts drop any fraction of the window size: 853.3 becomes 853.
    ke::RenderTexture* target =
        ke::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    ke::RefGuard<ke::RenderTexture> keep(target);
    // What is drawn between begin and end goes into the picture instead of the window, so the two
    // calls must stay paired around renderNode.
    target->begin();
    target->renderNode(scene);
    target->end();
    const std::string path = getSharePicturePath();
    // The return type is void, so a failed save reaches the caller only as this log line.
    if (!target->saveToFile(path, false)) {
        ke::Log::error("screenshot: could not save %s", path.c_str());
    }
}
