// One HTTP request for the HTTP client: address, method, optional body, tag, reply target and handler.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ke {

class HttpClient;
class HttpResponse;
class Ref;

/**
 * A request, built by the caller and handed to HttpClient::send as a std::shared_ptr (the client,
 * its worker and the reply share it). It may be built on any thread.
 *
 * The reply's target is retained from setResponseCallback until the reply has been handled on the
 * main thread (or the request is dropped at shutdown), so a scene that leaves the stage meanwhile
 * still gets its reply.
 */
class HttpRequest final {
public:
    enum class Type { GET, POST, PUT, DELETE };
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    HttpRequest() = default;
    /** Releases the target if it is still held. */
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }

    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }

    /** The body of a POST or PUT (none by default: an empty body is sent). */
    void setRequestData(const char* data, size_t size) { m_data.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return m_data; }

    /** Extra header lines ("Name: value"). */
    void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }

    /** The largest reply body kept in memory (1 MB unless set); a larger reply fails as a whole. */
    static constexpr size_t kDefaultMaxReplySize = 1024 * 1024;
    void setMaxReplySize(size_t bytes) { m_maxReplySize = bytes; }
    size_t getMaxReplySize() const { return m_maxReplySize; }

    /**
     * A reply read as it arrives instead of kept in memory (a package written to a file). onStart
     * gets the status and the header lines once they are in, before any of the body; onChunk gets
     * each piece of the body. Either returning false cuts the transfer, which then ends failed. The
     * reply handed to the handler has no body; the size cap still counts every byte received.
     * Both are called where the transfers run (the client's worker thread on a desktop, the page's
     * thread in the browser), never after the handler.
     */
    struct Stream {
        std::function<bool(long status, const std::string& headers)> onStart;
        std::function<bool(const char* data, std::size_t size)> onChunk;
    };
    void setStream(Stream stream) { m_stream = std::move(stream); m_streamed = true; }
    bool isStreamed() const { return m_streamed; }
    const Stream& getStream() const { return m_stream; }

    /** The connect time-out of this request alone (zero, the default: the client's). */
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }
    std::chrono::milliseconds getConnectTimeout() const { return m_connectTimeout; }

    /**
     * Cuts the transfer at the client's next look (within a frame or so), from any thread; the
     * handler still gets the reply, failed.
     */
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled.load(); }

    /** A text the handler reads back from the reply to tell requests apart. */
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }

    /**
     * The handler called on the main thread with the reply, and the object it belongs to, retained
     * until then (either may be null; a request without a handler is sent and its reply dropped).
     */
    void setResponseCallback(Ref* target, Callback callback);
    Ref* getTarget() const { return m_target; }
    const Callback& getCallback() const { return m_callback; }

    /** Drops the target's reference (the client does this once the reply has been handled). */
    void releaseTarget();

private:
    std::string m_url;
    Type m_type = Type::GET;
    std::vector<char> m_data;
    std::vector<std::string> m_headers;
    std::string m_tag;
    size_t m_maxReplySize = kDefaultMaxReplySize;
    Stream m_stream;
    bool m_streamed = false;
    std::chrono::milliseconds m_connectTimeout{0};
    std::atomic<bool> m_cancelled{false};
    Ref* m_target = nullptr;
    Callback m_callback;
};

} // namespace ke
