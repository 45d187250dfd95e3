// The desktop host: answers network checks, purchases and videos, keeps shares and the device id.
#include "host/DesktopHost.h"

#include "engine/base/Log.h"
#include "host/HostCodes.h"
#include "host/HostEntry.h"
#include "host/NetworkProbe.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;
using ke::Log;

namespace {

// Plays the host for a desktop run. Requests that need an answer, such as purchases, the rewarded
// video, network checks and quitting, don't call back at once: they queue a callback through
// answerNextFrame, and the next frame() runs it, which then calls HostEntry. Shares and the device
// id work on files under the data folder, and the remaining requests are only logged. One mutex
// guards both the answer queue and the cached device id, so neither may be touched without it.
constexpr size_t kUdidLength = 32;

// Accepts exactly what newUdid produces, 32 lowercase hex digits; an uppercase digit or one extra
// character makes the stored id count as damaged.
bool isUdid(const std::string& text)
{
    if (text.size() != kUdidLength) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string newUdid()
{
    std::random_device random;
    std::string id;
    static const char kHex[] = "0123456789abcdef";
    while (id.size() < kUdidLength) {
        unsigned value = random();
        // Each random value is used four bits at a time, lowest first, giving up to 8 digits; 32
        // digits therefore take four values. The second condition stops in the middle of a value
        // if the length is ever not a multiple of 8.
        for (int i = 0; i < 8 && id.size() < kUdidLength; ++i, value >>= 4) {
            id.push_back(kHex[value & 0xF]);
        }
    }
    return id;
}

// Writes `text` to `path` through a temporary file and a rename, so a crash never leaves half a file.
bool writeWhole(const fs::path& path, const std::string& text)
{
    std::error_code ec;
    // An error here is not checked on its own: without the folder the stream below fails to open
    // and the function returns false.
    fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text << '\n';
        // Flushing before the test makes a failed write, such as on a full disk, show up while the
        // old file is still in place.
        out.flush();
        if (!out) {
            return false;
        }
    }
    // The inner block has closed the stream by now, so the rename moves a finished file.
    fs::rename(temp, path, ec);
    return !ec;
}

const char* purchasesName(DesktopHost::Purchases p)
{
    switch (p) {
    case DesktopHost::Purchases::Grant:
        return "grant";
    case DesktopHost::Purchases::Refuse:
        return "refuse";
    default:
        return "off";
    }
}

} // namespace

DesktopHost::DesktopHost(Config config) : m_config(std::move(config)) {}

DesktopHost::~DesktopHost() = default;

bool DesktopHost::parsePurchases(const std::string& text, Purchases* out)
{
    if (text == "grant") {
        *out = Purchases::Grant;
    } else if (text == "refuse") {
        *out = Purchases::Refuse;
    } else if (text == "off") {
        *out = Purchases::Off;
    } else {
        // Leaves *out untouched, which HostRuntime::desktopConfig relies on to keep its default.
        return false;
    }
    return true;
}

// Without a probe the callback gets false; callbacks that aren't network checks ignore the value.
void DesktopHost::answerNextFrame(std::function<void(bool)> deliver, std::shared_ptr<NetworkProbe> probe)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back({std::move(probe), std::move(deliver)});
}

size_t DesktopHost::pendingAnswers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answers.size();
}

void DesktopHost::frame()
{
    std::vector<Answer> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taking the whole queue and releasing the lock before delivering lets a callback call
        // answerNextFrame without deadlocking on the mutex. Whatever it queues lands in the
        // emptied list and waits for the following frame.
        due.swap(m_answers);
    }
    for (Answer& answer : due) {
        // A probe still connecting is waited for (at most its time-out): the answer always comes
        // on the frame after the request, so scripts see the same thing on every run.
        const bool online = answer.probe ? answer.probe->get() : false;
        answer.deliver(online);
    }
}

void DesktopHost::showShare(int origin)
{
    std::error_code ec;
    const fs::path source = m_config.screenshotPath;
    // An unset path, a missing file and a folder all end in the warning.
    if (source.empty() || !fs::is_regular_file(source, ec)) {
        Log::warning("host: share %d: no screenshot at \"%s\"", origin, source.string().c_str());
    } else {
        const fs::path folder = fs::path(m_config.dataDir) / "shares";
        fs::create_directories(folder, ec);
        // A new file per share: the next free share_<origin>_<n>.png.
        fs::path target;
        do {
            // The counter starts at 0 in each run and is shared by all origins. If share_500_1.png
            // is left from an earlier run, the first share of origin 500 moves on to
            // share_500_2.png.
            ++m_shareCount;
            target = folder / ("share_" + std::to_string(origin) + "_" + std::to_string(m_shareCount) + ".png");
        } while (fs::exists(target, ec));
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            Log::error("host: share %d: cannot copy \"%s\" to \"%s\": %s", origin, source.string().c_str(),
                       target.string().c_str(), ec.message().c_str());
        } else {
            Log::info("host: share %d saved as \"%s\"", origin, target.string().c_str());
        }
    }
    // The play scene pauses for the share sheet and resumes when the host says sharing is over.
    if (origin == 500) {
        // Queued even when there was no screenshot or the copy failed, so the play scene is not
        // left paused.
        answerNextFrame([](bool) { HostEntry::restartGameAfterShare(); });
    }
}

void DesktopHost::doRanking(int score, int board) { Log::info("host: ranking: score %d on board %d", score, board); }

void DesktopHost::doOpenUrl(int page)
{
    // Page 1 is the weekly race's ranking: the ranking server's page with this device's place. A
    // desktop opens no browser; the address is logged for the player to open.
    const std::string address = page == HostCodes::kPageRaceRanking ? racePageAddress() : std::string();
    if (!address.empty()) {
        Log::info("host: open web page 1: %s", address.c_str());
        return;
    }
    Log::info("host: open web page %d", page);
}

void DesktopHost::doReactive(int code)
{
    const Purchases p = m_config.purchases;
    if (code >= 0 && code <= 4) {
        Log::info("host: purchase %d (%s)", code, purchasesName(p));
        // Refuse and Off both end here without any callback; the asking screen gets no "refused"
        // answer.
        if (p != Purchases::Grant) {
            return;
        }
        if (code == 4) {
            answerNextFrame([](bool) { HostEntry::buyFuhuo(); });
        } else {
            // The code is captured by value because the callback runs after this call has
            // returned; codes 0 to 3 pass through as the tool index.
            answerNextFrame([code](bool) { HostEntry::buyDaoju(code); });
        }
        return;
    }
    if (code == 2006) {
        // No advertisements here: the rewarded video "plays" when purchases are granted.
        Log::info("host: rewarded video (%s)", purchasesName(p));
        // Unlike a purchase, a video that isn't granted is answered, through loadFail.
        if (p == Purchases::Grant) {
            answerNextFrame([](bool) { HostEntry::videoFinish(); });
        } else {
            answerNextFrame([](bool) { HostEntry::loadFail(); });
        }
        return;
    }
    Log::info("host: action %d", code);
}

void DesktopHost::transDoReactive(int code)
{
    if (!HostCodes::isNetCheck(code)) {
        Log::info("host: action %d (second class)", code);
        return;
    }
    std::shared_ptr<NetworkProbe> probe;
    if (!m_config.offline && !m_config.probeUrls.empty()) {
        probe = std::make_shared<NetworkProbe>(m_config.probeUrls, m_config.probeTimeoutMs);
    }
    answerNextFrame(
        [code](bool online) {
            const int state = online ? 1 : 0;
            Log::info("host: network check %d answered %d", code, state);
            HostEntry::answerNetCheck(code, state);
        },
        probe);
}

void DesktopHost::umStatistics(int event) { Log::info("host: analytics event %d", event); }

void DesktopHost::resultInfo(const std::string& report) { Log::info("host: round report %s", report.c_str()); }

void DesktopHost::toQuitGame()
{
    // A desktop has no exit confirmation of its own: leaving is granted at once.
    Log::info("host: quit requested");
    // Goes through the queue as well, so the quit flag is raised in the next frame() and not
    // inside this call.
    answerNextFrame([](bool) { HostEntry::quitGame(); });
}

void DesktopHost::doOpenMark() { Log::info("host: open the rating page"); }

// Needs no lock: the configuration is not changed after construction.
std::string DesktopHost::getAPPKEY() { return m_config.appKey; }

std::string DesktopHost::racePageAddress()
{
    if (m_config.rankServer.empty()) {
        return {};
    }
    return m_config.rankServer + "/rank?game=" + getAPPKEY() + "&difficulty=1&id=" + getUDID();
}

std::string DesktopHost::getUDID()
{
    // Held through the file work, so two threads asking for the first time can't each make an id
    // and return different ones.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_udid.empty()) {
        return m_udid;
    }
    const fs::path path = fs::path(m_config.dataDir) / "udid";
    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::ifstream in(path);
        std::string stored;
        // Reads up to the newline that writeWhole adds, leaving just the digits for isUdid.
        std::getline(in, stored);
        if (isUdid(stored)) {
            m_udid = stored;
            return m_udid;
        }
        Log::warning("host: device id file \"%s\" is damaged, making a new one", path.string().c_str());
    }
    m_udid = newUdid();
    // If saving fails the id still serves for the rest of this run, from m_udid; the next run will
    // find no valid file and make another.
    if (!writeWhole(path, m_udid)) {
        Log::error("host: cannot keep the device id in \"%s\"", path.string().c_str());
    }
    return m_udid;
}

// Refuse also reports 1: the store is then present but its purchases are not granted.
int DesktopHost::getGooglePay() { return m_config.purchases == Purchases::Off ? 0 : 1; }
