// The asynchronous HTTP client: libcurl transfers on one worker thread, replies handed to their
// handlers on the main thread, one per frame.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#ifdef __EMSCRIPTEN__
struct emscripten_fetch_t; // the browser's transfers (emscripten/fetch.h)
#endif

namespace ke {

class HttpRequest;
class HttpResponse;

/**
 * Requests are queued by send() (from any thread) and transferred by a worker thread that runs all
 * of them at once through libcurl (http and https only). Each reply waits in a queue until the
 * main thread's per-frame pump hands it to the request's handler: at most one reply per frame.
 *
 * Every request counts as network activity (NetworkActivity) from send() until its reply is handed
 * over, so the headless clock keeps to real time meanwhile.
 *
 * Time-outs: connecting must finish within the connect time-out, and a transfer fails when nothing
 * of its reply arrives for the read time-out, counted from the moment the request is handed to the
 * transfer (on a new connection and on one kept alive from an earlier request alike) and from every
 * byte received after that. Defaults 10 s and 30 s.
 *
 * Create the client on the main thread (the first getInstance registers the pump with the
 * director's scheduler); after that send() may be called from any thread.
 */
class HttpClient final {
public:
    static HttpClient* getInstance();
    /**
     * Stops the worker (transfers in flight are abandoned at once), drops every request and reply
     * not yet handled without calling their handlers, and releases their targets. Main thread.
     */
    static void destroyInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /** Queues a request; its handler is called on the main thread with the reply. */
    void send(std::shared_ptr<HttpRequest> request);

    void setTimeoutForConnect(int seconds) { setTimeoutForConnect(std::chrono::seconds(seconds)); }
    void setTimeoutForConnect(std::chrono::milliseconds timeout) { m_connectTimeoutMs = clampMs(timeout); }
    int getTimeoutForConnect() const { return static_cast<int>(m_connectTimeoutMs / 1000); }
    void setTimeoutForRead(int seconds) { setTimeoutForRead(std::chrono::seconds(seconds)); }
    void setTimeoutForRead(std::chrono::milliseconds timeout) { m_readTimeoutMs = clampMs(timeout); }
    int getTimeoutForRead() const { return static_cast<int>(m_readTimeoutMs / 1000); }
    /**
     * An upper bound on both time-outs, whatever is set before or after (zero: none). Lets a test
     * see a time-out of the game's own requests without waiting it out.
     */
    void setTimeoutCeiling(std::chrono::milliseconds ceiling) { m_timeoutCeilingMs = clampMs(ceiling); }

    /** A file of CA certificates to trust instead of the system's (empty: the system's). */
    void setSslCaFile(const std::string& path);

    /**
     * Hands the oldest waiting reply to its handler, then releases the request's target. The
     * director's scheduler calls this once per frame; returns false when nothing was waiting.
     */
    bool dispatchResponseCallbacks();

    /** Requests queued or in transfer, and replies waiting for the pump (for tests and logs). */
    size_t getPendingCount() const;
    /** Replies waiting for the pump. */
    size_t getReadyCount() const;

private:
    struct Transfer;

    HttpClient();
    ~HttpClient();

    static long long clampMs(std::chrono::milliseconds t);
    // A time-out as it applies now: the one set, within the ceiling.
    long long effectiveMs(const std::atomic<long long>& timeoutMs) const;
    void startWorkerLocked();
    void workerMain();
    void wakeWorker();

#ifdef __EMSCRIPTEN__
    // The browser's transfers (HttpClientFetch.cpp), all on the page's one thread.
    void startFetches();
    void finishFetch(Transfer* t, const std::string& failure);
    void abortFetch(Transfer* t);
    void checkFetchTimeouts();
    static void fetchEnded(::emscripten_fetch_t* fetch, bool failed);
    static std::unordered_map<::emscripten_fetch_t*, Transfer*>& fetchesInFlight();
    bool m_startPending = false;
#endif

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<HttpRequest>> m_requests;
    std::deque<std::unique_ptr<HttpResponse>> m_responses;
    size_t m_inFlight = 0;
    // Sent and not yet handed to a handler: each is one NetworkActivity registration.
    size_t m_counted = 0;
    bool m_stop = false;
    std::thread m_worker;
    void* m_multi = nullptr; // CURLM*, owned by the worker while it runs
    // Requests the worker gave up at shutdown; released on the main thread by destroyInstance.
    std::deque<std::shared_ptr<HttpRequest>> m_abandoned;
    std::string m_caFile;

    std::atomic<long long> m_connectTimeoutMs{10000};
    std::atomic<long long> m_readTimeoutMs{30000};
    std::atomic<long long> m_timeoutCeilingMs{0};
};

} // namespace ke
