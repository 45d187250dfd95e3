// Stateless helpers every screen uses: string splitting, stored dates, localized texts, fonts and
// pictures, the full-screen background, the dialog touch blocker, stock animations, the share
// screenshot and scratch-file writing.
#pragma once

#include "foundation/LocalizedFormat.h"

#include <functional>
#include <string>
#include <vector>

namespace ke {
class Animate;
class Menu;
class Node;
class Ref;
class Sprite;
} // namespace ke

class CommFunc final {
public:
    CommFunc() = delete;

    /** Completion callback of the stock animations; gets the animated node. */
    using NodeCallback = std::function<void(ke::Node*)>;

    // ---- text -------------------------------------------------------------------------------

    /** Splits at every delimiter character; empty fields are dropped (never a null result). */
    static std::vector<std::string> stringSplit(const std::string& text, const std::string& delimiters);

    // ---- stored dates (tamper-checked store, "%d-%02d-%02d") ---------------------------------

    /** Writes today's local date under the key. */
    static void saveCurData(const char* key);

    /** True when the date stored under the key is today; otherwise writes today when asked. */
    static bool isTheSameDay(const char* key, bool saveIfDifferent);

    /**
     * True when the date stored under the key equals the server's date text ("2015-3-7" or
     * "2015-03-07"); otherwise stores the server date when asked. A server text that is no date
     * is logged and changes nothing (it reports the same day).
     */
    static bool isTheSameServerDate(const char* key, const std::string& serverDate, bool saveIfDifferent);

    // ---- localization -----------------------------------------------------------------------

    /** "cn", "ja" or "en" from the device language. */
    static const char* getLanguageCode();

    /** The localized text of a key: device language table, then English, then the key itself. */
    static std::string getLocalizable(const std::string& key);

    /**
     * The localized text of a key used as a printf-style format, filled with `args`. A text whose
     * conversions do not fit the values (count and kinds, see LocalizedFormat) is never filled: the
     * English text is used instead, with a log line; when that does not fit either, it is shown as
     * it stands.
     */
    static std::string getLocalizableFormat(const std::string& key, const std::vector<LocalizedFormat::Arg>& args);

    /** "<stem>_<lang>.png" when that frame is loaded in the sprite-frame cache, else "<stem>_en.png". */
    static std::string getLocalizableBigPng(const std::string& stem);

    /** "fonts/rw.fnt" on a Japanese device, "fonts/zy.fnt" otherwise. */
    static const char* getLocalizableFont();

    // ---- nodes ------------------------------------------------------------------------------

    /** A sprite of the picture centred in the window and scaled uniformly to cover it. */
    static ke::Sprite* getBgSprite(const std::string& file);

    /** An invisible full-window menu item that swallows every touch below a dialog. */
    static ke::Menu* createBackgroundTarget();

    // ---- stock animations (seconds, points, y up) -------------------------------------------

    /**
     * Button pop (1.2, 0.9, 1.1, 1.0 over 0.1, 0.1, 0.1, 0.03 s), then the callback with the node.
     * Does nothing while the node runs any action, so a second tap queues nothing.
     */
    static void doTanAnim(ke::Node* node, NodeCallback callback);

    /** Same, with a member function of a target that is kept alive until the pop ends. */
    template <class T>
    static void doTanAnim(ke::Node* node, T* target, void (T::*callback)(ke::Node*))
    {
        doTanAnim(node, bindTarget(target, [target, callback](ke::Node* n) { (target->*callback)(n); }));
    }

    /** The same pop around a button drawn at `scale` (a small button made of a big picture). */
    static void doTanAnimAt(ke::Node* node, float scale, NodeCallback callback);
    template <class T>
    static void doTanAnimAt(ke::Node* node, float scale, T* target, void (T::*callback)(ke::Node*))
    {
        doTanAnimAt(node, scale,
                    bindTarget(target, [target, callback](ke::Node* n) { (target->*callback)(n); }));
    }

    /** Dip by 50 points, then rise by distance + 50 with ease-in of the rate, then the callback. */
    static void doUpAnim(ke::Node* node, float duration, float distance, float easeRate,
                         NodeCallback callback = nullptr);

    /** Drop by distance + 25 (ease-out 4) and bounce; ends distance - 10 points lower. */
    static void doDropAnim(ke::Node* node, float duration, float distance, bool delayFirst, float delay);

    /** Frames "<prefix><i>.png" for i = first .. first + count - 1; puts the previous frame back. */
    static ke::Animate* createAnimateWithFrameName1(const std::string& prefix, int count, float perFrame,
                                                    bool loop, int first);

    /** Same, but the last frame stays shown. */
    static ke::Animate* createAnimateWithFrameName2(const std::string& prefix, int count, float perFrame,
                                                    bool loop, int first);

    // ---- files ------------------------------------------------------------------------------

    /** Saves a picture of the running scene (RGB PNG) for the host's share dialog. */
    static void ScreenShootAndroid();

    /** Where the share screenshot goes: a platform setting, else "tmpshare.png" in the writable folder. */
    static std::string getSharePicturePath();

    /** Writes the text to "tmpDir/<name>" under the writable folder; a failure is only logged. */
    static void saveFile(const std::string& text, const std::string& name);

private:
    // Wraps a callback so the target stays retained until the callback has run or been dropped.
    static NodeCallback bindTarget(ke::Ref* target, NodeCallback callback);

    static ke::Animate* createAnimateWithFrameName(const std::string& prefix, int count, float perFrame,
                                                   bool loop, int first, bool restoreOriginalFrame);
};
