// The HTTP client's transfers in the browser: emscripten's fetch, asynchronous on the page's event
// loop. There is no worker thread: send() queues the request, the next turn of the event loop starts
// its fetch, and the fetch's callbacks put the reply in the same queue the per-frame pump drains.
// The time-outs and the reply cap are those of the desktop client, checked from the fetch's own
// events and from a per-frame look at the transfers in flight.
#ifdef __EMSCRIPTEN__

#include "engine/net/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/NetworkActivity.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_map>

namespace ke {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
} // namespace

// One fetch in flight.
struct HttpClient::Transfer {
    HttpClient* client = nullptr;
    std::unique_ptr<HttpResponse> response;
    emscripten_fetch_t* fetch = nullptr;
    // Name, value, name, value, ..., null: what emscripten_fetch_attr_t wants.
    std::vector<std::string> headerWords;
    std::vector<const char*> headerPointers;
    std::string method;
    Clock::time_point handedOver;
    Clock::time_point lastActivity;
    bool connected = false; // the reply's headers have arrived
    std::size_t maxBody = 0;
    std::string failure; // why the client cut the transfer (cap, time-out)
};

// The transfers in flight, by their fetch; the client owns them through this map.
std::unordered_map<emscripten_fetch_t*, HttpClient::Transfer*>& HttpClient::fetchesInFlight()
{
    static std::unordered_map<emscripten_fetch_t*, Transfer*> map;
    return map;
}

HttpClient::HttpClient()
{
    // The reply pump runs with the engine's own updates, so it survives the game unscheduling all;
    // it also looks at the time-outs of the fetches in flight.
    Director::getInstance()->getScheduler()->scheduleUpdate(
        [this](float) {
            checkFetchTimeouts();
            dispatchResponseCallbacks();
        },
        this, Scheduler::kPrioritySystem, false);
}

HttpClient::~HttpClient()
{
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    m_stop = true;
    // Abort what is in flight: emscripten_fetch_close cancels the transfer, no callback follows.
    std::size_t abandoned = 0;
    for (auto it = fetchesInFlight().begin(); it != fetchesInFlight().end();) {
        if (it->second->client == this) {
            emscripten_fetch_close(it->first);
            delete it->second;
            it = fetchesInFlight().erase(it);
            ++abandoned;
        } else {
            ++it;
        }
    }
    const std::size_t dropped = m_requests.size() + m_responses.size() + abandoned;
    if (dropped > 0) {
        Log::info("http: shutting down, %zu request(s) not handled", dropped);
    }
    m_requests.clear();
    m_responses.clear();
    m_inFlight = 0;
    for (; m_counted > 0; --m_counted) {
        NetworkActivity::end();
    }
}

void HttpClient::startWorkerLocked()
{
    // Started from the event loop, not from inside send(): a fetch that fails at once then never
    // calls back into a send() still under way.
    if (m_startPending) {
        return;
    }
    m_startPending = true;
    emscripten_async_call([](void* self) { static_cast<HttpClient*>(self)->startFetches(); }, this, 0);
}

void HttpClient::wakeWorker() {}

void HttpClient::workerMain() {}

void HttpClient::finishFetch(Transfer* t, const std::string& failure)
{
    emscripten_fetch_t* fetch = t->fetch;
    fetchesInFlight().erase(fetch);
    HttpResponse& r = *t->response;
    const long code = fetch != nullptr ? static_cast<long>(fetch->status) : 0;
    r.setResponseCode(code);
    if (failure.empty() && fetch != nullptr && code != 0) {
        const std::size_t headersLength = emscripten_fetch_get_response_headers_length(fetch);
        if (headersLength > 0 && headersLength <= kMaxHeaderBytes) {
            std::vector<char> headers(headersLength + 1, '\0');
            emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
            r.responseHeader().assign(headers.begin(), headers.begin() + static_cast<long>(headersLength));
        }
        if (fetch->numBytes > t->maxBody) {
            t->failure = "the reply is larger than " + std::to_string(t->maxBody) + " bytes";
        } else if (fetch->data != nullptr && fetch->numBytes > 0) {
            r.responseData().assign(fetch->data, fetch->data + fetch->numBytes);
        }
    }
    const std::string why = !failure.empty() ? failure : t->failure;
    r.setSucceed(why.empty() && code == 200);
    if (!why.empty()) {
        r.responseData().clear();
        r.setErrorBuffer(why);
    } else if (code == 0) {
        r.setErrorBuffer(fetch != nullptr && fetch->statusText[0] != '\0' ? fetch->statusText
                                                                          : "the request could not be sent");
    } else if (code != 200) {
        r.setErrorBuffer("HTTP status " + std::to_string(code));
    }
    if (fetch != nullptr) {
        emscripten_fetch_close(fetch);
    }
    m_responses.push_back(std::move(t->response));
    --m_inFlight;
    delete t;
}

void HttpClient::startFetches()
{
    m_startPending = false;
    if (m_stop) {
        return;
    }
    std::deque<std::shared_ptr<HttpRequest>> incoming;
    incoming.swap(m_requests);
    m_inFlight += incoming.size();
    for (std::shared_ptr<HttpRequest>& request : incoming) {
        auto* t = new Transfer();
        t->client = this;
        t->response = std::make_unique<HttpResponse>(request);
        t->maxBody = request->getMaxReplySize();
        switch (request->getRequestType()) {
        case HttpRequest::Type::GET: t->method = "GET"; break;
        case HttpRequest::Type::POST: t->method = "POST"; break;
        case HttpRequest::Type::PUT: t->method = "PUT"; break;
        case HttpRequest::Type::DELETE: t->method = "DELETE"; break;
        }
        for (const std::string& line : request->getHeaders()) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0) {
                continue;
            }
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            t->headerWords.push_back(line.substr(0, colon));
            t->headerWords.push_back(value);
        }
        for (const std::string& word : t->headerWords) {
            t->headerPointers.push_back(word.c_str());
        }
        t->headerPointers.push_back(nullptr);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strncpy(attr.requestMethod, t->method.c_str(), sizeof(attr.requestMethod) - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.requestHeaders = t->headerPointers.data();
        const std::vector<char>& body = request->getRequestData();
        if (!body.empty()) {
            attr.requestData = body.data();
            attr.requestDataSize = body.size();
        }
        attr.userData = t;
        attr.onsuccess = [](emscripten_fetch_t* fetch) { fetchEnded(fetch, false); };
        attr.onerror = [](emscripten_fetch_t* fetch) { fetchEnded(fetch, true); };
        attr.onprogress = [](emscripten_fetch_t* fetch) {
            auto it = fetchesInFlight().find(fetch);
            if (it == fetchesInFlight().end()) {
                return;
            }
            Transfer* tr = it->second;
            tr->lastActivity = Clock::now();
            tr->connected = true;
            const std::uint64_t seen = std::max<std::uint64_t>(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
            if (seen > tr->maxBody && tr->failure.empty()) {
                // Cut at the next frame, outside the fetch's own callback.
                tr->failure = "the reply is larger than " + std::to_string(tr->maxBody) + " bytes";
                Log::warning("http: %s: %s; refused", fetch->url, tr->failure.c_str());
            }
        };
        attr.onreadystatechange = [](emscripten_fetch_t* fetch) {
            auto it = fetchesInFlight().find(fetch);
            if (it != fetchesInFlight().end() && fetch->readyState >= 2) {
                it->second->connected = true;
                it->second->lastActivity = Clock::now();
            }
        };
        t->handedOver = Clock::now();
        t->lastActivity = t->handedOver;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, request->getUrl().c_str());
        if (fetch == nullptr) {
            finishFetch(t, "the request could not be sent");
            continue;
        }
        t->fetch = fetch;
        fetchesInFlight()[fetch] = t;
    }
}

void HttpClient::fetchEnded(emscripten_fetch_t* fetch, bool failed)
{
    auto it = fetchesInFlight().find(fetch);
    if (it == fetchesInFlight().end()) {
        // Aborted by the client: already answered.
        return;
    }
    Transfer* t = it->second;
    t->client->finishFetch(t, "");
}

void HttpClient::abortFetch(Transfer* t)
{
    // Closing the fetch cancels the transfer without a callback: the reply is answered here.
    finishFetch(t, t->failure);
}

void HttpClient::checkFetchTimeouts()
{
    const long long connectMs = effectiveMs(m_connectTimeoutMs);
    const long long readMs = effectiveMs(m_readTimeoutMs);
    const Clock::time_point now = Clock::now();
    std::vector<Transfer*> late;
    for (auto& [fetch, t] : fetchesInFlight()) {
        if (t->client != this) {
            continue;
        }
        const long long idleMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - t->lastActivity).count();
        if (!t->failure.empty()) {
            late.push_back(t);
        } else if (!t->connected && connectMs > 0 && idleMs > connectMs) {
            t->failure = "connect time-out: no answer within " + std::to_string(connectMs) + " ms";
            late.push_back(t);
        } else if (readMs > 0 && idleMs > readMs) {
            t->failure = "read time-out: nothing received for " + std::to_string(readMs) + " ms";
            late.push_back(t);
        }
    }
    for (Transfer* t : late) {
        Log::info("http: %s: %s; given up", t->response->getHttpRequest()->getUrl().c_str(), t->failure.c_str());
        abortFetch(t);
    }
}

} // namespace ke

#endif // __EMSCRIPTEN__
