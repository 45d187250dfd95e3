// Several clients downloading one file at once, each download compared byte for byte with the
// file; and the same bytes sent over plain loopback sockets, as the yardstick for the server's MB/s.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kserver {

class DownloadLoad final {
public:
    struct Result {
        int clients = 0;
        int64_t bytes = 0;        // received in all
        int identical = 0;        // downloads equal to the file
        int failed = 0;           // errors, other statuses or different bytes
        double seconds = 0;
        std::vector<std::string> errors;
        double megabytesPerSecond() const { return seconds > 0 ? bytes / seconds / 1e6 : 0; }
    };

    /** `clients` GETs of `path` on 127.0.0.1:`port` at once, compared with `expected`. */
    static Result run(int port, const std::string& path, const std::string& expected, int clients);
    /** `clients` plain socket transfers of `bytes` over loopback at once (send, receive, compare). */
    static Result loopbackCopy(const std::string& bytes, int clients);
};

} // namespace kserver
