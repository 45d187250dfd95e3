// One HTTP request for the HTTP client: address, method, optional body, tag, reply target and handler.
#pragma once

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

    /** A text the handler reads back from the reply to tell requests apart. */
    /** The largest reply body kept in memory (1 MB unless set); a larger reply fails as a whole. */
    static constexpr size_t kDefaultMaxReplySize = 1024 * 1024;
    void setMaxReplySize(size_t bytes) { m_maxReplySize = bytes; }
    size_t getMaxReplySize() const { return m_maxReplySize; }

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
    Ref* m_target = nullptr;
    Callback m_callback;
};

} // namespace ke
