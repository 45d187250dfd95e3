// The game's server addresses: the build's, or one address for all of them, set for a run.
#include "foundation/ServerAddress.h"

#include "KelvaneBuildSettings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Restores the environment and the build's addresses after a test.
struct ServerAddressTest : ::testing::Test {
    void SetUp() override { ::unsetenv("KELVANE_SERVER"); }
    void TearDown() override
    {
        ::unsetenv("KELVANE_SERVER");
        ServerAddress::configure("");
    }
};

void expectAll(const std::string& resource, const std::string& help, const std::string& rank, const char* what)
{
    EXPECT_EQ(ServerAddress::resourceServer(), resource) << what;
    EXPECT_EQ(ServerAddress::helpServer(), help) << what;
    EXPECT_EQ(ServerAddress::rankServer(), rank) << what;
}

} // namespace

TEST_F(ServerAddressTest, OneAddressReplacesEveryServerOfTheBuild)
{
    ServerAddress::configure("");
    expectAll(KELVANE_RESOURCE_SERVER, KELVANE_HELP_SERVER, KELVANE_RANK_SERVER, "no option, no environment");

    ::setenv("KELVANE_SERVER", "http://127.0.0.1:9100/", 1);
    ServerAddress::configure("");
    expectAll("http://127.0.0.1:9100", "http://127.0.0.1:9100", "http://127.0.0.1:9100", "the environment");

    ServerAddress::configure("http://[::1]:9200");
    expectAll("http://[::1]:9200", "http://[::1]:9200", "http://[::1]:9200", "the option before the environment");

    // A bad environment value is logged and the build's addresses stay.
    LogCapture log;
    ::setenv("KELVANE_SERVER", "file:///etc", 1);
    ServerAddress::configure("");
    expectAll(KELVANE_RESOURCE_SERVER, KELVANE_HELP_SERVER, KELVANE_RANK_SERVER, "a bad environment value");
    EXPECT_TRUE(log.contains("servers: \"file:///etc\" is not a base address")) << log.all();

    // A bad address set later leaves the one in force.
    ASSERT_TRUE(ServerAddress::setOverride("https://example.org/kv"));
    EXPECT_FALSE(ServerAddress::setOverride("https://example.org/?x"));
    expectAll("https://example.org/kv", "https://example.org/kv", "https://example.org/kv", "after a bad address");
    EXPECT_TRUE(ServerAddress::setOverride(""));
    EXPECT_EQ(ServerAddress::override(), "");
}
