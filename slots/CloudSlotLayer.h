// The cloud dialog of the save-slot screen: saves a slot to the game's server and shows the code it
// is kept under, or takes a code on its keypad, fetches that slot and, after a confirmation naming
// what is replaced, puts it in place of this one.
#pragma once

#include "engine/scene/Layer.h"

#include <functional>
#include <string>

namespace ke {
class HttpResponse;
class Node;
class Ref;
} // namespace ke

/**
 * Added by SaveDataScene over its dim layer for one used slot. Every page lies on the dialog panel
 * "Start/bg_pause.png" with the close button at its top right corner; the pages:
 * - Choice: the slot's name and progress, "Save to the cloud" and "Load from the cloud";
 * - Waiting: while the server is asked (only the close button);
 * - Code: the code of a save and the day it is valid until;
 * - Entry: the code typed so far and the keypad (a key per character of the code alphabet, erase, send);
 * - Confirm: what is replaced, old and new level and score, and a warning when the slot from the
 *   cloud has less progress; confirm replaces the slot;
 * - Message: how it went (loaded, no such code, too many tries, no server, changed on its way).
 * The slot is only ever replaced on Confirm, after every check of the slot export.
 */
class CloudSlotLayer : public ke::Layer {
public:
    enum class Page { Choice, Waiting, Code, Entry, Confirm, Message };

    static constexpr int kPageTag = 1;
    /** In the page: the panel, and on it the title, the text, the code, the warning. */
    static constexpr int kPanelTag = 2;
    static constexpr int kTitleTag = 3;
    static constexpr int kTextTag = 4;
    static constexpr int kCodeTag = 5;
    static constexpr int kWarningTag = 6;
    static constexpr int kMenuTag = 7;
    /** Buttons of the page's menu. */
    static constexpr int kCloseTag = 1000;
    static constexpr int kSaveTag = 1001;
    static constexpr int kLoadTag = 1002;
    static constexpr int kConfirmTag = 1003;
    static constexpr int kSendTag = 1004;
    static constexpr int kEraseTag = 1005;
    static constexpr int kFirstKeyTag = 1100; ///< + the character's place in the code alphabet
    static constexpr int kCaptionTag = 1;

    /** The characters of a code, in keypad order. */
    static constexpr const char* kKeys = "23456789ABCDEFGHJKMNPQRSTVWXYZ";
    static constexpr std::size_t kCodeLength = 12;

    static CloudSlotLayer* create(int slot);

    Page page() const { return m_page; }
    int slot() const { return m_slot; }
    /** The characters typed on the keypad so far. */
    const std::string& typed() const { return m_typed; }
    /** The text key of the Message page shown last ("" before any). */
    const std::string& messageKey() const { return m_messageKey; }

    /** Run after the slot was replaced (the screen redraws its rows). */
    std::function<void()> onReplaced;

    void doClick(ke::Ref* sender);
    void clickCallBack(ke::Node* sender);
    /** Fades the dim layer away and moves the dialog out upwards; a reply still under way is dropped. */
    void close();

protected:
    CloudSlotLayer() = default;
    bool init(int slot);

private:
    // A fresh page: the panel, its close button, and a title; returns the panel.
    ke::Node* newPage(Page page, const std::string& titleKey);
    void addText(const std::string& text, float y, int tag, const char* font = "fonts/font_1.fnt");
    ke::Node* addButton(const char* normal, const char* pressed, const std::string& captionKey, float x, float y,
                        int tag);
    void showChoice();
    void showWaiting(const char* key);
    void showCode(const std::string& code, const std::string& expires);
    void showEntry();
    void showConfirm();
    void showMessage(const char* key);
    void updateTyped();
    void type(int tag);
    void save();
    void load();
    void saveReplied(ke::HttpResponse* response);
    void loadReplied(ke::HttpResponse* response);
    void replace();

    int m_slot = 1;
    Page m_page = Page::Choice;
    std::string m_typed;
    std::string m_fetched;
    std::string m_messageKey;
    bool m_closing = false;
    // Bumped by every request and by close(): a reply that is not of the last request is dropped.
    int m_request = 0;
};
