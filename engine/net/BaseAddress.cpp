// Base addresses of servers: the form every web service's address is built on.
#include "engine/net/BaseAddress.h"

#include <cctype>
#include <cstdlib>

namespace ke {

namespace {

// Checks a server address piece by piece and rebuilds it in one standard form. normalise() cuts
// the text into scheme, authority and path, then splits the authority into host and port; the
// first piece that fails decides the error text. `out` is written only after the checks have
// passed, and it never ends in a slash.
bool hostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'; }

// '?', '#', '@' and spaces are absent from the set, so they fail in a path. The cast matters
// because a plain char may be negative, for which isalnum is undefined.
bool pathChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~' ||
           c == '%' || c == '+' || c == ',' || c == ';' || c == '=' || c == ':' || c == '!' || c == '$' || c == '&' ||
           c == '\'' || c == '(' || c == ')' || c == '*';
}

} // namespace

bool BaseAddress::normalise(const std::string& url, std::string& out, std::string& error)
{
    std::size_t at = 0;
    if (url.rfind("http://", 0) == 0) {
        at = 7;
    } else if (url.rfind("https://", 0) == 0) {
        at = 8;
    } else {
        error = "a server address starts with http:// or https://";
        return false;
    }
    std::size_t hostEnd = url.find('/', at);
    // After the scheme, "h:80/a//" gives the authority "h:80" and the path "/a//". Without a slash
    // the authority runs to the end and the path is empty.
    std::string authority = url.substr(at, hostEnd == std::string::npos ? std::string::npos : hostEnd - at);
    std::string path = hostEnd == std::string::npos ? std::string() : url.substr(hostEnd);
    if (authority.find('@') != std::string::npos) {
        error = "a server address carries no user name or password";
        return false;
    }
    std::string host = authority, port;
    // Brackets are handled first, since the colons inside an IPv6 address would otherwise be taken
    // for the start of a port.
    if (!authority.empty() && authority[0] == '[') {
        std::size_t close = authority.find(']');
        // A closing bracket at index 1 means "[]", with nothing inside.
        if (close == std::string::npos || close == 1) {
            error = "an IPv6 address is written in brackets, like http://[::1]:8470";
            return false;
        }
        for (std::size_t i = 1; i < close; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(authority[i])) && authority[i] != ':' && authority[i] != '.') {
                error = "\"" + authority.substr(0, close + 1) + "\" is not an IPv6 address";
                return false;
            }
        }
        host = authority.substr(0, close + 1);
        std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                error = "only a port may follow the host";
                return false;
            }
            port = rest.substr(1);
            if (port.empty()) {
                error = "the port is missing after \":\"";
                return false;
            }
        }
    } else {
        // Splits at the first colon: "a:1:2" gives the port "1:2", which the number check refuses,
        // and an address that begins with a colon is reported as having no host.
        std::size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) {
                error = "the port is missing after \":\"";
                return false;
            }
        }
        if (host.empty()) {
            error = "the host is missing";
            return false;
        }
        for (char c : host) {
            if (!hostChar(c)) {
                error = "the host \"" + host + "\" has a character a host name cannot have";
                return false;
            }
        }
    }
    if (!port.empty()) {
        char* end = nullptr;
        long n = std::strtol(port.c_str(), &end, 10);
        // strtol skips leading spaces and accepts a sign, so the first character must be a digit.
        // The end test refuses "80x", and a number too big for long comes back as the largest
        // long, which the range test refuses.
        if (!std::isdigit(static_cast<unsigned char>(port[0])) || *end != '\0' || n < 1 || n > 65535) {
            error = "the port \"" + port + "\" is not a number from 1 to 65535";
            return false;
        }
    }
    for (char c : path) {
        if (!pathChar(c)) {
            error = c == '?' || c == '#' ? "a server address has no query or fragment"
                                         : "the path has a character that must be escaped";
            return false;
        }
    }
    // Removes a whole run of slashes: "/a//" becomes "/a", and "/" becomes empty.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // The port is copied as text, not from the parsed number, so "080" stays "080".
    out = url.substr(0, at) + host + (port.empty() ? "" : ":" + port) + path;
    return true;
}

} // namespace ke
