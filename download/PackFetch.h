// One picture pack arriving, the same way for every screen that fetches one: the download folder,
// the host's network check, the package downloader, its progress, errors and success, and the
// completeness check of the unpacked folder. The screens only show what it reports.
#pragma once

#include "download/MyAssetsManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

/** What a screen hears from its pack fetch; every call comes on the game thread. */
class PackFetchListener {
public:
    using ErrorCode = MyAssetsManagerDelegateProtocol::ErrorCode;
    virtual ~PackFetchListener() = default;

    /**
     * The host answered the network check asked for by PackFetch::askNetwork (or the answer wait
     * ran out, which counts as offline). AppState::isConnectNetWork holds the answer already. The
     * screen starts the download (PackFetch::start) or says that the network is missing.
     */
    virtual void onNetworkReport(bool online) = 0;
    /** A progress report of the running download, 0..100 (the same percent may come twice). */
    virtual void onProgress(int percent) = 0;
    /** The download or the unpacking failed; the run is over. */
    virtual void onError(ErrorCode code) = 0;
    /** The archive is unpacked and the pack's folder passes its completeness check. */
    virtual void onSuccess() = 0;
    /** The archive is unpacked, but the pack's folder still fails its check (it held another pack). */
    virtual void onIncomplete() = 0;
};

/**
 * The controller a screen keeps as a member, with the screen as its listener. The screen names the
 * pack (setPack), asks the host about the network (askNetwork), forwards its per-frame update
 * (updateNet) and, on a report of the network, starts the download (start). The downloader lives in
 * a Slot: the fetch's own, or one that several screens of a kind share so that the next screen
 * finds (and may stop) the run of the one before.
 */
class PackFetch final : private MyAssetsManagerDelegateProtocol {
public:
    /** The pack being fetched: its folder under the download folder, its archive and its check. */
    struct Pack {
        std::string folder;
        /** The full address of the archive. */
        std::string archiveUrl;
        /** Entries a listing of the complete folder yields, "." and ".." counted. */
        int entriesNeeded = 0;
        /**
         * Top-level names the archive may install besides `folder` (a race pack's difference
         * list); every other entry of the archive is skipped. With no folder, anything installs.
         */
        std::vector<std::string> alsoInstalls = {};
    };

    /** Where a fetch keeps its downloader. */
    class Slot final {
    public:
        MyAssetsManager* get() const { return m_manager.get(); }
        /** Stops the run (its worker aborted and joined) and drops the downloader. */
        void destroy() { m_manager.reset(); }

    private:
        friend class PackFetch;
        std::unique_ptr<MyAssetsManager> m_manager;
    };

    /** The downloader's connection time-out, as every screen sets it. */
    static constexpr unsigned kConnectSeconds = 30;

    /**
     * `netCheckCode` is the host's network check of the screen (HostCodes::kNetCheck...). With no
     * `shared` slot the fetch keeps its downloader to itself and drops it when it goes.
     */
    PackFetch(PackFetchListener& listener, int netCheckCode, Slot* shared = nullptr);
    ~PackFetch() override;
    PackFetch(const PackFetch&) = delete;
    PackFetch& operator=(const PackFetch&) = delete;

    void setPack(Pack pack) { m_pack = std::move(pack); }
    const Pack& pack() const { return m_pack; }

    /**
     * A pack of the normal game in `folder`, checked by the rule of chapter `chapter` (LevelPacks).
     * The archive installs `folder` and the folder its own name stands for (they differ only when
     * the opener left another pack's address).
     */
    static Pack chapterPack(const std::string& folder, const std::string& archiveUrl, int chapter);

    // ---- the folder and the check -----------------------------------------------------------------

    /** Makes sure the download folder exists (mode 0755) and returns its path (no trailing slash). */
    std::string prepareFolder();
    /** Whether the pack's folder passes its check (a pack without a folder needs nothing). */
    bool isComplete() const;

    // ---- the network check ----------------------------------------------------------------------

    /**
     * A wait after which a network check the host left unanswered counts as offline (0: wait for
     * ever, the default).
     */
    void setAnswerTimeout(float seconds) { m_answerSeconds = seconds; }
    /** Drops a report the host gave before, then asks the host whether the network is up. */
    void askNetwork();
    bool waitingForNetwork() const { return m_waitedSeconds >= 0.0f; }
    /** Forgets the question: a late answer starts nothing. */
    void cancelNetworkWait() { m_waitedSeconds = -1.0f; }
    /**
     * Per frame: takes the host's network report. While a check is pending it answers the check
     * (listener onNetworkReport) and nullopt is returned; a report nobody asked for is returned to
     * the screen, which may have questions of its own.
     */
    std::optional<bool> updateNet(float dt);

    // ---- the download -----------------------------------------------------------------------------

    /** The downloader in the slot, made anew for the pack when there is none or `fresh` is set. */
    MyAssetsManager* downloader(bool fresh);
    /** Starts a fresh run for the pack: a new downloader into the download folder, then update. */
    void start();
    /** Stops this fetch's run: no message of it reaches the listener afterwards. */
    void stop();
    /** Whether the downloader in the slot reports to this fetch. */
    bool ownsRun() const;
    /** Stops the run and drops the downloader of the slot. */
    void destroyDownloader() { slot().destroy(); }

private:
    Slot& slot() const { return *m_slot; }
    void onError(ErrorCode code) override;
    void onProgress(int percent) override;
    void onSuccess() override;

    PackFetchListener& m_listener;
    int m_netCheckCode;
    Pack m_pack;
    float m_answerSeconds = 0.0f;
    /** Seconds since the network check was asked for (negative: none pending). */
    float m_waitedSeconds = -1.0f;
    Slot m_ownSlot;
    Slot* m_slot;
};
