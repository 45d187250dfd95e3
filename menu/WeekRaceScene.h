// The weekly race: one card per race mode in a paged strip, an online view (the running activity's
// modes) and a local view (packs saved for offline play), the race clock in the header, cleared
// modes locked while their clock runs; a card downloads its mode's pack when needed and leads
// into play.
#pragma once

#include "download/PackFetch.h"
#include "menu/RaceCards.h"
#include "menu/RaceHeader.h"
#include "menu/RaceListFetch.h"
#include "menu/RacePacks.h"
#include "widgets/MyScrollView.h"

#include "engine/scene/Layer.h"

#include <memory>
#include <string>

namespace ke {
class HttpClient;
class HttpResponse;
class LabelBMFont;
class Layer;
class MenuItemImage;
class Node;
class Ref;
class Scene;
class Sprite;
class Touch;
} // namespace ke

/**
 * One layer in a scene of its own. Views: online (AppState::isConnect true, plain keys, the
 * activity's modes) and local (isConnect false, "_local" keys, the saved packs, each card with the
 * package number of its own entry). Two flags bound what the player can do: the action lock
 * iChooseToolIndex (-1 idle) and iProgress (above 0 while a pack downloads; then only back, which
 * asks to stop, and the strip work). The confirmation dialogs post notifications that this scene
 * observes while on stage (savePng, deletePng, stopDownload).
 */
class WeekRaceScene : public ke::Layer, public MyScrollViewDelegate, public PackFetchListener {
public:
    // ---- menu items (tag - 1000 is the action lock's value while one is handled) --------------
    static constexpr int kBackTag = 1000;
    static constexpr int kHelpTag = 1001;
    static constexpr int kShareTag = 1002;
    static constexpr int kRankTag = 1003;
    static constexpr int kSaveTag = 1010;
    static constexpr int kDeleteTag = 1011;
    static constexpr int kOnlineTabTag = 1012;
    static constexpr int kLocalTabTag = 1013;

    // ---- nodes of the scene ---------------------------------------------------------------------
    static constexpr int kCardTag = 1101;      ///< + card index, in the strip's content
    static constexpr int kCoverTag = 1151;     ///< + card index, on the card
    static constexpr int kTimerLabelTag = 1201; ///< + card index, on the card
    static constexpr int kTimerBarTag = 1251;  ///< + card index, on the card
    static constexpr int kDotOnTag = 1301;     ///< + card index
    static constexpr int kDotTag = 1311;       ///< + card index
    static constexpr int kRaceTimeTag = 1007;
    static constexpr int kExplainTag = 999;
    static constexpr int kScoreFrameTag = 10016;
    static constexpr int kScoreLabelTag = 1008; ///< on the score frame
    static constexpr int kEmptyTextTag = 1;
    static constexpr int kWarnTag = 1009;
    static constexpr int kHelpLayerTag = 2000;
    static constexpr int kDimTag = 90000;
    static constexpr int kStopDialogTag = 90001;
    static constexpr int kProgressTag = 4444;   ///< on the card being downloaded
    static constexpr int kMenuTag = 20;
    static constexpr int kPagerTag = 21;
    static constexpr int kCaptionTag = 10;      ///< the caption of a tab or the action button
    static constexpr int kBadgeTag = 11;        ///< the "!" of a card whose pack is missing
    static constexpr int kTitleTag = 12;        ///< the title on a card

    static constexpr const char* kTickNotification = "UPDATE_TIME_WEEK_RACE";
    /** Names for script paths: the race layer, and the strip's content holding the cards. */
    static constexpr const char* kLayerName = "race";
    static constexpr const char* kCardsName = "cards";

    /** A new scene holding one race scene; in the online view it asks the server for the race clocks. */
    static ke::Scene* scene();
    static WeekRaceScene* create();
    ~WeekRaceScene() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchMoved(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    void onTouchCancelled(ke::Touch* touch) override;
    /** Closes the lock notice or the help page; does nothing while a pack downloads; else the main menu. */
    void keyBackClicked() override;

    /** Loads (or unloads) "race/race.plist" and "Start/start_btn.plist". */
    static void addFrameCache(bool load);

    // ---- views and cards ------------------------------------------------------------------------
    /** The header in its online or local look, and the card list rebuilt. */
    void setNative(bool online);
    /** Rebuilds the card list of the local or the online view. */
    void refreshContainer(bool local);
    /** Card `page` is on show: its dot, iCurRace, AppState::iCurMode and the action button. */
    void changePage(int page);
    /** The strip settled on `page`. */
    void scrollViewProof(int page) override;

    /** The race clock's tick: header clock, card timers, and modes whose lock ran out opened again. */
    void updateLvTime(ke::Ref* sender = nullptr);
    void updateTitleTimer(const std::string& text);
    void updateItemTimer(int card, const std::string& text);
    void updateTitleScore(const std::string& text);
    void showCoverTimer(int card, bool shown);

    /** The race countdown's text (RaceClock::raceTimeText). */
    static std::string raceTimeText(long seconds);
    /** A card's lock text (RaceClock::cardTimeText). */
    static std::string cardTimeText(long seconds);

    // ---- buttons --------------------------------------------------------------------------------
    void doMenu(ke::Ref* sender);
    /** The action lock goes back to idle (the dialogs call it when they close). */
    void changeiChooseToolIndex(float dt = 0.0f);

    // ---- the server -----------------------------------------------------------------------------
    /** The activity request of the online tab. */
    void requestActivityState();
    void activityStateCallBack(ke::HttpClient* client, ke::HttpResponse* response);
    /** One countdown request per race card of the activity. */
    void requestServerRemainTime();

    // ---- packs, saving, playing -----------------------------------------------------------------
    /**
     * Sets AppState's pack fields for `mode` from `package` and returns whether the pack is on the
     * device; fetches the mode's difference list when the pack is there without it.
     */
    bool alreadyDownload(int mode, int package);
    /** alreadyDownload with the mode's package number in AppState. */
    bool alreadyDownload(int mode);
    /** Plays the card on show, downloading its pack first when needed. */
    void downPng();
    /** Per frame: takes the host's network report asked for by downPng and starts the download. */
    void updateNet(float dt);
    void doUpDown();
    void initDownloadDir();
    /** The downloader shared by the race scenes, for the pack on show; a fresh one on request. */
    MyAssetsManager* getAssetManager(bool fresh);
    /** The shared downloader when there is one (tests look at it). */
    static MyAssetsManager* assetManager();
    void onNetworkReport(bool online) override;
    void onProgress(int percent) override;
    void onError(ErrorCode code) override;
    void onSuccess() override;
    /** The archive did not complete the pack: the card says "unzip err", as for an unpack failure. */
    void onIncomplete() override;
    /** After a download: play when the difference list is there, else fetch it first. */
    void checkPlist();
    /** Fetches the current mode's difference list; with `thenPlay` play follows once it is written. */
    void updownplist(bool thenPlay = false);
    /** Level select or the play scene of the mode on show. */
    void goLevel();
    /** "SAVE_WEEK_RACE_LOCAL": the pack on show joins the saved packs. */
    void savePng(ke::Ref* sender = nullptr);
    /** "DELETE_WEEK_RACE_LOCAL": the saved pack on show is forgotten (its files stay). */
    void deletePng(ke::Ref* sender = nullptr);
    /** "STOP_DOWNLOAD": the download is abandoned and the race left for the main menu. */
    void stopDownload(ke::Ref* sender = nullptr);

    /** The sum of the cards' mode scores in the key form of the view. */
    int raceScore() const;
    /** The package number card `card` plays: its saved entry's in the local view, the mode's in the online view. */
    int cardPackage(int card) const;
    /** Whether card `card`'s mode is cleared (its over flag in the key form of the view). */
    bool cardOver(int card) const;
    /** True in the online view. */
    bool isOnline() const { return m_online; }
    /** The card sprite of card `card`, or nullptr. */
    ke::Sprite* card(int card) const;
    MyScrollView* pager() const { return m_cards.pager(); }
    ke::MenuItemImage* actionButton() const { return m_header.actionButton(); }

    // ---- state (read by tests) ------------------------------------------------------------------
    /** The card on show. */
    int iCurRace = 0;
    /** Cards in the strip. */
    int itotal = 0;
    /** 0 while a touch that began on the card on show is still a tap, -1 otherwise. */
    int tapState = -1;
    /** Action lock: -1 idle, else the tag of the button being handled minus 1000 (0: a card). */
    int iChooseToolIndex = -1;
    /** Last download percentage; above 0 while a pack downloads. */
    int iProgress = 0;

protected:
    WeekRaceScene();
    bool init();

private:
    void initSprite();
    void initMenu();
    void setActionButton(bool save);
    void updateActionButton();
    /** The stored slot number the card keys use. */
    int storedSlot() const;
    /** The card key of the view ("user_%d_key_race_cur" or its local form). */
    std::string cardKey() const;
    /** The "_local" number of card `card`'s keys (its saved package; unused online). */
    int cardLevelNum(int card) const;
    void openMode(int card);
    void removeProgressLabel();
    void showDialog(ke::Layer* dialog, int tag);
    void menuAction(ke::Node* item);
    void leaveToMenu();
    void replaceWith(ke::Scene* next, bool fromTop, float seconds);
    void stopRun();
    /** The pack on show as AppState's pack fields name it. */
    PackFetch::Pack currentPack() const;

    bool m_online = true;
    bool m_leaving = false;
    bool m_downloadedOnce = false;
    std::string m_storagePath;
    RacePacks::Saved m_saved;
    RaceHeader m_header;
    RaceCards m_cards;
    ke::LabelBMFont* m_progressLabel = nullptr;
    PackFetch m_fetch;
    RaceListFetch m_list;
};
