// The collection album: twelve pictures earned by progress through the normal levels, each under
// nine cover pieces that go one per level, shown page by page and claimed once for a tool.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/ui/ScrollViewDelegate.h"

#include <string>

namespace ke {
class LabelBMFont;
class MenuItem;
class Node;
class Ref;
class ScrollView;
class Touch;
} // namespace ke

/**
 * Added by the main menu under kTag at z-order 1000. The layout is built when the layer enters the
 * stage; while on stage it takes every touch (priority -128, swallowing) and hands them to its
 * paged scroll view.
 */
class CollectLayer : public ke::Layer, public ke::ScrollViewDelegate {
public:
    static constexpr int kTag = 33333;
    static constexpr int kPages = 12;
    static constexpr int kCloseTag = 10010;
    static constexpr int kClaimTag = 10020;
    static constexpr int kClaimCaptionTag = 10030;
    static constexpr int kPreviousTag = 10040;
    static constexpr int kNextTag = 10050;
    static constexpr int kDotTag = 10060;
    static constexpr int kPercentageTag = 10080;
    static constexpr int kTouchPriority = -128;

    static CollectLayer* create();

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchMoved(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    void onTouchCancelled(ke::Touch* touch) override;
    void registerWithTouchDispatcher() override;

    void doMenu(ke::Ref* sender);
    void refreshLabels(int page);
    void updateCollected();
    void scrollViewDidScroll(ke::ScrollView* view) override;
    void doClose();
    void CollectRemove();
    void CollectRemoveCallback();

    /** The slot's current absolute level L. */
    static int currentLevel();
    /** Pages earned at level L: (L - 1) / 10, 10 at level 100 with its pack flag, 12 at level 120 with its flag. */
    static int earnedPages(int level);
    /** Cover pieces shown on page p at level L: those from k to 8. */
    static int firstCover(int page, int level);
    /** The page the album opens on. */
    static int firstPage(int level);
    /** Pages claimed in the current slot. */
    static int claimedCount();

    // ---- state (read by tests and scripts) --------------------------------------------------
    int pageShown() const { return m_page; }
    ke::ScrollView* scrollView() const { return m_scroll; }
    int busy() const { return m_busy; }

protected:
    CollectLayer() = default;
    bool init();

private:
    void build();
    void setBusy(int tag, float seconds);
    void turnTo(int page);
    void showDot(int page, bool on);
    void stackPanelTexts();

    int m_page = 0;
    int m_level = 1;
    ke::ScrollView* m_scroll = nullptr;
    float m_pictureWidth = 0.0f;
    ke::LabelBMFont* m_name = nullptr;
    ke::LabelBMFont* m_require1 = nullptr;
    ke::LabelBMFont* m_require2 = nullptr;
    ke::LabelBMFont* m_reward = nullptr;
    ke::LabelBMFont* m_requireHeading = nullptr;
    ke::LabelBMFont* m_rewardHeading = nullptr;
    float m_panelHeight = 0.0f;
    float m_panelWidth = 0.0f;
    float m_textLeft = 18.0f; // where the panel's texts start, clear of the next-page arrow
    ke::LabelBMFont* m_caption = nullptr;
    ke::Node* m_dotsParent = nullptr;
    int m_rewardTool = 0;
    int m_rewardAmount = 0;
    int m_busy = -1;
    bool m_built = false;
    bool m_closing = false;
};
