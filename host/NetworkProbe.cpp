// Connection probe of the game's servers.
#include "host/NetworkProbe.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <curl/curl.h>
#endif

#include <chrono>

NetworkProbe::NetworkProbe(std::vector<std::string> urls, long connectTimeoutMs)
{
#ifdef __EMSCRIPTEN__
    // In the browser: whether the browser is online (no thread to probe the servers on).
    std::promise<bool> online;
    online.set_value(EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0);
    m_result = online.get_future();
    return;
#endif
    m_result = std::async(std::launch::async, [urls = std::move(urls), connectTimeoutMs] {
        for (const std::string& url : urls) {
            if (reachable(url, connectTimeoutMs)) {
                return true;
            }
        }
        return false;
    });
}

NetworkProbe::~NetworkProbe()
{
    // The future of std::async waits for the worker in its destructor: the probe never outlives us.
}

bool NetworkProbe::ready() const
{
    return m_taken || m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool NetworkProbe::get()
{
    if (!m_taken) {
        m_value = m_result.get();
        m_taken = true;
    }
    return m_value;
}

#ifndef __EMSCRIPTEN__
bool NetworkProbe::reachable(const std::string& url, long connectTimeoutMs)
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only the connection (TCP, and TLS for https) is made: no request is sent.
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return code == CURLE_OK;
}
#else
bool NetworkProbe::reachable(const std::string&, long) { return true; }
#endif
