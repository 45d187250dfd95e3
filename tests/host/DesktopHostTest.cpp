// The desktop host: network checks answered on the next frame, purchases and video by the setting,
// shares kept in the data folder, the device identifier made once.
#include "HostFlagsFixture.h"

#include "engine/base/Log.h"
#include "engine/app/AppOptions.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/app/HeadlessDriver.h"
#include "host/DesktopHost.h"
#include "host/HostRuntime.h"
#include "support/LogCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A loopback TCP socket that accepts connections (the kernel completes them without accept()).
class LoopbackServer {
public:
    // With listening false the object still yields a usable url: the port is bound, read back and
    // given up again before the constructor returns. With true the socket stays open until the
    // object dies, so the server must outlive the checks that use its url.
    explicit LoopbackServer(bool listening)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so parallel runs don't collide. The number
        // exists only after bind(), which is why it is read back with getsockname() and converted
        // from network byte order.
        addr.sin_port = 0;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        if (listening) {
            ::listen(m_fd, 16);
        } else {
            // A port that was free a moment ago and has nobody listening: connections are refused.
            ::close(m_fd);
            // Marks the descriptor as gone. Otherwise the destructor would close the same number
            // again, which by then may belong to another open file.
            m_fd = -1;
        }
    }
    ~LoopbackServer()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    int m_fd = -1;
    int m_port = 0;
};

class DesktopHostTest : public HostFlagsTest {
protected:
    void SetUp() override
    {
        HostFlagsTest::SetUp();
        // mkdtemp() writes the real name over the six X characters in place, so it needs a
        // writable string, and the pattern is a directory name only after the call has succeeded.
        std::string pattern = (fs::temp_directory_path() / "kelvane-host-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // With an error_code a failed removal doesn't throw, so the base TearDown() still runs and
        // resets the shared fields.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        HostFlagsTest::TearDown();
    }

    // Sets no probe servers and leaves the offline switch alone; a test that wants an online
    // answer has to add probeUrls itself. All files go under m_dir, so two hosts built from this
    // config share the same data folder.
    DesktopHost::Config config(DesktopHost::Purchases purchases = DesktopHost::Purchases::Grant) const
    {
        DesktopHost::Config c;
        c.dataDir = m_dir.string();
        c.purchases = purchases;
        c.appKey = "kelvane-test";
        c.screenshotPath = (m_dir / "tmpshare.png").string();
        c.probeTimeoutMs = 2000;
        return c;
    }

    fs::path m_dir;
};

// A file that can't be opened gives an empty string and no error, so a comparison with the
// expected content fails for a missing file too.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST_F(DesktopHostTest, NetworkChecksAnswerOnTheNextFrame)
{
    // Nothing calls accept(), so completed connections wait in the listen backlog of 16. The first
    // two cases run four codes each, 8 checks in all; adding many more online cases could fill the
    // queue.
    LoopbackServer up(true);
    LoopbackServer down(false);
    struct Case {
        const char* what;
        std::vector<std::string> servers;
        bool offline;
        bool expected;
    };
    // The second row puts a refusing server first, so one failed server must not end the check.
    // The last row has a server that would answer, which shows that the offline setting wins over
    // it.
    const Case cases[] = {
        {"server answers", {up.url()}, false, true},
        {"second server answers", {down.url(), up.url()}, false, true},
        {"nobody answers", {down.url()}, false, false},
        {"no servers configured", {}, false, false},
        {"--offline", {up.url()}, true, false},
    };
    for (const Case& c : cases) {
        // Codes 250 to 253 must all give the same answer, so 5 cases make 20 runs, each with a
        // fresh host and cleared fields.
        for (int code = 250; code <= 253; ++code) {
            resetHostFields();
            DesktopHost::Config cfg = config();
            cfg.probeUrls = c.servers;
            cfg.offline = c.offline;
            DesktopHost host(cfg);
            host.transDoReactive(code);
            // Reads the flag directly because takeNetState() would also consume an answer that
            // came too early.
            EXPECT_FALSE(AppState::shared().netStateReady.load()) << c.what << " code " << code << ": answered at once";
            host.frame();
            // One frame() has to be enough: the answer must be stored by the time it returns, even
            // when the first server refuses the connection.
            EXPECT_EQ(MyShare::takeNetState(), std::optional<bool>(c.expected)) << c.what << " code " << code;
            // A second frame shows that the request was dropped once answered and isn't repeated.
            host.frame();
            EXPECT_EQ(MyShare::takeNetState(), std::nullopt) << c.what << " code " << code << ": answered twice";
        }
    }
}

TEST_F(DesktopHostTest, PurchasesAndVideoFollowTheSetting)
{
    using P = DesktopHost::Purchases;
    struct Case {
        P purchases;
        int code;
        const char* expected; // fields set after the next frame
    };
    // Under Grant the codes 0 to 3 come back as the tool index, so code 3 gives "daoju 3", while 4
    // sets fuhuoBought and 2006 sets videoFinished. Refuse and Off differ from Grant in that a
    // purchase sets no field and 2006 sets videoLoadFail. The codes 2000, 2001 and 5 leave these
    // fields alone even under Grant.
    const Case cases[] = {
        {P::Grant, 0, "daoju 0"},  {P::Grant, 3, "daoju 3"},   {P::Grant, 4, "fuhuo"},
        {P::Grant, 2006, "video"}, {P::Refuse, 1, ""},         {P::Refuse, 4, ""},
        {P::Refuse, 2006, "fail"}, {P::Off, 2, ""},            {P::Off, 4, ""},
        {P::Off, 2006, "fail"},    {P::Grant, 2000, ""},       {P::Grant, 2001, ""},
        {P::Grant, 5, ""},
    };
    for (const Case& c : cases) {
        resetHostFields();
        DesktopHost host(config(c.purchases));
        host.doReactive(c.code);
        host.frame();
        const AppState& s = AppState::shared();
        // The names of all set flags are joined, so a code that sets two of them gives a text that
        // matches no row.
        std::string seen;
        if (s.daojuBought) {
            seen += "daoju " + std::to_string(s.daojuIndex.load());
        }
        if (s.fuhuoBought) {
            seen += "fuhuo";
        }
        if (s.videoFinished) {
            seen += "video";
        }
        if (s.videoLoadFail) {
            seen += "fail";
        }
        EXPECT_EQ(seen, c.expected) << "purchases " << static_cast<int>(c.purchases) << " code " << c.code;
    }
    // Refuse still reports 1 here, and this is what tells it from Off: purchases are offered but
    // turned down.
    EXPECT_EQ(DesktopHost(config(P::Grant)).getGooglePay(), 1);
    EXPECT_EQ(DesktopHost(config(P::Refuse)).getGooglePay(), 1);
    EXPECT_EQ(DesktopHost(config(P::Off)).getGooglePay(), 0);

    // Each accepted word is parsed over a different earlier value (Off, then Grant, then Refuse),
    // so a call that returned true without writing the result would be noticed.
    P parsed = P::Off;
    EXPECT_TRUE(DesktopHost::parsePurchases("grant", &parsed));
    EXPECT_EQ(parsed, P::Grant);
    EXPECT_TRUE(DesktopHost::parsePurchases("refuse", &parsed));
    EXPECT_EQ(parsed, P::Refuse);
    EXPECT_TRUE(DesktopHost::parsePurchases("off", &parsed));
    EXPECT_EQ(parsed, P::Off);
    EXPECT_FALSE(DesktopHost::parsePurchases("yes", &parsed));
    EXPECT_FALSE(DesktopHost::parsePurchases("", &parsed));
}

TEST_F(DesktopHostTest, ASharePutsACopyOfTheScreenshotInTheSharesFolder)
{
    DesktopHost host(config());
    const fs::path shot = host.config().screenshotPath;
    const fs::path shares = m_dir / "shares";

    // Without a screenshot nothing is copied.
    host.showShare(400);
    // The folder may be missing or present but empty. exists() has to come first, because
    // is_empty() throws for a missing path.
    EXPECT_FALSE(fs::exists(shares) && !fs::is_empty(shares));

    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it must be removed before the vector goes
    // out of scope. That happens before the ASSERT below, which can leave the test early.
    ke::Log::setSink([&](ke::Log::Level, const std::string& line) { lines.push_back(line); });
    // The temporary stream closes at the end of this statement, so the picture is on disk before
    // showShare() reads it.
    std::ofstream(shot, std::ios::binary) << "first picture";
    host.showShare(400);
    ke::Log::setSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find((shares / "share_400_1.png").string()), std::string::npos) << lines[0];
    // Overwriting the screenshot proves that the first share is a copy of its own: it must still
    // hold the old bytes below.
    std::ofstream(shot, std::ios::binary | std::ios::trunc) << "second picture";
    // The number runs on across origins, so this share is 500_2 and not 500_1. The earlier call
    // without a screenshot used up no number, as the first real share got 1.
    host.showShare(500);
    EXPECT_EQ(readFile(shares / "share_400_1.png"), "first picture");
    EXPECT_EQ(readFile(shares / "share_500_2.png"), "second picture");

    // Only the play scene's share is answered with restartGameAfterShare, on the next frame.
    EXPECT_FALSE(AppState::shared().restartAfterShare.load());
    host.frame();
    EXPECT_TRUE(AppState::shared().restartAfterShare.load());
    // Cleared by hand so that the check after the share with origin 300 can't see the old answer.
    AppState::shared().restartAfterShare = false;
    host.showShare(300);
    host.frame();
    EXPECT_FALSE(AppState::shared().restartAfterShare.load());

    // A later host of the same data folder never overwrites an earlier share.
    DesktopHost later(config());
    later.showShare(400);
    EXPECT_EQ(readFile(shares / "share_400_1.png"), "first picture");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(shares)) {
        (void)entry;
        ++files;
    }
    // The shares with a screenshot are 400, 500, 300 and the later 400, which makes four files.
    // The very first call had no screenshot and left none.
    EXPECT_EQ(files, 4u);
}

TEST_F(DesktopHostTest, TheDeviceIdIsMadeOnceAndKept)
{
    // Every call in this test uses a new host, so an equal identifier must come from the file and
    // not from a value kept in memory.
    const std::string first = DesktopHost(config()).getUDID();
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(DesktopHost(config()).getUDID(), first);
    // The file ends with a newline that isn't part of the identifier; reading it back must still
    // give 32 characters.
    EXPECT_EQ(readFile(m_dir / "udid"), first + "\n");

    // A damaged file is replaced by a new identifier, which is then kept.
    std::ofstream(m_dir / "udid", std::ios::trunc) << "not an id";
    const std::string second = DesktopHost(config()).getUDID();
    EXPECT_EQ(second.size(), 32u);
    EXPECT_NE(second, "not an id");
    EXPECT_EQ(DesktopHost(config()).getUDID(), second);

    // Another data folder is another device.
    fs::remove(m_dir / "udid");
    // Removing the file makes the folder look like a new one, so the next identifier must differ
    // from the one just deleted.
    EXPECT_NE(DesktopHost(config()).getUDID(), second);
}

TEST_F(DesktopHostTest, QuitAppKeyAndLoggedCalls)
{
    DesktopHost host(config());
    EXPECT_EQ(host.getAPPKEY(), "kelvane-test");
    // The request waits in the host until frame() passes it on to HostEntry. quitRequested() only
    // looks at it, while takeQuitRequest() also clears it.
    host.toQuitGame();
    EXPECT_FALSE(HostEntry::quitRequested());
    host.frame();
    EXPECT_TRUE(HostEntry::takeQuitRequest());

    // Calls that are only logged leave nothing to answer.
    host.doRanking(100, 1);
    host.doOpenUrl(1);
    host.doOpenMark();
    host.umStatistics(9000);
    host.resultInfo("101|0|0|1|1|0|0|0|0|0|0|0");
    host.transDoReactive(700);
    host.transDoReactive(800);
    // No frame runs after the calls above, so an answer queued by one of them would still be
    // counted here.
    EXPECT_EQ(host.pendingAnswers(), 0u);
}

TEST_F(DesktopHostTest, TheRaceRankingPageIsTheServersPageOfThisDevice)
{
    // The address is put together from the configured server, the app key as game and the value of
    // getUDID() as id.
    DesktopHost::Config c = config();
    c.rankServer = "http://rank.example:8470";
    DesktopHost host(c);
    LogCapture log;
    host.doOpenUrl(1);
    EXPECT_TRUE(log.contains("host: open web page 1: http://rank.example:8470/rank?game=kelvane-test&difficulty=1&id=" +
                             host.getUDID()))
        << log.all();
    host.doOpenUrl(2);
    // Checks only the start of the line; what follows the page number is left open.
    EXPECT_TRUE(log.contains("host: open web page 2")) << log.all();
}

TEST_F(DesktopHostTest, ThePumpDeliversAnswersEachFrameAndQuitEndsTheDirector)
{
    ke::HeadlessDriver driver;
    HostRuntime::start(config());
    // With no host installed, start() makes a desktop host from the config and hands it to
    // MyShare.
    ASSERT_NE(std::dynamic_pointer_cast<DesktopHost>(MyShare::host()), nullptr);

    MyShare::doReactive(1);
    MyShare::doTransReactive(252); // no servers configured: offline
    EXPECT_FALSE(AppState::shared().daojuBought.load());
    // The test never calls the host's frame() itself: the pump started above has to do it when the
    // driver runs a frame. Both requests must be answered within this single frame.
    driver.frames(1);
    EXPECT_TRUE(AppState::shared().daojuBought.load());
    EXPECT_EQ(MyShare::takeNetState(), std::optional<bool>(false));

    MyShare::toQuitGame();
    driver.frames(1); // the desktop host answers quitGame
    driver.frames(1); // the pump carries it out
    EXPECT_TRUE(ke::Director::getInstance()->isEnded());
    HostRuntime::stop();
    // stop() takes away the host that start() made. A host installed by someone else stays, as the
    // next test shows.
    EXPECT_EQ(MyShare::host(), nullptr);
}

TEST_F(DesktopHostTest, AHostInstalledBeforeStartIsKept)
{
    ke::HeadlessDriver driver;
    auto own = std::make_shared<DesktopHost>(config(DesktopHost::Purchases::Off));
    MyShare::setHost(own);
    HostRuntime::start(config());
    EXPECT_EQ(MyShare::host(), own);
    // Raises the quit request directly, so one frame is enough. Going through toQuitGame() costs a
    // frame more, because the host first has to answer.
    HostEntry::quitGame(); // from the host's side
    driver.frames(1);
    EXPECT_TRUE(ke::Director::getInstance()->isEnded());
    HostRuntime::stop();
    EXPECT_EQ(MyShare::host(), own);
}

TEST_F(DesktopHostTest, CommandLineOptionsMakeTheDesktopHost)
{
    using P = DesktopHost::Purchases;
    struct Case {
        std::vector<std::string> args;
        bool offline;
        P purchases;
    };
    // Covers a value given as the next word and after an equals sign, in combination with the
    // switch. The empty command line fixes the defaults: online and Grant.
    const Case cases[] = {
        {{}, false, P::Grant},
        {{"--offline"}, true, P::Grant},
        {{"--purchases", "refuse"}, false, P::Refuse},
        {{"--purchases=off", "--offline"}, true, P::Off},
        {{"--purchases", "grant"}, false, P::Grant},
    };
    // Must come before desktopConfig(), which takes the data folder from the writable path.
    ke::FileUtils::getInstance()->setWritablePath(m_dir.string());
    for (const Case& c : cases) {
        std::string error;
        const auto options = ke::AppOptions::parse(c.args, error);
        // Stops here on failure because the options are dereferenced next.
        ASSERT_TRUE(options.has_value()) << error;
        const DesktopHost::Config cfg = HostRuntime::desktopConfig(*options);
        std::string args;
        for (const auto& a : c.args) {
            args += a + " ";
        }
        EXPECT_EQ(cfg.offline, c.offline) << args;
        EXPECT_EQ(cfg.purchases, c.purchases) << args;
        // The trailing slash matters: as paths, "a" and "a/" are not equal.
        EXPECT_EQ(fs::path(cfg.dataDir), fs::path(m_dir.string() + "/")) << args;
        EXPECT_FALSE(cfg.appKey.empty()) << args;
        EXPECT_FALSE(cfg.probeUrls.empty()) << args;
    }
    // An unknown value, a missing value, an empty value and a value given to a plain switch must
    // each fail with a message. Each row needs at least one word, since the failure text reads
    // args[0].
    const std::vector<std::vector<std::string>> bad = {
        {"--purchases", "yes"}, {"--purchases"}, {"--purchases="}, {"--offline=1"}};
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(ke::AppOptions::parse(args, error).has_value()) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}
