// The package downloader: fetches one zip package of pictures on a worker thread (or on the game
// thread, a step a frame, as in the browser), unpacks it into a folder of the writable storage and
// reports progress, errors and success on the game thread.
#pragma once

#include "engine/base/Ref.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <deque>
#include <string>
#include <thread>
#include <vector>

class MyAssetsManager;

/** What a screen hears from its downloader; every call comes on the game thread. */
class MyAssetsManagerDelegateProtocol {
public:
    virtual ~MyAssetsManagerDelegateProtocol() = default;
    enum class ErrorCode { CREATE_FILE = 0, NETWORK = 1, NO_NEW_VERSION = 2, UNCOMPRESS = 3 };
    virtual void onError(ErrorCode code) {}
    virtual void onProgress(int percent) {}
    virtual void onSuccess() {}
};

class MyAssetsManager {
public:
    using ErrorCode = MyAssetsManagerDelegateProtocol::ErrorCode;

    /** Name of the package file in the storage folder while it downloads and unpacks. */
    static constexpr const char* kTempPackageName = "zentrova-update-temp-package.zip";

    // Limits of an archive, far above the real packs (the largest has about 200 entries and
    // unpacks to about 8 MB): a package beyond them is refused as damaged or hostile.
    static constexpr long kMaxEntries = 20000;
    static constexpr std::uint64_t kMaxEntryBytes = 64ull << 20;  // one entry, unpacked
    static constexpr std::uint64_t kMaxTotalBytes = 1ull << 30;   // the whole archive, unpacked
    /** The version file is a few bytes; a longer reply is not a version file. */
    static constexpr std::size_t kMaxVersionBytes = 1024;
    /** A transfer that receives fewer than kStallBytes in any kStallSeconds fails as a network error. */
    static constexpr long kStallSeconds = 30;
    static constexpr long long kStallBytes = 1024;

    /** One message from the worker to the game thread. */
    struct _Message {
        enum Kind { Success = 0, RecordVersion = 1, Progress = 2, Error = 3 };
        Kind kind = Success;
        int value = 0; // percent or error code
        std::string text; // the version to record
    };

    /**
     * The game-thread side of the downloader: a queue of messages under a mutex, drained one
     * message per frame by a per-frame callback from construction until it is unscheduled.
     */
    class Helper : public ke::Ref {
    public:
        explicit Helper(MyAssetsManager* owner);
        ~Helper() override;
        void post(_Message message);
        /** Takes the oldest message and handles it (one per call). */
        void update(float dt);
        /** Stops the per-frame callback and drops what is queued. */
        void unschedule();
        bool isScheduled() const { return m_scheduled; }
        std::size_t pendingCount();

    private:
        MyAssetsManager* m_owner;
        std::mutex m_mutex;
        std::deque<_Message> m_queue;
        bool m_scheduled = false;
    };

    MyAssetsManager(const std::string& packageUrl, const std::string& versionFileUrl, const std::string& storagePath);
    virtual ~MyAssetsManager();
    MyAssetsManager(const MyAssetsManager&) = delete;
    MyAssetsManager& operator=(const MyAssetsManager&) = delete;

    /** Fetches the version file (blocking, bounded by the time-outs); true when it arrived. */
    virtual bool checkUpdate();
    /** Starts a check-download-unpack run on a worker thread; returns at once. */
    virtual void update();

    /** Forgets the worker marker so that a later update starts a new run (the old one is aborted and joined first). */
    void removeupdate();
    /** Stops a run from the outside: aborts the transfer, joins the worker, unschedules the pump. */
    void removeHelperUpdate();
    /** Clears "current-version-code". */
    void deleteVersion();

    void setDelegate(MyAssetsManagerDelegateProtocol* delegate) { m_delegate = delegate; }
    MyAssetsManagerDelegateProtocol* getDelegate() const { return m_delegate; }
    void setConnectionTimeout(unsigned seconds) { m_connectionTimeout = seconds; }
    unsigned getConnectionTimeout() const { return m_connectionTimeout; }
    void setPackageUrl(const std::string& url) { m_packageUrl = url; }
    const std::string& getPackageUrl() const { return m_packageUrl; }
    void setStoragePath(const std::string& path);
    const std::string& getStoragePath() const { return m_storagePath; }
    void setVersionFileUrl(const std::string& url) { m_versionFileUrl = url; }
    const std::string& getVersionFileUrl() const { return m_versionFileUrl; }
    const std::string& getVersion() const { return m_version; }
    /** The window in which a transfer must receive kStallBytes or fail (tests shorten it). */
    void setStallTimeout(long seconds) { m_stallSeconds = seconds > 0 ? seconds : kStallSeconds; }

    /**
     * The top-level names (folders or files) an archive of this downloader may install; an entry
     * under any other name is skipped with a log line. Empty (the default): every name.
     */
    void setInstallOnly(std::vector<std::string> names) { m_installOnly = std::move(names); }
    const std::vector<std::string>& getInstallOnly() const { return m_installOnly; }

    /**
     * Runs on the game thread instead of a worker: the version file and the package come through
     * the HTTP client's streamed replies (the package written to its file as it arrives), the
     * unpacking goes kUnpackSliceBytes a frame. The messages, their order, the checks and the
     * limits are those of a worker's run. Always so in the browser, which has no threads; set
     * before update().
     */
    void setRunOnGameThread(bool on);
    bool runsOnGameThread() const { return m_onGameThread; }
    /** What the unpacking of a game-thread run does in one frame, at most (bytes written). */
    static constexpr std::size_t kUnpackSliceBytes = 256 * 1024;

    /** Whether a run is going on (a worker's or one on the game thread). */
    bool isBusy() const { return m_busy.load(); }
    Helper* helper() const { return m_helper; }

    /**
     * Unpacks `zipPath` into `storagePath`: every entry checked (name, count, sizes, CRC) into a
     * staging folder first, then each finished top-level folder moved into place in one rename.
     * Folders are made with mode 0755 and files with 0644 (less where the umask says so). With
     * `installOnly` not empty, entries under other top-level names are skipped with a log line.
     * False with a log line on any failure; nothing outside the storage folder is touched.
     */
    static bool uncompressArchive(const std::string& zipPath, const std::string& storagePath,
                                  const std::atomic<bool>* abort = nullptr,
                                  const std::vector<std::string>& installOnly = {});
    /** Whether an archive entry name stays inside the folder it is unpacked into. */
    static bool isSafeEntryName(const std::string& name);

    /**
     * uncompressArchive a slice at a time, with the same checks and the same outcome: each step
     * unpacks about `budget` bytes (an entry's header counts as kEntryCost), so a caller on the
     * game thread keeps its frames short. Dropped before the end, it leaves nothing behind.
     */
    class ArchiveUnpack {
    public:
        enum class Result { Running, Done, Failed };
        static constexpr std::size_t kEntryCost = 4096;

        ArchiveUnpack(std::string zipPath, std::string storagePath, const std::atomic<bool>* abort = nullptr,
                      std::vector<std::string> installOnly = {});
        ~ArchiveUnpack();
        ArchiveUnpack(const ArchiveUnpack&) = delete;
        ArchiveUnpack& operator=(const ArchiveUnpack&) = delete;

        /** Unpacks the next slice (at least one piece of work, however small the budget). */
        Result step(std::size_t budget);
        Result result() const { return m_result; }

    private:
        bool open();
        bool next();
        Result finish();
        Result fail(const char* what, const std::string& name);
        void release();

        std::string m_zipPath;
        std::string m_storagePath;
        const std::atomic<bool>* m_abort;
        std::vector<std::string> m_installOnly;
        std::vector<std::string> m_topLevel;
        std::vector<char> m_chunk;
        std::string m_staging;
        void* m_zip = nullptr; // unzFile
        std::uint64_t m_entries = 0;
        std::uint64_t m_index = 0;
        std::uint64_t m_total = 0;
        std::uint64_t m_entryBytes = 0;
        int m_rc = 0;
        bool m_entryOpen = false;
        std::FILE* m_out = nullptr;
        std::string m_name;
        std::string m_dest;
        Result m_result = Result::Running;
    };

private:
    friend class Helper;
    struct GameThreadRun;
    void handle(const _Message& message);
    // The run on the game thread (setRunOnGameThread): one step per frame from the pump.
    void startGameThreadRun(std::string downloadedVersion, std::string downloadedUrl);
    void stepGameThreadRun();
    void requestVersion();
    void versionArrived(bool complete, long status, const std::string& error);
    void requestPackage();
    void packageArrived(bool complete, long status, const std::string& error);
    void startUnpacking();
    void reportProgress();
    void endGameThreadRun();
    void workerMain(std::string downloadedVersion, std::string downloadedUrl);
    bool fetchVersion();
    /** Runs a prepared transfer with the run's time-outs and releases the handle; `status` gets the reply's. */
    int performTransfer(void* curl, long& status) const;
    bool downLoad();
    /** One transfer of the package into the temporary file (resumed when a partial file of the same
     *  reply is there); `rangeRefused` when the server answered that range with 416 (nothing queued). */
    bool transferPackage(bool& rangeRefused);
    bool uncompress();
    void queue(_Message message);
    void queueError(ErrorCode code);
    void stopWorker();
    std::string tempPackagePath() const { return m_storagePath + kTempPackageName; }

    std::string m_storagePath;
    std::string m_version;
    std::string m_packageUrl;
    std::string m_versionFileUrl;
    std::string m_downloadedVersion;
    unsigned m_connectionTimeout = 0;
    long m_stallSeconds = kStallSeconds;
    std::vector<std::string> m_installOnly;
    MyAssetsManagerDelegateProtocol* m_delegate = nullptr;
    Helper* m_helper = nullptr;

    std::thread m_worker;
#ifdef __EMSCRIPTEN__
    bool m_onGameThread = true;
#else
    bool m_onGameThread = false;
#endif
    std::unique_ptr<GameThreadRun> m_run;
    std::atomic<bool> m_busy{false};
    /** Set by a stop; the transfer's write and progress callbacks and the unpack loop check it. */
    std::shared_ptr<std::atomic<bool>> m_abort;
};
