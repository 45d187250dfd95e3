// The package downloader: version check, package transfer (resumable), checked unpacking into a
// staging folder, and the message pump that hands the results to the game thread.
#include "download/MyAssetsManager.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/io/WritableChanges.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/NetworkActivity.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif
#include <unzip.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDownloadedVersionKey = "downloaded-version-code";
// The address of the package the downloaded version belongs to: a complete package on disk is
// only unpacked again for the same address.
constexpr const char* kDownloadedUrlKey = "downloaded-package-url";
constexpr const char* kCurrentVersionKey = "current-version-code";

// Package files of the runs in progress: two runs never write the same file.
std::mutex s_tempFilesMutex;
std::set<std::string> s_tempFilesInUse;

bool claimTempFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_tempFilesMutex);
    return s_tempFilesInUse.insert(path).second;
}

void releaseTempFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_tempFilesMutex);
    s_tempFilesInUse.erase(path);
}

void curlGlobalInit()
{
    static std::once_flag once;
#ifndef __EMSCRIPTEN__
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
#endif
}

bool isSuccessStatus(long status) { return status >= 200 && status < 300; }

constexpr long kTransferBufferBytes = 256L * 1024;

// ---- stalls ------------------------------------------------------------------------------------

// The bytes a transfer received over the last window: fewer than kStallBytes in a whole window is a
// stall. curl's own low-speed limit averages over its window, which a server that trickles a few
// bytes now and then passes; this counts the bytes that really came in the window. Samples are
// taken in the transfer's progress callback (curl calls it at least once a second, also while
// nothing arrives), or once a frame in a game-thread run, at most one every tenth of a second.
class StallWatch {
public:
    explicit StallWatch(long windowSeconds) : m_window(std::chrono::seconds(windowSeconds)) {}

    /** True when the transfer, `received` bytes so far, brought fewer than kStallBytes in the last window. */
    bool stalled(long long received)
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_samples.empty() || now - m_samples.back().first >= std::chrono::milliseconds(100))
            m_samples.emplace_back(now, received);
        // Keep the newest sample from before the window as its start.
        const auto edge = now - m_window;
        while (m_samples.size() >= 2 && m_samples[1].first <= edge) m_samples.pop_front();
        if (m_samples.front().first > edge) return false; // not a whole window yet
        const long long inWindow = received - m_samples.front().second;
        if (inWindow >= MyAssetsManager::kStallBytes) return false;
        if (!m_reported) {
            m_reported = true;
            ke::Log::warning("download stalled: %lld bytes in the last %lld s", static_cast<long long>(inWindow),
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(m_window).count()));
        }
        return true;
    }

private:
    std::chrono::steady_clock::duration m_window;
    std::deque<std::pair<std::chrono::steady_clock::time_point, long long>> m_samples;
    bool m_reported = false;
};

#ifndef __EMSCRIPTEN__
// ---- version file (a worker's run, through curl) ----------------------------------------------

struct VersionSink {
    explicit VersionSink(long stallSeconds) : stall(stallSeconds) {}
    std::string text;
    bool tooLong = false;
    const std::atomic<bool>* abort = nullptr;
    StallWatch stall;
};

int versionProgress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<VersionSink*>(user);
    if (sink->abort && sink->abort->load()) return 1;
    return sink->stall.stalled(now) ? 1 : 0;
}

size_t writeVersion(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<VersionSink*>(user);
    const size_t bytes = size * count;
    if (sink->abort && sink->abort->load()) return 0;
    if (sink->text.size() + bytes > MyAssetsManager::kMaxVersionBytes) {
        sink->tooLong = true;
        return 0;
    }
    sink->text.append(data, bytes);
    return bytes;
}

// ---- package transfer (a worker's run, through curl) ------------------------------------------

struct PackageSink {
    explicit PackageSink(long stallSeconds) : stall(stallSeconds) {}
    std::string path;
    FILE* file = nullptr;
    CURL* curl = nullptr;
    curl_off_t resumeFrom = 0;   // bytes already on disk that the range request asked to keep
    curl_off_t written = 0;      // bytes of the whole file on disk
    std::string etag;            // from the reply's headers
    std::string etagPath;        // where the ETag of a partial file is kept
    std::string url;
    bool started = false;
    bool badStatus = false;
    bool writeFailed = false;
    int lastPercent = -1;
    const std::atomic<bool>* abort = nullptr;
    MyAssetsManager::Helper* helper = nullptr;
    StallWatch stall;
};

size_t headerLine(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<PackageSink*>(user);
    const size_t bytes = size * count;
    std::string line(data, bytes);
    if (line.size() > 5 && (line.compare(0, 5, "ETag:") == 0 || line.compare(0, 5, "etag:") == 0)) {
        std::string value = line.substr(5);
        value.erase(0, value.find_first_not_of(" \t"));
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.pop_back();
        sink->etag = value;
    } else if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (redirects or a 100 Continue): the ETag belongs to the final reply.
        sink->etag.clear();
    }
    return bytes;
}

// Opens the package file once the reply's status is known: a 206 continues the partial file, a
// 200 starts it over, anything else is not a package.
bool startPackageFile(PackageSink* sink)
{
    long status = 0;
    curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
    if (!isSuccessStatus(status)) {
        sink->badStatus = true;
        return false;
    }
    const bool resumed = status == 206 && sink->resumeFrom > 0;
    sink->file = std::fopen(sink->path.c_str(), resumed ? "ab" : "wb");
    if (!sink->file) {
        sink->writeFailed = true;
        return false;
    }
    sink->written = resumed ? sink->resumeFrom : 0;
    if (!resumed) sink->resumeFrom = 0;
    // Remember which reply the bytes belong to, so a dropped transfer can go on from here.
    if (FILE* tag = std::fopen(sink->etagPath.c_str(), "wb")) {
        std::fprintf(tag, "%s\n%s\n", sink->url.c_str(), sink->etag.c_str());
        std::fclose(tag);
    }
    sink->started = true;
    return true;
}

size_t writePackage(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<PackageSink*>(user);
    const size_t bytes = size * count;
    if (sink->abort->load()) return 0;
    if (!sink->started && !startPackageFile(sink)) return 0;
    if (std::fwrite(data, 1, bytes, sink->file) != bytes) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += static_cast<curl_off_t>(bytes);
    return bytes;
}

int transferProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<PackageSink*>(user);
    if (sink->abort->load()) return 1;
    if (sink->stall.stalled(now)) return 1;
    // A resumed transfer counts the bytes already on disk, so the percent goes on from there.
    const std::int64_t offset = sink->resumeFrom;
    const std::int64_t expected = total > 0 ? static_cast<std::int64_t>(total) + offset : 0;
    const std::int64_t received = static_cast<std::int64_t>(now) + offset;
    int percent = 0;
    if (expected > 0) percent = static_cast<int>(std::clamp<std::int64_t>(received * 100 / expected, 0, 100));
    // Only a change is worth a message: the pump hands over one message a frame.
    if (percent != sink->lastPercent) {
        sink->lastPercent = percent;
        MyAssetsManager::_Message m;
        m.kind = MyAssetsManager::_Message::Progress;
        m.value = percent;
        sink->helper->post(std::move(m));
    }
    return 0;
}

#endif // !__EMSCRIPTEN__

// What a partial package file on disk was: its address and the ETag of the reply it came from.
bool readPartialTag(const std::string& etagPath, const std::string& url, std::string& etag)
{
    FILE* f = std::fopen(etagPath.c_str(), "rb");
    if (!f) return false;
    char buffer[2048];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    std::string text(buffer);
    const size_t nl = text.find('\n');
    if (nl == std::string::npos || text.substr(0, nl) != url) return false;
    std::string tag = text.substr(nl + 1);
    while (!tag.empty() && (tag.back() == '\n' || tag.back() == '\r')) tag.pop_back();
    // Only a strong ETag identifies the bytes of a reply.
    if (tag.empty() || tag.rfind("W/", 0) == 0) return false;
    etag = tag;
    return true;
}

// ---- unpacking -------------------------------------------------------------------------------

// Swaps two paths in one step where the system can, so that a complete older pack stays in place
// until the new one takes its name.
bool exchangePaths(const std::string& a, const std::string& b)
{
#ifdef SYS_renameat2
    constexpr unsigned kRenameExchange = 1u << 1;
    return ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), kRenameExchange) == 0;
#else
    (void)a;
    (void)b;
    return false;
#endif
}

bool movePackIntoPlace(const std::string& staged, const std::string& target)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec))) return std::rename(staged.c_str(), target.c_str()) == 0;
    if (fs::is_directory(fs::symlink_status(target, ec)) && fs::is_directory(fs::symlink_status(staged, ec))) {
        if (exchangePaths(staged, target)) return true; // the old pack is now at `staged` and goes with the staging folder
        // No exchange: move the old pack aside first; the gap is one rename long.
        const std::string aside = staged + ".old";
        if (std::rename(target.c_str(), aside.c_str()) != 0) return false;
        if (std::rename(staged.c_str(), target.c_str()) != 0) {
            std::rename(aside.c_str(), target.c_str());
            return false;
        }
        fs::remove_all(aside, ec);
        return true;
    }
    // A file over a file is replaced in one rename; a file and a folder of the same name are not mixed.
    if (fs::is_directory(fs::symlink_status(target, ec)) != fs::is_directory(fs::symlink_status(staged, ec))) return false;
    return std::rename(staged.c_str(), target.c_str()) == 0;
}

} // namespace

// ---- message pump ----------------------------------------------------------------------------

MyAssetsManager::Helper::Helper(MyAssetsManager* owner) : m_owner(owner)
{
    ke::Director::getInstance()->getScheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, 0, false);
    m_scheduled = true;
}

MyAssetsManager::Helper::~Helper() { unschedule(); }

void MyAssetsManager::Helper::post(_Message message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(message));
}

std::size_t MyAssetsManager::Helper::pendingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

void MyAssetsManager::Helper::update(float)
{
    if (m_owner && m_owner->m_run) m_owner->stepGameThreadRun();
    _Message message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty()) return;
        message = std::move(m_queue.front());
        m_queue.pop_front();
    }
    if (m_owner) m_owner->handle(message);
}

void MyAssetsManager::Helper::unschedule()
{
    if (m_scheduled) {
        if (ke::Director* director = ke::Director::getInstance()) director->getScheduler()->unscheduleUpdate(this);
        m_scheduled = false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
}

// ---- the downloader --------------------------------------------------------------------------

MyAssetsManager::MyAssetsManager(const std::string& packageUrl, const std::string& versionFileUrl,
                                 const std::string& storagePath)
    : m_packageUrl(packageUrl), m_versionFileUrl(versionFileUrl), m_helper(new Helper(this)),
      m_abort(std::make_shared<std::atomic<bool>>(false))
{
    setStoragePath(storagePath);
    curlGlobalInit();
}

MyAssetsManager::~MyAssetsManager()
{
    removeHelperUpdate();
    m_helper->release();
    m_helper = nullptr;
}

void MyAssetsManager::setStoragePath(const std::string& path)
{
    m_storagePath = path;
    if (m_storagePath.empty() || m_storagePath.back() != '/') m_storagePath += '/';
}

void MyAssetsManager::queue(_Message message)
{
    if (m_abort->load()) return;
    m_helper->post(std::move(message));
}

void MyAssetsManager::queueError(ErrorCode code)
{
    _Message m;
    m.kind = _Message::Error;
    m.value = static_cast<int>(code);
    queue(std::move(m));
}

#ifndef __EMSCRIPTEN__
int MyAssetsManager::performTransfer(void* handle, long& status) const
{
    // Both transfers of a run: no signals and the connect time-out. A stall (fewer than
    // kStallBytes in m_stallSeconds) is caught by each transfer's progress callback (StallWatch).
    CURL* curl = static_cast<CURL*>(handle);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectionTimeout ? m_connectionTimeout : 10));
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return static_cast<int>(rc);
}
#else
int MyAssetsManager::performTransfer(void*, long& status) const
{
    status = 0;
    return 1;
}
#endif

bool MyAssetsManager::checkUpdate()
{
    if (m_versionFileUrl.empty()) return false;
    return fetchVersion();
}

#ifndef __EMSCRIPTEN__
bool MyAssetsManager::fetchVersion()
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        ke::Log::error("can not init curl");
        return false;
    }
    ke::NetworkActivity scope;
    m_version.clear();
    VersionSink sink(m_stallSeconds);
    sink.abort = m_abort.get();
    curl_easy_setopt(curl, CURLOPT_URL, m_versionFileUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeVersion);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // The progress callback lets a stop or a stall end the transfer while nothing arrives.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, versionProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    long status = 0;
    const CURLcode rc = static_cast<CURLcode>(performTransfer(curl, status));
    if (m_abort->load()) return false;
    if (rc != CURLE_OK || !isSuccessStatus(status)) {
        const int code = rc != CURLE_OK ? static_cast<int>(rc) : static_cast<int>(status);
        ke::Log::warning("can not get version file content, error code is %d%s", code,
                         sink.tooLong ? " (the reply is longer than a version file)" : "");
        m_version.clear();
        queueError(ErrorCode::NETWORK);
        return false;
    }
    m_version = sink.text;
    return true;
}
#else
// The browser does not wait for a transfer: the version file only comes within a run (update).
bool MyAssetsManager::fetchVersion()
{
    ke::Log::warning("checkUpdate waits for a transfer, which the browser build does not: %s", m_versionFileUrl.c_str());
    m_version.clear();
    return false;
}
#endif

void MyAssetsManager::update()
{
    if (m_busy.load()) return;
    if (m_versionFileUrl.empty() || m_packageUrl.empty() || m_packageUrl.find(".zip") == std::string::npos) {
        ke::Log::warning("no version file url, or no package url, or the package is not a zip file");
        return;
    }
    // A finished or forgotten worker is joined before a new one starts.
    stopWorker();
    m_abort = std::make_shared<std::atomic<bool>>(false);
    if (!m_helper->isScheduled()) {
        m_helper->release();
        m_helper = new Helper(this);
    }
    ke::UserDefault* settings = ke::UserDefault::getInstance();
    std::string downloaded = settings->getStringForKey(kDownloadedVersionKey);
    std::string downloadedUrl = settings->getStringForKey(kDownloadedUrlKey);
    m_downloadedVersion = downloaded;
    m_busy = true;
    ke::NetworkActivity::begin();
    if (m_onGameThread) {
        startGameThreadRun(std::move(downloaded), std::move(downloadedUrl));
        return;
    }
#ifndef __EMSCRIPTEN__
    m_worker = std::thread(&MyAssetsManager::workerMain, this, std::move(downloaded), std::move(downloadedUrl));
#endif
}

void MyAssetsManager::workerMain(std::string downloadedVersion, std::string downloadedUrl)
{
    // The run counts as network work from update() on (so no game time races ahead before this
    // thread is even scheduled) until the worker ends.
    struct EndOfRun {
        ~EndOfRun() { ke::NetworkActivity::end(); }
    } endOfRun;
    const std::string temp = tempPackagePath();
    if (!claimTempFile(temp)) {
        ke::Log::warning("can not create file %s (another download is using it)", temp.c_str());
        queueError(ErrorCode::CREATE_FILE);
        m_busy = false;
        return;
    }
    // The version check runs here, off the game thread.
    if (!fetchVersion()) {
        releaseTempFile(temp);
        m_busy = false;
        return;
    }
    const std::string version = m_version;
    std::error_code ec;
    const bool haveComplete = downloadedVersion.size() == version.size() && downloadedVersion == version &&
                              downloadedUrl == m_packageUrl && fs::is_regular_file(temp, ec);
    if (!haveComplete) {
        if (!downLoad()) {
            releaseTempFile(temp);
            m_busy = false;
            return;
        }
        _Message record;
        record.kind = _Message::RecordVersion;
        record.text = version;
        queue(std::move(record));
    }
    if (m_abort->load()) {
        releaseTempFile(temp);
        m_busy = false;
        return;
    }
    if (uncompress()) {
        _Message done;
        done.kind = _Message::Success;
        done.text = version;
        queue(std::move(done));
    } else {
        // A package that does not unpack is fetched again next time, not unpacked for ever.
        fs::remove(temp, ec);
        fs::remove(temp + ".etag", ec);
        _Message forget;
        forget.kind = _Message::RecordVersion;
        queue(std::move(forget));
        queueError(ErrorCode::UNCOMPRESS);
    }
    releaseTempFile(temp);
    m_busy = false;
}

bool MyAssetsManager::downLoad()
{
    bool rangeRefused = false;
    if (transferPackage(rangeRefused)) return true;
    if (!rangeRefused) return false;
    // The partial file already holds all the server has (a run ended after the transfer and before
    // the download was recorded): it cannot be told from a longer file, so the package is fetched
    // again from the start, once.
    std::error_code ec;
    fs::remove(tempPackagePath(), ec);
    fs::remove(tempPackagePath() + ".etag", ec);
    return transferPackage(rangeRefused);
}

#ifndef __EMSCRIPTEN__
bool MyAssetsManager::transferPackage(bool& rangeRefused)
{
    rangeRefused = false;
    const std::string path = tempPackagePath();
    PackageSink sink(m_stallSeconds);
    sink.path = path;
    sink.etagPath = path + ".etag";
    sink.url = m_packageUrl;
    sink.abort = m_abort.get();
    sink.helper = m_helper;

    // The file must be creatable before anything is fetched.
    {
        FILE* probe = std::fopen(path.c_str(), "ab");
        if (!probe) {
            ke::Log::warning("can not create file %s", path.c_str());
            queueError(ErrorCode::CREATE_FILE);
            return false;
        }
        std::fclose(probe);
    }

    CURL* curl = curl_easy_init();
    if (!curl) {
        ke::Log::error("can not init curl");
        queueError(ErrorCode::NETWORK);
        return false;
    }
    sink.curl = curl;
    struct curl_slist* headers = nullptr;
    std::error_code ec;
    const auto partial = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
    std::string etag;
    if (!ec && partial > 0 && readPartialTag(sink.etagPath, m_packageUrl, etag)) {
        // Go on where a dropped transfer stopped, as long as the server still has the same file.
        // The range goes in as a header of our own: a server that answers 200 (the file changed)
        // then simply starts the package over.
        sink.resumeFrom = static_cast<curl_off_t>(partial);
        headers = curl_slist_append(headers, ("Range: bytes=" + std::to_string(partial) + "-").c_str());
        headers = curl_slist_append(headers, ("If-Range: " + etag).c_str());
        ke::Log::info("resuming package %s at byte %lld", m_packageUrl.c_str(), static_cast<long long>(partial));
    }
    curl_easy_setopt(curl, CURLOPT_URL, m_packageUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Larger reads from the socket: a pack of several megabytes reaches the file in a few hundred
    // writes instead of one per 16 kB.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kTransferBufferBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writePackage);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    long status = 0;
    const CURLcode rc = static_cast<CURLcode>(performTransfer(curl, status));
    curl_slist_free_all(headers);
    // An empty 2xx body never reached the write callback: the file is still to be started.
    if (rc == CURLE_OK && !sink.started && isSuccessStatus(status)) {
        sink.file = std::fopen(path.c_str(), status == 206 ? "ab" : "wb");
        sink.started = sink.file != nullptr;
    }
    if (sink.file) std::fclose(sink.file);
    sink.file = nullptr;

    if (m_abort->load()) return false;
    if (rc != CURLE_OK || !isSuccessStatus(status) || sink.badStatus) {
        if (sink.writeFailed) {
            ke::Log::warning("can not create file %s", path.c_str());
            queueError(ErrorCode::CREATE_FILE);
            return false;
        }
        if (status == 416 && sink.resumeFrom > 0) {
            ke::Log::info("the server has nothing past byte %lld of package %s; fetching it again",
                          static_cast<long long>(sink.resumeFrom), m_packageUrl.c_str());
            rangeRefused = true;
            return false;
        }
        ke::Log::warning("error when download package (%s, status %ld)", curl_easy_strerror(rc), status);
        if (!isSuccessStatus(status) && status != 0) {
            // An error page is not a part of the package: do not resume onto it.
            fs::remove(sink.etagPath, ec);
        }
        queueError(ErrorCode::NETWORK);
        return false;
    }
    fs::remove(sink.etagPath, ec);
    ke::Log::info("succeed downloading package %s", m_packageUrl.c_str());
    return true;
}
#else
bool MyAssetsManager::transferPackage(bool& rangeRefused)
{
    rangeRefused = false;
    return false;
}
#endif

// ---- the run on the game thread ----------------------------------------------------------------

namespace {

// What the transfer of a game-thread run shares with the HTTP client's reader callbacks. Those run
// where the client's transfers run (its worker on a desktop) and touch only this; the game thread
// reads the counters each frame and the rest once the reply is handed over.
struct StreamSink {
    std::shared_ptr<std::atomic<bool>> abort;
    std::atomic<long long> received{0}; // body bytes of this reply
    std::atomic<long long> length{0};   // the reply's Content-Length (0: not known)
    std::atomic<long long> offset{0};   // bytes already on disk that the reply continues
    std::atomic<long> status{0};
    // The version file.
    std::string text;
    bool tooLong = false;
    // The package.
    std::string path;
    std::string etagPath;
    std::string url;
    FILE* file = nullptr;
    bool started = false;
    bool badStatus = false;
    bool writeFailed = false;

    ~StreamSink()
    {
        if (file) std::fclose(file);
    }
};

// The ETag and the Content-Length of the final reply in a block of header lines (a new status line
// starts them over).
void readReplyHeaders(const std::string& headers, std::string& etag, long long& length)
{
    etag.clear();
    length = 0;
    std::size_t from = 0;
    while (from < headers.size()) {
        std::size_t end = headers.find('\n', from);
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(from, end - from);
        from = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            etag.clear();
            length = 0;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        if (name == "etag") {
            etag = value;
        } else if (name == "content-length") {
            length = std::atoll(value.c_str());
        }
    }
}

} // namespace

struct MyAssetsManager::GameThreadRun {
    enum class Stage { Version, Package, Unpack };
    Stage stage = Stage::Version;
    std::string downloadedVersion;
    std::string downloadedUrl;
    std::shared_ptr<StreamSink> sink;
    std::shared_ptr<ke::HttpRequest> request;
    std::unique_ptr<StallWatch> stall;
    std::unique_ptr<ArchiveUnpack> unpack;
    int lastPercent = -1;
    bool fetchedAgain = false;
    bool claimed = false; // the package file is this run's
};

void MyAssetsManager::setRunOnGameThread(bool on)
{
#ifdef __EMSCRIPTEN__
    (void)on; // no threads in the browser
#else
    if (!m_busy.load()) m_onGameThread = on;
#endif
}

void MyAssetsManager::startGameThreadRun(std::string downloadedVersion, std::string downloadedUrl)
{
    m_run = std::make_unique<GameThreadRun>();
    m_run->downloadedVersion = std::move(downloadedVersion);
    m_run->downloadedUrl = std::move(downloadedUrl);
    if (!claimTempFile(tempPackagePath())) {
        ke::Log::warning("can not create file %s (another download is using it)", tempPackagePath().c_str());
        queueError(ErrorCode::CREATE_FILE);
        endGameThreadRun();
        return;
    }
    m_run->claimed = true;
    // The HTTP client's pump runs on the game thread: it is made here, not in a callback.
    ke::HttpClient::getInstance();
    requestVersion();
}

void MyAssetsManager::requestVersion()
{
    auto sink = std::make_shared<StreamSink>();
    sink->abort = m_abort;
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(m_versionFileUrl);
    request->setMaxReplySize(kMaxVersionBytes);
    request->setConnectTimeout(std::chrono::seconds(m_connectionTimeout ? m_connectionTimeout : 10));
    request->setStream({[sink](long status, const std::string&) {
                            sink->status = status;
                            return !sink->abort->load();
                        },
                        [sink](const char* data, std::size_t size) {
                            if (sink->abort->load()) return false;
                            if (sink->text.size() + size > kMaxVersionBytes) {
                                sink->tooLong = true;
                                return false;
                            }
                            sink->text.append(data, size);
                            sink->received += static_cast<long long>(size);
                            return true;
                        }});
    request->setResponseCallback(nullptr, [this, sink](ke::HttpClient*, ke::HttpResponse* response) {
        if (sink->abort->load()) return; // stopped: the downloader may be gone
        long status = response->getResponseCode() != 0 ? response->getResponseCode() : sink->status.load();
        versionArrived(response->isComplete(), status, response->getErrorBuffer());
    });
    m_version.clear();
    m_run->stage = GameThreadRun::Stage::Version;
    m_run->sink = sink;
    m_run->request = request;
    m_run->stall = std::make_unique<StallWatch>(m_stallSeconds);
    ke::HttpClient::getInstance()->send(request);
}

void MyAssetsManager::versionArrived(bool complete, long status, const std::string& error)
{
    StreamSink& sink = *m_run->sink;
    if (!complete || !isSuccessStatus(status) || sink.tooLong) {
        ke::Log::warning("can not get version file content, error code is %ld (%s)%s", status, error.c_str(),
                         sink.tooLong ? " (the reply is longer than a version file)" : "");
        m_version.clear();
        queueError(ErrorCode::NETWORK);
        endGameThreadRun();
        return;
    }
    m_version = sink.text;
    std::error_code ec;
    const bool haveComplete = m_run->downloadedVersion == m_version && m_run->downloadedUrl == m_packageUrl &&
                              fs::is_regular_file(tempPackagePath(), ec);
    if (haveComplete) {
        startUnpacking();
        return;
    }
    requestPackage();
}

void MyAssetsManager::requestPackage()
{
    const std::string path = tempPackagePath();
    // The file must be creatable before anything is fetched.
    if (FILE* probe = std::fopen(path.c_str(), "ab")) {
        std::fclose(probe);
    } else {
        ke::Log::warning("can not create file %s", path.c_str());
        queueError(ErrorCode::CREATE_FILE);
        endGameThreadRun();
        return;
    }
    auto sink = std::make_shared<StreamSink>();
    sink->abort = m_abort;
    sink->path = path;
    sink->etagPath = path + ".etag";
    sink->url = m_packageUrl;
    std::vector<std::string> headers;
    std::error_code ec;
    const auto partial = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
    std::string etag;
    if (!ec && partial > 0 && readPartialTag(sink->etagPath, m_packageUrl, etag)) {
        // Go on where a dropped transfer stopped, as long as the server still has the same file
        // (a 200 instead of a 206 starts the package over).
        sink->offset = static_cast<long long>(partial);
        headers.push_back("Range: bytes=" + std::to_string(partial) + "-");
        headers.push_back("If-Range: " + etag);
        ke::Log::info("resuming package %s at byte %lld", m_packageUrl.c_str(), static_cast<long long>(partial));
    }
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(m_packageUrl);
    request->setHeaders(headers);
    request->setMaxReplySize(static_cast<std::size_t>(kMaxTotalBytes));
    request->setConnectTimeout(std::chrono::seconds(m_connectionTimeout ? m_connectionTimeout : 10));
    request->setStream({[sink](long status, const std::string& replyHeaders) {
                            // Opened once the status is known: a 206 continues the partial file, a 200
                            // starts it over, anything else is not a package.
                            sink->status = status;
                            if (sink->abort->load()) return false;
                            if (!isSuccessStatus(status)) {
                                sink->badStatus = true;
                                return false;
                            }
                            std::string replyTag;
                            long long length = 0;
                            readReplyHeaders(replyHeaders, replyTag, length);
                            const bool resumed = status == 206 && sink->offset.load() > 0;
                            sink->file = std::fopen(sink->path.c_str(), resumed ? "ab" : "wb");
                            if (!sink->file) {
                                sink->writeFailed = true;
                                return false;
                            }
                            if (!resumed) sink->offset = 0;
                            sink->length = length;
                            // Which reply the bytes belong to, so a dropped transfer can go on from here.
                            if (FILE* tag = std::fopen(sink->etagPath.c_str(), "wb")) {
                                std::fprintf(tag, "%s\n%s\n", sink->url.c_str(), replyTag.c_str());
                                std::fclose(tag);
                            }
                            sink->started = true;
                            return true;
                        },
                        [sink](const char* data, std::size_t size) {
                            if (sink->abort->load()) return false;
                            if (std::fwrite(data, 1, size, sink->file) != size) {
                                sink->writeFailed = true;
                                return false;
                            }
                            sink->received += static_cast<long long>(size);
                            return true;
                        }});
    request->setResponseCallback(nullptr, [this, sink](ke::HttpClient*, ke::HttpResponse* response) {
        if (sink->file) {
            std::fclose(sink->file);
            sink->file = nullptr;
        }
        if (sink->abort->load()) return;
        const long status = response->getResponseCode() != 0 ? response->getResponseCode() : sink->status.load();
        packageArrived(response->isComplete(), status, response->getErrorBuffer());
    });
    m_run->stage = GameThreadRun::Stage::Package;
    m_run->sink = sink;
    m_run->request = request;
    m_run->stall = std::make_unique<StallWatch>(m_stallSeconds);
    m_run->lastPercent = -1;
    ke::HttpClient::getInstance()->send(request);
}

void MyAssetsManager::packageArrived(bool complete, long status, const std::string& error)
{
    StreamSink& sink = *m_run->sink;
    const std::string path = tempPackagePath();
    std::error_code ec;
    // The transfer's last bytes may have come after the last frame's look.
    reportProgress();
    // An empty 2xx body never reached the reader: the file is still to be started.
    if (complete && !sink.started && isSuccessStatus(status)) {
        if (FILE* f = std::fopen(path.c_str(), status == 206 ? "ab" : "wb")) {
            std::fclose(f);
            sink.started = true;
        }
    }
    ke::WritableChanges::note();
    if (!complete || !isSuccessStatus(status) || sink.badStatus) {
        if (sink.writeFailed) {
            ke::Log::warning("can not create file %s", path.c_str());
            queueError(ErrorCode::CREATE_FILE);
            endGameThreadRun();
            return;
        }
        if (status == 416 && sink.offset.load() > 0 && !m_run->fetchedAgain) {
            // The partial file already holds all the server has (a run ended after the transfer and
            // before the download was recorded): the package is fetched again from the start, once.
            ke::Log::info("the server has nothing past byte %lld of package %s; fetching it again",
                          sink.offset.load(), m_packageUrl.c_str());
            fs::remove(path, ec);
            fs::remove(path + ".etag", ec);
            m_run->fetchedAgain = true;
            requestPackage();
            return;
        }
        ke::Log::warning("error when download package (%s, status %ld)", error.c_str(), status);
        // An error page is not a part of the package: do not resume onto it.
        if (!isSuccessStatus(status) && status != 0) fs::remove(sink.etagPath, ec);
        queueError(ErrorCode::NETWORK);
        endGameThreadRun();
        return;
    }
    fs::remove(sink.etagPath, ec);
    ke::Log::info("succeed downloading package %s", m_packageUrl.c_str());
    _Message record;
    record.kind = _Message::RecordVersion;
    record.text = m_version;
    queue(std::move(record));
    startUnpacking();
}

void MyAssetsManager::startUnpacking()
{
    m_run->stage = GameThreadRun::Stage::Unpack;
    m_run->request.reset();
    m_run->unpack = std::make_unique<ArchiveUnpack>(tempPackagePath(), m_storagePath, m_abort.get(), m_installOnly);
}

void MyAssetsManager::reportProgress()
{
    GameThreadRun& run = *m_run;
    // A resumed transfer counts the bytes already on disk, so the percent goes on from there.
    const long long received = run.sink->received.load();
    const long long offset = run.sink->offset.load();
    const long long length = run.sink->length.load();
    const long long expected = length > 0 ? length + offset : 0;
    int percent = 0;
    if (expected > 0) percent = static_cast<int>(std::clamp<long long>((received + offset) * 100 / expected, 0, 100));
    // Only a change is worth a message: the pump hands over one message a frame.
    if (percent != run.lastPercent) {
        run.lastPercent = percent;
        _Message m;
        m.kind = _Message::Progress;
        m.value = percent;
        queue(std::move(m));
    }
}

void MyAssetsManager::stepGameThreadRun()
{
    GameThreadRun& run = *m_run;
    if (run.stage == GameThreadRun::Stage::Version || run.stage == GameThreadRun::Stage::Package) {
        if (!run.request || run.request->isCancelled()) return;
        const long long received = run.sink->received.load();
        if (run.stall->stalled(received)) {
            run.request->cancel(); // its reply ends the run as a network error
            return;
        }
        if (run.stage == GameThreadRun::Stage::Package) reportProgress();
        return;
    }
    if (run.stage != GameThreadRun::Stage::Unpack) return;
    const ArchiveUnpack::Result result = run.unpack->step(kUnpackSliceBytes);
    if (result == ArchiveUnpack::Result::Running) return;
    if (result == ArchiveUnpack::Result::Done) {
        _Message done;
        done.kind = _Message::Success;
        done.text = m_version;
        queue(std::move(done));
    } else if (!m_abort->load()) {
        // A package that does not unpack is fetched again next time, not unpacked for ever.
        std::error_code ec;
        fs::remove(tempPackagePath(), ec);
        fs::remove(tempPackagePath() + ".etag", ec);
        _Message forget;
        forget.kind = _Message::RecordVersion;
        queue(std::move(forget));
        queueError(ErrorCode::UNCOMPRESS);
    }
    ke::WritableChanges::note();
    endGameThreadRun();
}

void MyAssetsManager::endGameThreadRun()
{
    if (!m_run) return;
    if (m_run->request) m_run->request->cancel();
    if (m_run->claimed) releaseTempFile(tempPackagePath());
    m_busy = false;
    ke::NetworkActivity::end();
    m_run.reset();
}

bool MyAssetsManager::uncompress()
{
    return uncompressArchive(tempPackagePath(), m_storagePath, m_abort.get(), m_installOnly);
}

bool MyAssetsManager::isSafeEntryName(const std::string& name)
{
    if (name.empty() || name.size() > 512) return false;
    if (name.front() == '/' || name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    // Lexically inside: no empty or "." component may lead out either.
    const fs::path normal = fs::path(name).lexically_normal();
    const std::string first = normal.empty() ? std::string() : normal.begin()->string();
    return !normal.is_absolute() && first != ".." && !first.empty();
}

bool MyAssetsManager::uncompressArchive(const std::string& zipPath, const std::string& storagePath,
                                        const std::atomic<bool>* abort, const std::vector<std::string>& installOnly)
{
    ArchiveUnpack unpack(zipPath, storagePath, abort, installOnly);
    ArchiveUnpack::Result result = ArchiveUnpack::Result::Running;
    while ((result = unpack.step(SIZE_MAX)) == ArchiveUnpack::Result::Running) {
    }
    return result == ArchiveUnpack::Result::Done;
}

// ---- the checked unpacking, a slice at a time --------------------------------------------------

MyAssetsManager::ArchiveUnpack::ArchiveUnpack(std::string zipPath, std::string storagePath,
                                              const std::atomic<bool>* abort, std::vector<std::string> installOnly)
    : m_zipPath(std::move(zipPath)), m_storagePath(std::move(storagePath)), m_abort(abort),
      m_installOnly(std::move(installOnly)), m_chunk(8192)
{
}

MyAssetsManager::ArchiveUnpack::~ArchiveUnpack()
{
    // Left half-way (a stop): nothing of it stays.
    if (m_result == Result::Running) release();
}

void MyAssetsManager::ArchiveUnpack::release()
{
    if (m_out) {
        std::fclose(m_out);
        m_out = nullptr;
    }
    if (m_zip) {
        if (m_entryOpen) unzCloseCurrentFile(static_cast<unzFile>(m_zip));
        unzClose(static_cast<unzFile>(m_zip));
        m_zip = nullptr;
    }
    m_entryOpen = false;
    if (!m_staging.empty()) {
        std::error_code ec;
        fs::remove_all(m_staging, ec);
        m_staging.clear();
    }
}

MyAssetsManager::ArchiveUnpack::Result MyAssetsManager::ArchiveUnpack::fail(const char* what, const std::string& name)
{
    ke::Log::warning("%s %s", what, name.c_str());
    release();
    m_result = Result::Failed;
    return m_result;
}

bool MyAssetsManager::ArchiveUnpack::open()
{
    unzFile zip = unzOpen64(m_zipPath.c_str());
    if (!zip) {
        ke::Log::warning("can not open downloaded zip file %s", m_zipPath.c_str());
        m_result = Result::Failed;
        return false;
    }
    m_zip = zip;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        ke::Log::warning("can not read file global info of %s", m_zipPath.c_str());
        release();
        m_result = Result::Failed;
        return false;
    }
    if (global.number_entry > static_cast<ZPOS64_T>(kMaxEntries)) {
        ke::Log::warning("zip file %s has %llu entries, more than the %ld allowed", m_zipPath.c_str(),
                         static_cast<unsigned long long>(global.number_entry), kMaxEntries);
        release();
        m_result = Result::Failed;
        return false;
    }
    m_entries = global.number_entry;

    // Everything unpacks into a staging folder of the storage folder first.
    std::string stagingTemplate = m_storagePath + ".unpack-XXXXXX";
    std::vector<char> buffer(stagingTemplate.begin(), stagingTemplate.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        ke::Log::warning("can not create directory %s: %s", stagingTemplate.c_str(), std::strerror(errno));
        release();
        m_result = Result::Failed;
        return false;
    }
    m_staging = std::string(buffer.data()) + "/";
    m_rc = unzGoToFirstFile(zip);
    return true;
}

bool MyAssetsManager::ArchiveUnpack::next()
{
    m_rc = unzGoToNextFile(static_cast<unzFile>(m_zip));
    ++m_index;
    return !(m_index < m_entries && m_rc != UNZ_OK);
}

MyAssetsManager::ArchiveUnpack::Result MyAssetsManager::ArchiveUnpack::step(std::size_t budget)
{
    if (m_result != Result::Running) return m_result;
    if (!m_zip && !open()) return m_result;
    unzFile zip = static_cast<unzFile>(m_zip);
    std::size_t spent = 0;
    do {
        if (m_entryOpen) {
            // Inside a file entry: one piece of it.
            const int n = unzReadCurrentFile(zip, m_chunk.data(), static_cast<unsigned>(m_chunk.size()));
            if (n > 0) {
                m_entryBytes += static_cast<std::uint64_t>(n);
                // The declared sizes may lie: the bytes that really come out count.
                if (m_entryBytes > kMaxEntryBytes || m_total + m_entryBytes > kMaxTotalBytes)
                    return fail("zip entry unpacks past the size limit:", m_name);
                if (std::fwrite(m_chunk.data(), 1, static_cast<size_t>(n), m_out) != static_cast<size_t>(n))
                    return fail("can not write destination file", m_dest);
                spent += static_cast<std::size_t>(n);
                continue;
            }
            const bool closedOk = std::fclose(m_out) == 0;
            m_out = nullptr;
            const int closeRc = unzCloseCurrentFile(zip);
            m_entryOpen = false;
            if (n < 0) {
                ke::Log::warning("can not read zip file %s, error code is %d", m_name.c_str(), n);
                return fail("unpacking failed at", m_name);
            }
            if (closeRc == UNZ_CRCERROR) return fail("crc error in zip entry", m_name);
            if (closeRc != UNZ_OK || !closedOk) return fail("can not finish zip entry", m_name);
            m_total += m_entryBytes;
            if (!next()) return fail("can not read next file of", m_zipPath);
            continue;
        }
        if (m_index >= m_entries) return finish();
        spent += kEntryCost;
        if (m_rc != UNZ_OK) return fail("can not read next file of", m_zipPath);
        if (m_abort && m_abort->load()) return fail("unpacking stopped:", m_zipPath);
        unz_file_info64 info{};
        char nameBuffer[513] = {};
        if (unzGetCurrentFileInfo64(zip, &info, nameBuffer, sizeof nameBuffer - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail("can not read file info of", m_zipPath);
        m_name = nameBuffer;
        if (info.size_filename > 512 || !isSafeEntryName(m_name))
            return fail("refused zip entry outside the storage folder:", m_name);
        const std::string top = fs::path(m_name).lexically_normal().begin()->string();
        if (!m_installOnly.empty() && std::find(m_installOnly.begin(), m_installOnly.end(), top) == m_installOnly.end()) {
            // Not the pack's own: skipped, the rest of the pack still installs.
            ke::Log::warning("refused zip entry %s of %s: not a part of the pack", m_name.c_str(), m_zipPath.c_str());
            if (!next()) return fail("can not read next file of", m_zipPath);
            continue;
        }
        if (std::find(m_topLevel.begin(), m_topLevel.end(), top) == m_topLevel.end()) {
            if (top.rfind(".unpack-", 0) == 0) return fail("refused zip entry with a reserved name:", m_name);
            m_topLevel.push_back(top);
        }
        m_dest = m_staging + m_name;
        if (m_name.back() == '/') {
            // Readable by all, writable by the game alone (the umask may take more away).
            if (::mkdir(m_dest.c_str(), 0755) != 0 && errno != EEXIST) return fail("can not create directory", m_dest);
            if (!next()) return fail("can not read next file of", m_zipPath);
            continue;
        }
        if (info.uncompressed_size > kMaxEntryBytes || m_total + info.uncompressed_size > kMaxTotalBytes)
            return fail("zip entry too large:", m_name);
        if (unzOpenCurrentFile(zip) != UNZ_OK) return fail("can not open file", m_name);
        m_entryOpen = true;
        const int fd = ::open(m_dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!m_out && fd >= 0) ::close(fd);
        if (!m_out) return fail("can not open destination file", m_dest);
        m_entryBytes = 0;
    } while (spent < budget);
    return Result::Running;
}

MyAssetsManager::ArchiveUnpack::Result MyAssetsManager::ArchiveUnpack::finish()
{
    unzClose(static_cast<unzFile>(m_zip));
    m_zip = nullptr;
    std::error_code ec;
    // A stop that came during the last entry: nothing takes its place.
    if (m_abort && m_abort->load()) {
        ke::Log::info("unpacking stopped: %s", m_zipPath.c_str());
        release();
        m_result = Result::Failed;
        return m_result;
    }
    // Each finished top-level folder (or file) takes its place in one rename.
    for (const std::string& top : m_topLevel) {
        const std::string staged = m_staging + top;
        const std::string target = m_storagePath + top;
        if (!fs::exists(fs::symlink_status(staged, ec))) continue;
        if (!movePackIntoPlace(staged, target)) {
            ke::Log::warning("can not move unpacked %s into place", target.c_str());
            release();
            m_result = Result::Failed;
            return m_result;
        }
    }
    release();
    ke::Log::info("end uncompressing");
    m_result = Result::Done;
    return m_result;
}

void MyAssetsManager::handle(const _Message& message)
{
    switch (message.kind) {
    case _Message::RecordVersion: {
        ke::UserDefault* settings = ke::UserDefault::getInstance();
        settings->setStringForKey(kDownloadedVersionKey, message.text);
        settings->setStringForKey(kDownloadedUrlKey, message.text.empty() ? std::string() : m_packageUrl);
        // One journal record (one data sync), not a whole write of the file.
        settings->commit();
        break;
    }
    case _Message::Progress:
        if (m_delegate) m_delegate->onProgress(message.value);
        break;
    case _Message::Error:
        if (m_delegate) m_delegate->onError(static_cast<ErrorCode>(message.value));
        break;
    case _Message::Success: {
        ke::UserDefault* settings = ke::UserDefault::getInstance();
        settings->setStringForKey(kCurrentVersionKey, message.text);
        settings->setStringForKey(kDownloadedVersionKey, "");
        settings->setStringForKey(kDownloadedUrlKey, "");
        // Durable before the package goes and the screen hears of it, as one journal record.
        settings->commit();
        ke::FileUtils::getInstance()->addSearchPath(m_storagePath, true);
        const std::string temp = tempPackagePath();
        if (std::remove(temp.c_str()) != 0) ke::Log::warning("can not remove downloaded zip file %s", temp.c_str());
        // The installed pack is kept (in the browser: copied to IndexedDB after this frame).
        ke::WritableChanges::note();
        if (m_delegate) m_delegate->onSuccess();
        break;
    }
    }
}

void MyAssetsManager::stopWorker()
{
    if (m_worker.joinable()) {
        m_abort->store(true);
        m_worker.join();
    }
    if (m_run) {
        // The transfer is cut and its late reply ignored; a half unpacked pack goes with the run.
        m_abort->store(true);
        endGameThreadRun();
    }
    m_busy = false;
}

void MyAssetsManager::removeupdate()
{
    stopWorker();
}

void MyAssetsManager::removeHelperUpdate()
{
    stopWorker();
    if (m_helper) m_helper->unschedule();
}

void MyAssetsManager::deleteVersion()
{
    ke::UserDefault::getInstance()->setStringForKey(kCurrentVersionKey, "");
    ke::UserDefault::getInstance()->flush();
}
