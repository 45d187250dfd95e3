// The result screen: scores the round just played, moves the save slot's progress (score, chapter,
// level, pack flags, missions, weekly race), reports the round to the host, shows the outcome and
// leaves for the next screen on a tap.
#pragma once

#include "download/PackFetch.h"
#include "progression/RoundResult.h"

#include "engine/scene/Layer.h"

#include <memory>
#include <string>

namespace ke {
class HttpClient;
class HttpResponse;
class LabelBMFont;
class MenuItem;
class Node;
class Ref;
class Scene;
class Touch;
} // namespace ke

/**
 * Everything is decided once, in initSprite, when the screen enters the stage; afterwards the
 * screen waits for a tap and leaves through goLevel.
 */
class ResultScene : public ke::Layer, public PackFetchListener {
public:
    // ---- tags -------------------------------------------------------------------------------
    static constexpr int kTitleTag = 1018;
    static constexpr int kResultLineTag = 1019;
    static constexpr int kRewardTag = 1021;
    static constexpr int kRewardIconTag = 1024;
    static constexpr int kTapHintTag = 1017;
    static constexpr int kClearanceMessageTag = 1025;
    static constexpr int kClearanceTipTag = 1026;
    static constexpr int kDimLayerTag = 90000;
    static constexpr int kEvaluateTag = 2000;
    // The download offer.
    static constexpr int kDownloadButtonTag = 1022;
    static constexpr int kBackButtonTag = 1023;
    static constexpr int kOfferTipTag = 1027;
    static constexpr int kOfferMenuTag = 1028;
    static constexpr int kProgressLabelTag = 1029;
    /** Seconds the screen waits for the host's network report before it counts as offline. */
    static constexpr float kNetAnswerSeconds = 10.0f;

    // ---- result kinds (what level select receives) ------------------------------------------
    static constexpr int kLost = RoundResult::kLost;
    static constexpr int kWon = RoundResult::kWon;
    static constexpr int kChapterDone = RoundResult::kChapterDone;
    static constexpr int kCleared = RoundResult::kCleared;

    /** Seconds a special mode's race level waits after its last level was won. */
    static constexpr int kRaceRestartSeconds = RoundResult::kRaceRestartSeconds;

    /**
     * A new scene holding a new result layer. After a win: (true, chapter, position, steps left,
     * tool used); after a loss: (false, chapter, position, differences found, false).
     */
    static ke::Scene* scene(bool isWin, int chapterIndex, int levelInChapter, int roundValue, bool toolUsed);
    static ResultScene* create(bool isWin, int chapterIndex, int levelInChapter, int roundValue, bool toolUsed);
    ~ResultScene() override;

    /** The result layer most recently made (nullptr once it is gone). */
    static ResultScene* instence;
    /** The rank-post address built by the latest initSprite. */
    static std::string sUrlPK;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    void keyBackClicked() override;

    /** Scores the round and builds the screen (run once, when the screen enters the stage). */
    void initSprite();
    /** Leaves for the next screen (at most once). */
    void goLevel();
    /** Consumes the host's network reports. */
    void updateNet(float dt);

    /**
     * The pack check at the end of a pack chapter: stores the round value, puts the download
     * folder in front of the search paths and opens the next chapter when the pack's folder is
     * complete. Returns whether the pack is present.
     */
    bool doPubUpDown(const char* roundValueKeyFormat, const char* packFolder, const char* packFlagFormat,
                     const char* zipUrl);
    /** Fills downloadDir (writable folder + "tmpDir"), creating the folder when it cannot be opened. */
    void initDownloadDir();
    /** The downloader the result screens share, made anew when there is none or `forceNew` is set. */
    MyAssetsManager* getAssetManager(bool forceNew);
    /** The downloader in the class-wide slot (nullptr when none). */
    static MyAssetsManager* sharedAssetManager();
    /** Stops and drops the class-wide downloader. */
    static void destroyAssetManager();

    /** Click handler of the download (1022) and back (1023) buttons. */
    void doMenu(ke::Ref* sender);
    /** The buttons' action after the pop animation. */
    void menuCallBack(ke::Node* sender);
    /** Starts the download when the network is there; else the offer comes back with a toast. */
    void doUpDown();

    void onNetworkReport(bool online) override;
    void onProgress(int percent) override;
    void onSuccess() override;
    /** The archive did not complete the pack: the next chapter opens all the same (level select checks again). */
    void onIncomplete() override;
    void onError(ErrorCode code) override;

    /** Queues the rank post (sUrlPK) with the HTTP client. */
    void threadStart();
    void onHttpRequestCompleted(ke::HttpClient* client, ke::HttpResponse* response);
    /** The game-activity notice after the last level of a special mode. */
    void postModeTongguan();

    /**
     * The rank-post address of the current slot: its normal score, or in the weekly race the sum of
     * the scores of the race's modes (difficulty 1). Level select's race-rank button posts it too.
     */
    static std::string rankUrl(bool specialMode);

    /** Absolute number of the level played (normal levels: chapters of startSizeArr). */
    int levelNo() const;

    // ---- state (read by tests and scripts) --------------------------------------------------
    bool isWin = false;
    int chapterIndex = 0;
    int levelInChapter = 0;
    int roundValue = 0;
    bool toolUsed = false;
    int resultKind = 0;
    bool leaving = false;
    ke::LabelBMFont* progressLabel = nullptr;
    std::string downloadDir;
    ke::MenuItem* backButton = nullptr;
    int pressedTag = -1;
    ke::MenuItem* downloadButton = nullptr;
    bool ownsAssetManager = false;
    int downloadPercent = 0;
    bool netNoticePending = false;

    /** Whether the tap hint ("level_tag") was added. */
    bool tapHintShown() const { return getChildByTag(kTapHintTag) != nullptr; }

    /** Whether the download offer is on the screen. */
    bool offerShown() const { return getChildByTag(kOfferMenuTag) != nullptr; }

protected:
    ResultScene();
    bool init(bool won, int chapter, int position, int value, bool tool);

private:
    void winInChapter();
    void winChapterEnd();
    void winSpecialMode();
    void lose();
    void winCommon();
    void checkMission();
    void sendRoundReport(bool won);
    void addTapHint();
    void showEvaluate();
    void buildRankUrl();
    std::string playTimeKey() const;
    /** The round as the fields above describe it. */
    RoundResult round() const;
    void showDownloadOffer();
    /** Back to "offered": both buttons work again. */
    void reoffer();

    /** The downloader of the result screens: a screen that follows finds the run of the one before. */
    static PackFetch::Slot s_assetManager;
    PackFetch m_fetch;
    bool m_rankPosted = false;

    bool m_tapHintDue = false;
    bool m_built = false;
};
