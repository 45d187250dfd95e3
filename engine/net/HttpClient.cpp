// The asynchronous HTTP client: a libcurl multi loop on one worker thread, a reply queue drained on
// the main thread by a per-frame pump. In the browser the transfers run on fetch instead
// (HttpClientFetch.cpp); the queue and the pump are the same.
#include "engine/net/HttpClient.h"

#include "engine/scene/Director.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/NetworkActivity.h"
#include "engine/base/Log.h"
#include "engine/scene/Scheduler.h"

#include <algorithm>
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <unordered_map>

namespace ke {

namespace {

// Runs HTTP transfers on one worker thread and hands the replies back through the scheduler.
// send() queues a request and starts or wakes the worker; workerMain() takes the queue, drives the
// transfers through a curl multi handle and queues the replies; dispatchResponseCallbacks() passes
// one reply per call to its handler. m_mutex guards the queues, the counters, the stop flag and
// the multi pointer, while running transfers belong to the worker alone. The destructor joins the
// worker before it clears the queues.
HttpClient*& instanceSlot()
{
    static HttpClient* instance = nullptr;
    return instance;
}

std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

using Clock = std::chrono::steady_clock;

} // namespace

#ifndef __EMSCRIPTEN__
// One transfer in progress on the worker thread.
// Headers a reply may bring, in all.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

struct HttpClient::Transfer {
    std::unique_ptr<HttpResponse> response;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // When the request was handed to curl, and when the last byte of the reply arrived.
    Clock::time_point handedOver;
    Clock::time_point lastActivity;
    // The request's cap on the reply body, and why the transfer was cut when it was passed.
    std::size_t maxBody = 0;
    std::string tooLarge;

    ~Transfer()
    {
        // The handle goes first, because curl does not copy the header list and the handle refers
        // to it until cleaned up.
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (headers != nullptr) {
            curl_slist_free_all(headers);
        }
    }

    // The room left is computed as cap minus size, with the size limited to the cap so the
    // unsigned subtraction cannot wrap. With a cap of 100 and 90 bytes held, a chunk of 10 is
    // accepted and one of 11 is refused. A cap of 0 admits only an empty body.
    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        std::vector<char>& body = t->response->responseData();
        // A reply that grows past its cap is refused as a whole (returning less than given stops
        // the transfer): nothing a server sends can fill the memory.
        if (size * count > t->maxBody - std::min(t->maxBody, body.size())) {
            t->tooLarge = "the reply is larger than " + std::to_string(t->maxBody) + " bytes";
            body.clear();
            // clear() alone keeps the vector's capacity; this asks for the memory back as well.
            body.shrink_to_fit();
            return 0;
        }
        body.insert(body.end(), data, data + size * count);
        t->lastActivity = Clock::now();
        return size * count;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        std::vector<char>& header = t->response->responseHeader();
        // The limit covers all header lines of the reply together. Curl reports the short return
        // merely as a write error, so tooLarge carries the real reason to workerMain(). The lines
        // collected before it stay in the response.
        if (header.size() + size * count > kMaxHeaderBytes) {
            t->tooLarge = "the reply's headers are larger than " + std::to_string(kMaxHeaderBytes) + " bytes";
            return 0;
        }
        header.insert(header.end(), data, data + size * count);
        t->lastActivity = Clock::now();
        return size * count;
    }
};
#endif // !__EMSCRIPTEN__

HttpClient* HttpClient::getInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    HttpClient*& slot = instanceSlot();
    if (slot == nullptr) {
        // Built while instanceMutex() is held, so the constructor must not call getInstance(),
        // directly or through what it calls.
        slot = new HttpClient();
    }
    return slot;
}

void HttpClient::destroyInstance()
{
    HttpClient* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        client = instanceSlot();
        instanceSlot() = nullptr;
    }
    delete client;
}

#ifndef __EMSCRIPTEN__
HttpClient::HttpClient()
{
    // Once per process, before any transfer; never undone (the package downloader uses curl too).
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (globalInit != CURLE_OK) {
        Log::error("http: curl_global_init failed (%s)", curl_easy_strerror(globalInit));
    }
    // The reply pump runs with the engine's own updates, so it survives the game unscheduling all.
    Director::getInstance()->getScheduler()->scheduleUpdate([this](float) { dispatchResponseCallbacks(); }, this,
                                                            Scheduler::kPrioritySystem, false);
}

HttpClient::~HttpClient()
{
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        if (m_multi != nullptr) {
            curl_multi_wakeup(static_cast<CURLM*>(m_multi));
        }
    }
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // Only the main thread is left: dropping the requests releases their targets here.
    size_t dropped = m_requests.size() + m_abandoned.size() + m_responses.size();
    if (dropped > 0) {
        Log::info("http: shutting down, %zu request(s) not handled", dropped);
    }
    m_requests.clear();
    m_abandoned.clear();
    m_responses.clear();
    for (; m_counted > 0; --m_counted) {
        NetworkActivity::end();
    }
}
#endif // !__EMSCRIPTEN__

// Negative durations become 0: -5 ms gives 0, and 250 ms stays 250.
long long HttpClient::clampMs(std::chrono::milliseconds t) { return t.count() < 0 ? 0 : t.count(); }

long long HttpClient::effectiveMs(const std::atomic<long long>& timeoutMs) const
{
    const long long ceiling = m_timeoutCeilingMs.load();
    const long long set = timeoutMs.load();
    return ceiling > 0 && (set == 0 || set > ceiling) ? ceiling : set;
}

void HttpClient::setSslCaFile(const std::string& path)
{
    // The worker copies the path each time it takes new requests, so a change reaches transfers
    // started later, not those already running.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_caFile = path;
}

void HttpClient::send(std::shared_ptr<HttpRequest> request)
{
    if (!request) {
        Log::warning("http: send() without a request");
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop) {
        return;
    }
    m_requests.push_back(std::move(request));
    // In flight until its reply is handed over (or dropped at shutdown).
    ++m_counted;
    NetworkActivity::begin();
    if (!m_worker.joinable()) {
        startWorkerLocked();
    } else {
        wakeWorker();
    }
}

#ifndef __EMSCRIPTEN__
void HttpClient::startWorkerLocked()
{
    try {
        m_worker = std::thread([this] { workerMain(); });
    } catch (const std::system_error& e) {
        Log::error("http: cannot start the worker thread (%s); requests fail", e.what());
        while (!m_requests.empty()) {
            auto response = std::make_unique<HttpResponse>(std::move(m_requests.front()));
            m_requests.pop_front();
            response->setErrorBuffer("the HTTP worker could not be started");
            m_responses.push_back(std::move(response));
        }
    }
}

void HttpClient::wakeWorker()
{
    if (m_multi != nullptr) {
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    }
}

#endif // !__EMSCRIPTEN__

size_t HttpClient::getPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A request is counted in exactly one of the three places as it moves from queue to transfer
    // to reply, and drops out when its reply is dispatched.
    return m_requests.size() + m_inFlight + m_responses.size();
}

size_t HttpClient::getReadyCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_responses.size();
}

bool HttpClient::dispatchResponseCallbacks()
{
    std::unique_ptr<HttpResponse> response;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_responses.empty()) {
            return false;
        }
        response = std::move(m_responses.front());
        m_responses.pop_front();
        // Before the handler, which may shut the client down.
        --m_counted;
        NetworkActivity::end();
    }
    std::shared_ptr<HttpRequest> request = response->getHttpRequestShared();
    // Copies: the handler may change the request, or shut the client down.
    HttpRequest::Callback callback = request->getCallback();
    if (callback) {
        callback(this, response.get());
    }
    request->releaseTarget();
    return true;
}

#ifndef __EMSCRIPTEN__
void HttpClient::workerMain()
{
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        Log::error("http: curl_multi_init failed; no request will be sent");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_multi = multi;
    }
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;

    auto finish = [&](std::unique_ptr<Transfer> t, CURLcode result, const std::string& failure) {
        curl_multi_remove_handle(multi, t->easy);
        long code = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        HttpResponse& r = *t->response;
        r.setResponseCode(code);
        r.setSucceed(failure.empty() && result == CURLE_OK && code == 200);
        if (!failure.empty()) {
            r.setErrorBuffer(failure);
        } else if (result != CURLE_OK) {
            r.setErrorBuffer(t->errorBuffer[0] != '\0' ? t->errorBuffer : curl_easy_strerror(result));
        } else if (code != 200) {
            r.setErrorBuffer("HTTP status " + std::to_string(code));
        }
        std::unique_ptr<HttpResponse> response = std::move(t->response);
        t.reset();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_responses.push_back(std::move(response));
        --m_inFlight;
    };

    auto start = [&](std::shared_ptr<HttpRequest> request, const std::string& caFile) {
        auto t = std::make_unique<Transfer>();
        t->response = std::make_unique<HttpResponse>(request);
        t->easy = curl_easy_init();
        if (t->easy == nullptr) {
            finish(std::move(t), CURLE_FAILED_INIT, "cannot create a transfer");
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, request->getUrl().c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(effectiveMs(m_connectTimeoutMs)));
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_USERAGENT, "kelvane");
        // No automatic decompression: the cap counts the bytes that arrive and the bytes kept alike.
        t->maxBody = request->getMaxReplySize();
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBody));
        if (!caFile.empty()) {
            curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
        }
        const std::vector<char>& body = request->getRequestData();
        switch (request->getRequestType()) {
        case HttpRequest::Type::GET: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
        case HttpRequest::Type::POST:
        case HttpRequest::Type::PUT:
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : body.data());
            if (request->getRequestType() == HttpRequest::Type::PUT) {
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
            }
            break;
        case HttpRequest::Type::DELETE: curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
        }
        // No "Expect: 100-continue" round trip for bodies.
        t->headers = curl_slist_append(t->headers, "Expect:");
        for (const std::string& h : request->getHeaders()) {
            t->headers = curl_slist_append(t->headers, h.c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        t->handedOver = Clock::now();
        t->lastActivity = t->handedOver;
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            finish(std::move(t), CURLE_FAILED_INIT, "cannot queue the transfer");
            return;
        }
        active.emplace(e, std::move(t));
    };

    for (;;) {
        std::deque<std::shared_ptr<HttpRequest>> incoming;
        std::string caFile;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) {
                break;
            }
            incoming.swap(m_requests);
            m_inFlight += incoming.size();
            caFile = m_caFile;
        }
        for (std::shared_ptr<HttpRequest>& request : incoming) {
            start(std::move(request), caFile);
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            auto it = active.find(msg->easy_handle);
            if (it == active.end()) {
                continue;
            }
            CURLcode result = msg->data.result;
            std::unique_ptr<Transfer> t = std::move(it->second);
            active.erase(it);
            std::string failure = t->tooLarge;
            if (failure.empty() && result == CURLE_FILESIZE_EXCEEDED) {
                failure = "the reply is larger than " + std::to_string(t->maxBody) + " bytes";
            }
            if (!failure.empty()) {
                t->response->responseData().clear();
                Log::warning("http: %s: %s; refused", t->response->getHttpRequest()->getUrl().c_str(), failure.c_str());
            }
            finish(std::move(t), result, failure);
        }

        // Read time-out, measured from the moment the request was handed to curl and from every
        // byte received since, on a new connection and on one reused from an earlier request alike
        // (a reused connection reports no connect time, so nothing may wait for one). Connecting
        // also has a time-out of its own, inside curl.
        const long long readTimeoutMs = effectiveMs(m_readTimeoutMs);
        const Clock::time_point now = Clock::now();
        for (auto it = active.begin(); it != active.end();) {
            const Transfer& t = *it->second;
            const long long idleMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - t.lastActivity).count();
            if (readTimeoutMs > 0 && idleMs > readTimeoutMs) {
                std::unique_ptr<Transfer> timedOut = std::move(it->second);
                it = active.erase(it);
                const long long waitedMs =
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - timedOut->handedOver).count();
                Log::info("http: %s: nothing received for %lld ms (%lld ms since it was sent); given up",
                          timedOut->response->getHttpRequest()->getUrl().c_str(), idleMs, waitedMs);
                finish(std::move(timedOut), CURLE_OPERATION_TIMEDOUT,
                       "read time-out: nothing received for " + std::to_string(readTimeoutMs) + " ms");
                continue;
            }
            ++it;
        }

        // Sleep until the sockets have something, a request arrives (wakeup) or the time-outs need a look.
        curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 20, nullptr);
    }

    // Shut down: abandon what is still in transfer; the main thread releases the requests.
    std::deque<std::shared_ptr<HttpRequest>> abandoned;
    for (auto& [easy, t] : active) {
        curl_multi_remove_handle(multi, easy);
        abandoned.push_back(t->response->getHttpRequestShared());
    }
    active.clear();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_multi = nullptr;
        for (auto& r : abandoned) {
            m_abandoned.push_back(std::move(r));
        }
        m_inFlight = 0;
    }
    curl_multi_cleanup(multi);
}

#endif // !__EMSCRIPTEN__

} // namespace ke
