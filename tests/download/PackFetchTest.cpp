// The pack fetch against the game's own server: the host's network check, a real pack downloaded
// with its progress and checked complete, and the ways a fetch ends without the pack.
#include "download/LevelPacks.h"
#include "download/PackFetch.h"

#include "foundation/AppState.h"
#include "foundation/ServerAddress.h"
#include "host/HostCallLog.h"
#include "host/HostCodes.h"
#include "host/HostEntry.h"
#include "host/MyShare.h"

#include "ServedDownloadFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Writes down what the fetch reports, in order, as "network 1", "progress" (one for a row of reports
// above 0 %: a refused transfer may report 0 % first), "error 1", "success", "incomplete"; an
// online report starts the download as every screen does.
struct Recorder : PackFetchListener {
    void onNetworkReport(bool online) override
    {
        events.push_back(std::string("network ") + (online ? "1" : "0"));
        if (online && fetch != nullptr) fetch->start();
    }
    void onProgress(int percent) override
    {
        progress.push_back(percent);
        if (percent > 0 && (events.empty() || events.back() != "progress")) events.push_back("progress");
    }
    void onError(ErrorCode code) override { events.push_back("error " + std::to_string(static_cast<int>(code))); }
    void onSuccess() override { events.push_back("success"); }
    void onIncomplete() override { events.push_back("incomplete"); }

    bool ended() const
    {
        if (events.empty()) return false;
        const std::string& last = events.back();
        return last == "success" || last == "incomplete" || last.rfind("error", 0) == 0;
    }

    /** The events without the progress reports (which a refused transfer may send for its error page). */
    std::vector<std::string> outcome() const
    {
        std::vector<std::string> out;
        for (const std::string& e : events) {
            if (e != "progress") out.push_back(e);
        }
        return out;
    }

    PackFetch* fetch = nullptr;
    std::vector<std::string> events;
    std::vector<int> progress;
};

std::string joined(const std::vector<std::string>& events)
{
    std::string text;
    for (const std::string& e : events) text += (text.empty() ? "" : ", ") + e;
    return text;
}

class PackFetchTest : public ServedDownloadFixture {
protected:
    PackFetchTest() : ServedDownloadFixture("kelvane-pack-fetch") {}

    void SetUp() override
    {
        ServedDownloadFixture::SetUp();
        if (IsSkipped()) return;
        ServerAddress::setOverride(m_server.url());
        HostCallLog::clear();
        MyShare::takeNetState();
        AppState::shared().isConnectNetWork = false;
    }
    void TearDown() override
    {
        ServerAddress::setOverride("");
        ServedDownloadFixture::TearDown();
    }

    // Frames in real time, the fetch's per-frame update included, until `done` or the time is up.
    bool pumpUntil(PackFetch& fetch, const std::function<bool()>& done, double seconds = 20)
    {
        return framesUntil(
            [&] {
                fetch.updateNet(1.0f / 60);
                return done();
            },
            seconds);
    }

    std::string tmpDir() const { return LevelPacks::downloadDir(); }

};

} // namespace

TEST_F(PackFetchTest, APackArrivesAfterTheHostSaysOnlineAndIsCheckedComplete)
{
    Recorder recorder;
    PackFetch fetch(recorder, HostCodes::kNetCheckDownload);
    recorder.fetch = &fetch;
    fetch.setPack(PackFetch::chapterPack("test", m_server.url("/quillbrook/text.zip"), 12));

    // The download folder is made for the group and the others to read, not to write, whatever the
    // process's file-creation mask lets through.
    ASSERT_FALSE(fs::exists(tmpDir()));
    const mode_t mask = ::umask(0);
    const std::string made = fetch.prepareFolder();
    ::umask(mask);
    EXPECT_EQ(made, tmpDir());
    struct stat info {};
    ASSERT_EQ(::stat(tmpDir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u) << std::oct << (info.st_mode & 0777);
    EXPECT_FALSE(fetch.isComplete());

    // A report the host gave before the question answers nothing.
    HostEntry::netWorkStateDL(0);
    fetch.askNetwork();
    EXPECT_EQ(HostCallLog::last("TransJNI.doReactive").value_or("<none>"), "252");
    EXPECT_TRUE(fetch.waitingForNetwork());
    m_driver.frames(2);
    fetch.updateNet(1.0f / 60);
    EXPECT_TRUE(recorder.events.empty()) << joined(recorder.events);

    HostEntry::netWorkStateDL(1);
    ASSERT_TRUE(pumpUntil(fetch, [&] { return recorder.ended(); })) << joined(recorder.events);
    EXPECT_EQ(joined(recorder.events), "network 1, progress, success");
    EXPECT_TRUE(AppState::shared().isConnectNetWork);
    EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end()));
    EXPECT_EQ(recorder.progress.back(), 100);
    EXPECT_TRUE(fetch.isComplete());
    EXPECT_GE(LevelPacks::countEntries(tmpDir() + "/test"), 80);
    EXPECT_FALSE(fetch.waitingForNetwork());
}

TEST_F(PackFetchTest, AFetchThatCannotBringThePackSaysHowItEnded)
{
    const struct {
        const char* name;
        const char* folder;
        const char* archive;
        int chapter;
        int hostAnswer; // -1: the host never answers
        float answerWait;
        const char* outcome; // the events without progress
    } cases[] = {
        {"offline", "test", "/quillbrook/text.zip", 12, 0, 0, "network 0"},
        {"no answer within the wait", "test", "/quillbrook/text.zip", 12, -1, 2, "network 0"},
        {"no such archive", "test", "/quillbrook/nothing.zip", 12, 1, 0, "network 1, error 1"},
        {"the archive of another pack", "png_120_140", "/quillbrook/text.zip", 13, 1, 0, "network 1, incomplete"},
        {"a chapter above 20 wants 160 entries, the pack has 80", "test", "/quillbrook/text.zip", 21, 1, 0,
         "network 1, incomplete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(tmpDir());
        Recorder recorder;
        PackFetch fetch(recorder, HostCodes::kNetCheckResult);
        recorder.fetch = &fetch;
        fetch.setAnswerTimeout(c.answerWait);
        fetch.setPack(PackFetch::chapterPack(c.folder, m_server.url(c.archive), c.chapter));
        fetch.prepareFolder();
        fetch.askNetwork();
        if (c.hostAnswer >= 0) HostEntry::netWorkStaters(c.hostAnswer);
        ASSERT_TRUE(pumpUntil(fetch, [&] { return recorder.ended() || recorder.events == std::vector<std::string>{"network 0"}; }))
            << joined(recorder.events);
        EXPECT_EQ(joined(recorder.outcome()), c.outcome);
        EXPECT_FALSE(fetch.isComplete());
        EXPECT_FALSE(fetch.waitingForNetwork());
    }
}

TEST_F(PackFetchTest, AStoppedFetchHearsNothingMoreAndASharedSlotKeepsItsDownloader)
{
    PackFetch::Slot slot;
    Recorder first;
    auto fetch = std::make_unique<PackFetch>(first, HostCodes::kNetCheckRace, &slot);
    first.fetch = fetch.get();
    fetch->setPack(PackFetch::chapterPack("png_560_600", m_server.url("/quillbrook/png_560_600.zip"), 57));
    fetch->prepareFolder();
    fetch->start();
    ASSERT_NE(slot.get(), nullptr);
    EXPECT_TRUE(fetch->ownsRun());
    fetch->stop();
    EXPECT_FALSE(fetch->ownsRun());
    pumpUntil(*fetch, [] { return false; }, 0.5);
    EXPECT_TRUE(first.events.empty()) << joined(first.events);

    // A fetch that goes leaves the shared downloader to the screen that follows, which starts afresh.
    fetch.reset();
    ASSERT_NE(slot.get(), nullptr);
    EXPECT_FALSE(slot.get()->isBusy());
    Recorder second;
    PackFetch next(second, HostCodes::kNetCheckRace, &slot);
    second.fetch = &next;
    next.setPack(PackFetch::chapterPack("test", m_server.url("/quillbrook/text.zip"), 11));
    next.start();
    ASSERT_TRUE(pumpUntil(next, [&] { return second.ended(); })) << joined(second.events);
    EXPECT_EQ(joined(second.events), "progress, success");
    EXPECT_TRUE(next.ownsRun());
}
