// The main menu: the screen the welcome screen hands over to and every screen returns to. It shows
// the active save slot's level and score, the two big play buttons and the small buttons around
// them, and decides where "play" leads (goPlay).
#pragma once

#include "foundation/SceneMusic.h"
#include "menu/StartItems.h"
#include "menu/StartShine.h"

#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

#include <string>

namespace ke {
class HttpClient;
class HttpResponse;
class LabelTTF;
class Layer;
class Menu;
class MenuItem;
class MenuItemImage;
class Node;
class Ref;
class Scene;
class Sprite;
class Touch;
} // namespace ke

/**
 * Built once per visit: init reads the slot's progress and sends the start-up requests (server
 * date, activity check); onEnter registers the touch handler, the collection observer and the
 * per-frame update (rewarded-video answers, the download screen closing), onExit removes them.
 * Small items are menu items handled by doMenu behind the menu lock (iChooseToolIndex); the two big
 * buttons take the layer's own touches.
 */
class StartScene : public ke::Layer, public SceneMusic {
public:
    // ---- menu items (their tags are their identities) ---------------------------------------
    static constexpr int kGiftTag = 1001;
    static constexpr int kShareTag = 1002;
    static constexpr int kSlotsTag = 1003;
    static constexpr int kMusicTag = 1004;
    static constexpr int kMoreTag = 1005;
    /** Developer switch between the activity API's real and test paths (no item shows it). */
    static constexpr int kTestApiTag = 1100;
    static constexpr int kVideoTag = 1101;
    static constexpr int kBlessTag = 1200;
    static constexpr int kMarkTag = 1210;
    /** The entry into the weekly race. */
    static constexpr int kRaceTag = 1300;
    static constexpr int kMissionsTag = 168168;
    static constexpr int kCollectTag = 666888;

    // ---- panels over the menu -----------------------------------------------------------------
    static constexpr int kMissionsPanelTag = 22222;
    static constexpr int kAlbumTag = 33333;
    static constexpr int kDownloadTag = 323112;
    static constexpr int kPanelZOrder = 1000;
    static constexpr int kDownloadZOrder = 100;

    // ---- other nodes (children of the layer unless said) --------------------------------------
    static constexpr int kLevelLabelTag = 10;
    static constexpr int kTitleTag = 11;
    static constexpr int kTitleShineTag = 12;
    static constexpr int kStarTag = 13;
    static constexpr int kMenuTag = 20;
    /** The node holding the big buttons, their captions and their shines. */
    static constexpr int kButtonsTag = 30;
    static constexpr int kPlayTag = 31;
    static constexpr int kPlayCaptionTag = 32;
    static constexpr int kPvpTag = 33;
    static constexpr int kPvpCaptionTag = 34;
    static constexpr int kPlayFlashTag = 35;
    static constexpr int kPlayCircleTag = 36;
    static constexpr int kPvpFlashTag = 37;
    static constexpr int kPvpCircleTag = 38;
    /** The collection badge, with its count label (tag 1) as a child. */
    static constexpr int kBadgeTag = 40;
    static constexpr int kBadgeLabelTag = 1;
    static constexpr int kBlessGlowTopTag = 41;
    static constexpr int kBlessGlowBottomTag = 42;
    /** The mark on the race entry when the start-up check saw an activity not seen before. */
    static constexpr int kNewActivityTag = 43;
    /** The caption of an item (video, race, save slots), a child of the item. */
    static constexpr int kCaptionTag = 10;

    /** A new scene holding one main menu; the caller wraps it in a slide-in transition. */
    static ke::Scene* scene();
    static StartScene* create();
    ~StartScene() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchMoved(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    void onTouchCancelled(ke::Touch* touch) override;
    /** Closes the panel on top (missions, album, an idle download screen) or asks the host to quit. */
    void keyBackClicked() override;
    const char* sceneMusic() const override { return "bg_sound.mp3"; }

    /** Loads (or unloads) "Start/start_play.plist", "Start/start_btn.plist" and "Start/start_<lang>.plist". */
    static void addFrameCache(bool load);

    /** Handler of every small menu item. */
    void doMenu(ke::Ref* sender);
    /** Leaves the menu for play: download screen, clearance screen, level select or the next level. */
    void goPlay();
    /**
     * The pack check: when the folder "tmpDir/<name>" of the writable folder is missing or holds
     * too few entries, the download screen opens for "/quillbrook/<name>.zip". Returns whether the
     * pack is missing.
     */
    bool checkDownPng(const std::string& name);
    /** Recounts the collection badge (also the observer of "check_start_collect_num"). */
    void changeNumCollect(ke::Ref* sender = nullptr);
    /** Grants the rewarded-video tool of the day. */
    void updateReward();
    /** The periodic shine of the title and the big buttons. */
    void doShine(float dt);
    /** One twinkle of the star around the title; it runs again by itself. */
    void doStars();
    /** Shows or hides the four shine sprites. */
    void DeleteSprite(bool show);
    /** The menu lock goes back to idle. */
    void changeiChooseToolIndex(float dt = 0.0f);

    /** True when (x, y) lies in the node's content box centred on its position, edges included. */
    static bool isInside(ke::Node* node, float x, float y);

    // Requests and their replies.
    void requestServerDate();
    void serverDateCallBack(ke::HttpClient* client, ke::HttpResponse* response);
    /** The start-up activity check: compares the activity's start with the stored one. */
    void requestActivityState2();
    void activityStateCallBack2(ke::HttpClient* client, ke::HttpResponse* response);
    /** The entry into the weekly race. */
    void requestActivityState();
    void activityStateCallBack(ke::HttpClient* client, ke::HttpResponse* response);

    // ---- state (read by tests) --------------------------------------------------------------
    /** Menu lock: -1 idle, else the tag of the item being handled minus 1000. */
    int iChooseToolIndex = -1;
    /** Chapter of the active slot. */
    int _iScene = 0;
    /** Level inside the chapter. */
    int currentLevel = 0;
    int score = 0;
    /** Levels in the finished chapters. */
    int total = 0;
    /** 0 while a touch that began on the play button stays on it, -1 otherwise. */
    int playTouchState = -1;
    /** True while a touch that began on the two-player button stays on it. */
    bool pvpTouchState = false;
    /** Set once a big button was released; cleared only when a download screen opened by play closes. */
    bool m_bIstouched = false;
    /** Unlocked collection pictures not yet collected. */
    int uncollectedCount = 0;
    /** The start-up check saw an activity whose start differs from the stored one. */
    bool newActivity = false;

protected:
    StartScene();
    bool init();

private:
    void initSprite();
    void addBigButtons(float width, float height);
    void menuAction(ke::MenuItem* item);
    void musicToggle(ke::MenuItem* item);
    void dropPanel(ke::Layer* panel, int tag);
    void pulseThen(ke::Node* node, ke::Node* caption, ke::Node* flash, void (StartScene::*then)());
    void openWeekRace(bool online, const char* toast = nullptr);
    bool leaving() const;
    void releaseAfterDownload();
    void leaveTo(ke::Scene* next, bool fromTop, float seconds);
    std::string levelText() const;

    StartItems m_items;
    StartShine m_shine;
    ke::Menu* m_menu = nullptr;
    ke::Node* m_buttons = nullptr;
    ke::Sprite* m_play = nullptr;
    ke::Sprite* m_playCaption = nullptr;
    ke::Sprite* m_pvp = nullptr;
    ke::Sprite* m_pvpCaption = nullptr;
    bool m_waitingForDownload = false;
    bool m_left = false;
};
