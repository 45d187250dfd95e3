// The second part of the game's package in the browser: which files it holds (a list that comes
// with the first part) and the wait for it. The page's side (web/pre.js) fetches it.
#ifdef __EMSCRIPTEN__

#include "engine/io/WebPackage.h"

#include "engine/base/Log.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <fstream>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace ke::web {

namespace {

constexpr const char* kRestList = "/web/rest-files.txt";
constexpr const char* kRestMarker = "/web/rest-ready";
constexpr auto kWaitLimit = std::chrono::seconds(120);

struct Rest {
    bool read = false;
    bool here = false;
    bool gaveUp = false;
    // What waits for the part to arrive (whenPackageHere).
    std::vector<std::function<void()>> waiting;
    // The files of the second part and every folder above them ("a/b.png", "a", "a/").
    std::unordered_set<std::string> names;
};

Rest& rest()
{
    static Rest r;
    if (!r.read) {
        r.read = true;
        std::ifstream in(kRestList);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            r.names.insert(line);
            for (std::size_t slash = line.find('/'); slash != std::string::npos; slash = line.find('/', slash + 1)) {
                r.names.insert(line.substr(0, slash));
                r.names.insert(line.substr(0, slash + 1));
            }
        }
        // A build with the whole package in one part has no list: nothing to wait for.
        if (r.names.empty()) r.here = true;
    }
    return r;
}

bool markerHere()
{
    struct stat st {};
    return ::stat(kRestMarker, &st) == 0;
}

std::string keyOf(const std::string& name)
{
    std::string key = name;
    while (key.size() > 2 && key.compare(0, 2, "./") == 0)
        key.erase(0, 2);
    return key;
}

} // namespace

bool packageFileArriving(const std::string& name)
{
    Rest& r = rest();
    if (r.here || r.gaveUp || r.names.count(keyOf(name)) == 0)
        return false;
    if (markerHere()) {
        r.here = true;
        return false;
    }
    return true;
}

void whenPackageHere(std::function<void()> then)
{
    if (then)
        rest().waiting.push_back(std::move(then));
}

void runWhenPackageHere()
{
    Rest& r = rest();
    if (r.waiting.empty())
        return;
    if (!r.here && !r.gaveUp) {
        if (!markerHere())
            return;
        r.here = true;
    }
    std::vector<std::function<void()>> ready;
    ready.swap(r.waiting);
    for (auto& then : ready)
        then();
}

void awaitPackageFile(const std::string& name)
{
    Rest& r = rest();
    if (r.here || r.gaveUp) return;
    const std::string key = keyOf(name);
    if (r.names.count(key) == 0) return;
    if (markerHere()) {
        r.here = true;
        return;
    }
    Log::info("package: %s is in the part still arriving; waiting for it", key.c_str());
    const auto start = std::chrono::steady_clock::now();
    while (!markerHere()) {
        if (std::chrono::steady_clock::now() - start > kWaitLimit) {
            Log::warning("package: the rest of the package did not arrive in %lld s; going on without it",
                         static_cast<long long>(kWaitLimit.count()));
            r.gaveUp = true;
            return;
        }
        emscripten_sleep(20);
    }
    r.here = true;
    Log::info("package: the rest of the package is here");
}

} // namespace ke::web

#endif
