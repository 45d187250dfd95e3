// Checks a server's base address given from outside (an option, the environment).
#pragma once

#include <string>

namespace ke {

class BaseAddress final {
public:
    BaseAddress() = delete;

    /**
     * A base address is "http://" or "https://", a host name, an IPv4 address or a bracketed IPv6
     * address, an optional port (1 to 65535) and an optional path; no user name or password, query,
     * fragment, spaces or control characters. Trailing slashes are dropped, since paths are
     * appended with their own. True with `out` set; false with `error` saying what is wrong.
     */
    static bool normalise(const std::string& url, std::string& out, std::string& error);
};

} // namespace ke
