// The reply to one HTTP request, as its handler sees it on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ke {

class HttpRequest;

class HttpResponse final {
public:
    explicit HttpResponse(std::shared_ptr<HttpRequest> request) : m_request(std::move(request)) {}
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    /** The request this answers (its tag, its address). */
    HttpRequest* getHttpRequest() const { return m_request.get(); }
    const std::shared_ptr<HttpRequest>& getHttpRequestShared() const { return m_request; }

    /** True only for a completed transfer whose status was 200. */
    bool isSucceed() const { return m_succeed; }
    /**
     * True when the transfer ran to its end, whatever the status (false: refused, timed out, cut,
     * cancelled, larger than its cap).
     */
    bool isComplete() const { return m_complete; }
    /** The HTTP status, or 0 when no status line arrived (refused, timed out before a reply). */
    long getResponseCode() const { return m_responseCode; }
    /** The body bytes received (also for an unsuccessful status such as 404). */
    const std::vector<char>& getResponseData() const { return m_data; }
    std::string getResponseDataString() const { return std::string(m_data.begin(), m_data.end()); }
    /** The raw header lines received. */
    const std::vector<char>& getResponseHeader() const { return m_header; }
    /** Why it failed, in words (empty on success). */
    const std::string& getErrorBuffer() const { return m_error; }

    // Filled in by the client's worker.
    void setSucceed(bool succeed) { m_succeed = succeed; }
    void setComplete(bool complete) { m_complete = complete; }
    void setResponseCode(long code) { m_responseCode = code; }
    std::vector<char>& responseData() { return m_data; }
    std::vector<char>& responseHeader() { return m_header; }
    void setErrorBuffer(const std::string& error) { m_error = error; }

private:
    std::shared_ptr<HttpRequest> m_request;
    bool m_succeed = false;
    bool m_complete = false;
    long m_responseCode = 0;
    std::vector<char> m_data;
    std::vector<char> m_header;
    std::string m_error;
};

} // namespace ke
