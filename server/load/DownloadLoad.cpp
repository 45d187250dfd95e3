// Download load and the plain loopback copy.
#include "server/load/DownloadLoad.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace kserver {

// Measures how fast several clients can fetch the same bytes at once, either over HTTP from a
// running server or through bare TCP sockets with no server in between. Both ways start one thread
// per client, compare the data with the expected bytes as it streams in, and add each outcome to
// one shared result under a mutex. The clock starts before the first thread is created and is read
// after the last join, so the time includes thread start and comparison.
DownloadLoad::Result DownloadLoad::run(int port, const std::string& path, const std::string& expected, int clients)
{
    Result result;
    result.clients = clients;
    std::mutex mutex;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(60, 0);
            size_t offset = 0;
            bool same = true;
            auto res = client.Get(path.c_str(), [&](const char* data, size_t length) {
                // The length test comes first and short-circuits, so memcmp never reads past the
                // end of expected. After a mismatch the transfer goes on and offset keeps
                // counting, because the byte total and the error text use it.
                if (offset + length > expected.size() || std::memcmp(expected.data() + offset, data, length) != 0) {
                    same = false;
                }
                offset += length;
                return true;
            });
            std::lock_guard<std::mutex> lock(mutex);
            result.bytes += static_cast<int64_t>(offset);
            // A null res is a transport error, so it is tested before the status is read. The size
            // check catches a body that matched but stopped early: 900 of 1000 bytes leave same
            // true, yet count as failed.
            if (res && res->status == 200 && same && offset == expected.size() &&
                res->get_header_value("Content-Length") == std::to_string(expected.size())) {
                ++result.identical;
            } else {
                ++result.failed;
                if (result.errors.size() < 5) {
                    result.errors.push_back(res ? "status " + std::to_string(res->status) + ", " + std::to_string(offset) +
                                                      " bytes, " + (same ? "same" : "different") + " bytes"
                                                : "transport error " + httplib::to_string(res.error()));
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

DownloadLoad::Result DownloadLoad::loopbackCopy(const std::string& bytes, int clients)
{
    Result result;
    result.clients = clients;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // With port 0 the kernel picks a free port, and getsockname writes it back into addr for the
    // receivers to connect to. Listening before any thread starts lets early connects queue until
    // a sender accepts them.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 128) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        result.failed = clients;
        result.errors.push_back("cannot listen on loopback");
        if (listener >= 0) {
            ::close(listener);
        }
        return result;
    }
    std::mutex mutex;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    // Senders: one per accepted connection, writing the bytes as fast as the socket takes them.
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            size_t sent = 0;
            while (sent < bytes.size()) {
                // send may take only part of the chunk, so sent advances by what was accepted.
                // MSG_NOSIGNAL turns a receiver that closed early into an error return instead of
                // SIGPIPE, which by default ends the whole process.
                const ssize_t n = ::send(fd, bytes.data() + sent, std::min<size_t>(bytes.size() - sent, 256 * 1024),
                                         MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<size_t>(n);
            }
            ::close(fd);
        });
    }
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            bool same = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            std::vector<char> buffer(256 * 1024);
            size_t got = 0;
            while (same) {
                const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                // The sender's close is the end mark, seen here as 0. An error leaves the loop the
                // same way, and comparing got with the full size below tells a short copy from a
                // whole one.
                if (n <= 0) {
                    break;
                }
                if (got + static_cast<size_t>(n) > bytes.size() ||
                    std::memcmp(bytes.data() + got, buffer.data(), static_cast<size_t>(n)) != 0) {
                    same = false;
                }
                got += static_cast<size_t>(n);
            }
            if (fd >= 0) {
                ::close(fd);
            }
            std::lock_guard<std::mutex> lock(mutex);
            result.bytes += static_cast<int64_t>(got);
            if (same && got == bytes.size()) {
                ++result.identical;
            } else {
                ++result.failed;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(listener);
    return result;
}

} // namespace kserver
