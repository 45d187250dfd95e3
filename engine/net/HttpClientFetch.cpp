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
    long long connectMs = 0; // the request's own connect time-out (0: the client's)
    std::string failure; // why the client cut the transfer (cap, time-out)
    // A streamed reply (HttpRequest::Stream) runs on the browser's fetch() with a reader instead:
    // its number in the page's table, its status, the bytes handed on.
    int streamId = 0;
    long streamStatus = 0;
    std::size_t streamed = 0;
};

namespace {

// clang-format off
// (No escapes in these strings: emscripten copies the code out of the program unescaped.)
// A streamed transfer on the page's side: fetch() with a reader, each piece handed to the game as
// it comes (emscripten's own fetch keeps the whole body until the end).
EM_JS(void, kelvane_stream_open, (int id, const char* method, const char* url, const char* headers), {
    var table = Module.kelvaneStreams || (Module.kelvaneStreams = {});
    var control = new AbortController();
    table[id] = control;
    var live = function () { return table[id] === control; };
    var lines = UTF8ToString(headers).split(String.fromCharCode(10));
    var sent = new Headers();
    lines.forEach(function (line) {
        var colon = line.indexOf(":");
        if (colon > 0) sent.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
    });
    var withText = function (text, call) {
        var size = lengthBytesUTF8(text) + 1;
        var p = _malloc(size);
        stringToUTF8(text, p, size);
        var r = call(p);
        _free(p);
        return r;
    };
    var ended = function (status, why) {
        if (!live()) return;
        delete table[id];
        withText(why, function (p) { _kelvane_stream_end(id, status, p); });
    };
    fetch(UTF8ToString(url), { method: UTF8ToString(method), headers: sent, signal: control.signal, cache: "no-store" })
        .then(function (reply) {
            if (!live()) return;
            var text = "";
            reply.headers.forEach(function (value, name) { text += name + ": " + value + String.fromCharCode(13, 10); });
            if (!withText(text, function (p) { return _kelvane_stream_start(id, reply.status, p); })) {
                ended(reply.status, "cut by its reader");
                control.abort();
                return;
            }
            if (!reply.body) { ended(reply.status, ""); return; }
            var reader = reply.body.getReader();
            var next = function () {
                return reader.read().then(function (part) {
                    if (!live()) { control.abort(); return; }
                    if (part.done) { ended(reply.status, ""); return; }
                    var bytes = part.value;
                    var p = _malloc(bytes.length);
                    HEAPU8.set(bytes, p);
                    var go = _kelvane_stream_chunk(id, p, bytes.length);
                    _free(p);
                    if (!go) { ended(reply.status, "cut by its reader"); control.abort(); return; }
                    return next();
                });
            };
            return next();
        })
        .catch(function (err) { ended(0, String(err && err.message ? err.message : err) || "the request failed"); });
});

// The XMLHttpRequest behind one of emscripten's fetches, stopped for good: closing a fetch frees
// its memory but lets the request run on, and its events would then write into freed memory.
// Each fetch holds the runtime alive until its last event; with the events gone, that hold is let
// go here, or the program could never end (its exit status would not reach the page).
EM_JS(void, kelvane_fetch_abort, (int id), {
    var xhr = id > 0 && typeof Fetch !== "undefined" ? Fetch.xhrs[id - 1] : null;
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    xhr.abort();
    if (typeof runtimeKeepalivePop === "function") runtimeKeepalivePop();
});

EM_JS(void, kelvane_stream_abort, (int id), {
    var table = Module.kelvaneStreams;
    var control = table && table[id];
    if (control) {
        delete table[id];
        control.abort();
    }
});
// clang-format on

// Closes one of emscripten's fetches, stopping its request first when it is still under way. The
// transfer must have left fetchesInFlight() already: closing a running fetch calls its error
// callback at once, which then finds nothing to answer.
void closeFetch(emscripten_fetch_t* fetch)
{
    if (fetch == nullptr) {
        return;
    }
    if (fetch->readyState != 4) {
        kelvane_fetch_abort(static_cast<int>(fetch->id));
    }
    emscripten_fetch_close(fetch);
}

int nextStreamId()
{
    static int id = 0;
    return ++id;
}

} // namespace

// The page's calls for a streamed transfer.
extern "C" EMSCRIPTEN_KEEPALIVE int kelvane_stream_start(int id, int status, const char* headers)
{
    return HttpClient::streamStarted(id, status, headers) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int kelvane_stream_chunk(int id, const char* data, int size)
{
    return HttpClient::streamChunk(id, data, size) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void kelvane_stream_end(int id, int status, const char* why)
{
    HttpClient::streamEnded(id, status, why);
}

std::unordered_map<int, HttpClient::Transfer*>& HttpClient::streamsInFlight()
{
    static std::unordered_map<int, Transfer*> map;
    return map;
}

bool HttpClient::streamStarted(int id, int status, const char* headers)
{
    auto it = streamsInFlight().find(id);
    if (it == streamsInFlight().end()) {
        return false;
    }
    Transfer* t = it->second;
    t->connected = true;
    t->lastActivity = Clock::now();
    t->streamStatus = status;
    HttpRequest& request = *t->response->getHttpRequest();
    if (request.isCancelled()) {
        t->failure = "cancelled";
        return false;
    }
    const std::string text = headers != nullptr ? headers : "";
    if (text.size() <= kMaxHeaderBytes) {
        t->response->responseHeader().assign(text.begin(), text.end());
    }
    const HttpRequest::Stream& stream = request.getStream();
    if (stream.onStart && !stream.onStart(status, text)) {
        t->failure = "cut by its reader";
        return false;
    }
    return true;
}

bool HttpClient::streamChunk(int id, const char* data, int size)
{
    auto it = streamsInFlight().find(id);
    if (it == streamsInFlight().end()) {
        return false;
    }
    Transfer* t = it->second;
    t->lastActivity = Clock::now();
    HttpRequest& request = *t->response->getHttpRequest();
    const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
    if (request.isCancelled()) {
        t->failure = "cancelled";
        return false;
    }
    if (bytes > t->maxBody - std::min(t->maxBody, t->streamed)) {
        t->failure = "the reply is larger than " + std::to_string(t->maxBody) + " bytes";
        Log::warning("http: %s: %s; refused", request.getUrl().c_str(), t->failure.c_str());
        return false;
    }
    t->streamed += bytes;
    const HttpRequest::Stream& stream = request.getStream();
    if (stream.onChunk && !stream.onChunk(data, bytes)) {
        t->failure = "cut by its reader";
        return false;
    }
    return true;
}

void HttpClient::streamEnded(int id, int status, const char* why)
{
    auto it = streamsInFlight().find(id);
    if (it == streamsInFlight().end()) {
        return;
    }
    Transfer* t = it->second;
    if (status != 0) {
        t->streamStatus = status;
    }
    t->client->finishStream(t, why != nullptr ? why : "");
}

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
    // Abort what is in flight. Each transfer leaves the map before its fetch is closed (see
    // closeFetch), so the error callback of the closing finds nothing to answer or free again.
    std::size_t abandoned = 0;
    for (auto it = fetchesInFlight().begin(); it != fetchesInFlight().end();) {
        if (it->second->client == this) {
            emscripten_fetch_t* fetch = it->first;
            Transfer* t = it->second;
            it = fetchesInFlight().erase(it);
            closeFetch(fetch);
            delete t;
            ++abandoned;
        } else {
            ++it;
        }
    }
    for (auto it = streamsInFlight().begin(); it != streamsInFlight().end();) {
        if (it->second->client == this) {
            kelvane_stream_abort(it->first);
            delete it->second;
            it = streamsInFlight().erase(it);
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
    r.setComplete(why.empty() && code != 0);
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
    closeFetch(fetch);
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
        t->connectMs = request->getConnectTimeout().count();
        if (request->isStreamed()) {
            startStream(t, request->getUrl());
            continue;
        }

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

void HttpClient::startStream(Transfer* t, const std::string& url)
{
    std::string headers;
    for (std::size_t i = 0; i + 1 < t->headerWords.size(); i += 2) {
        headers += t->headerWords[i] + ": " + t->headerWords[i + 1] + "\n";
    }
    t->streamId = nextStreamId();
    t->handedOver = Clock::now();
    t->lastActivity = t->handedOver;
    streamsInFlight()[t->streamId] = t;
    kelvane_stream_open(t->streamId, t->method.c_str(), url.c_str(), headers.c_str());
}

void HttpClient::finishStream(Transfer* t, const std::string& failure)
{
    streamsInFlight().erase(t->streamId);
    HttpResponse& r = *t->response;
    const long code = t->streamStatus;
    r.setResponseCode(code);
    const std::string why = !t->failure.empty() ? t->failure : failure;
    r.setComplete(why.empty() && code != 0);
    r.setSucceed(why.empty() && code == 200);
    if (!why.empty()) {
        r.setErrorBuffer(why);
    } else if (code == 0) {
        r.setErrorBuffer("the request could not be sent");
    } else if (code != 200) {
        r.setErrorBuffer("HTTP status " + std::to_string(code));
    }
    m_responses.push_back(std::move(t->response));
    --m_inFlight;
    delete t;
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
    // The reply is answered here: finishFetch takes the transfer out of the map before it stops and
    // closes the fetch (closeFetch); an aborted stream of the page calls back no more.
    if (t->streamId != 0) {
        kelvane_stream_abort(t->streamId);
        finishStream(t, t->failure);
        return;
    }
    finishFetch(t, t->failure);
}

void HttpClient::checkFetchTimeouts()
{
    const long long connectMs = effectiveMs(m_connectTimeoutMs);
    const long long readMs = effectiveMs(m_readTimeoutMs);
    const Clock::time_point now = Clock::now();
    const long long ceilingMs = m_timeoutCeilingMs.load();
    std::vector<Transfer*> late;
    auto look = [&](Transfer* t) {
        if (t->client != this) {
            return;
        }
        long long connectLimit = connectMs;
        if (t->connectMs > 0) {
            connectLimit = ceilingMs > 0 && t->connectMs > ceilingMs ? ceilingMs : t->connectMs;
        }
        const long long idleMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - t->lastActivity).count();
        if (!t->failure.empty()) {
            late.push_back(t);
        } else if (t->response->getHttpRequest()->isCancelled()) {
            t->failure = "cancelled";
            late.push_back(t);
        } else if (!t->connected && connectLimit > 0 && idleMs > connectLimit) {
            t->failure = "connect time-out: no answer within " + std::to_string(connectLimit) + " ms";
            late.push_back(t);
        } else if (readMs > 0 && idleMs > readMs) {
            t->failure = "read time-out: nothing received for " + std::to_string(readMs) + " ms";
            late.push_back(t);
        }
    };
    for (auto& entry : fetchesInFlight()) {
        look(entry.second);
    }
    for (auto& entry : streamsInFlight()) {
        look(entry.second);
    }
    for (Transfer* t : late) {
        if (t->failure != "cancelled" && t->failure != "cut by its reader") {
            Log::info("http: %s: %s; given up", t->response->getHttpRequest()->getUrl().c_str(), t->failure.c_str());
        }
        abortFetch(t);
    }
}

} // namespace ke

#endif // __EMSCRIPTEN__
