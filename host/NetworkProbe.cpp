// Connection probe of the game's servers.
#include "host/NetworkProbe.h"

#include <curl/curl.h>

#include <chrono>

NetworkProbe::NetworkProbe(std::vector<std::string> urls, long connectTimeoutMs)
{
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
