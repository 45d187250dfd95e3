// Server base addresses given from outside: what is taken (and how it is written back), what is refused.
#include "engine/net/BaseAddress.h"

#include <gtest/gtest.h>

TEST(BaseAddress, TakesSchemeHostPortAndPathAndRefusesTheRest)
{
    struct Case {
        const char* url;
        const char* normalised; // nullptr: refused
        const char* why;        // part of the reason when refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:8470", "http://127.0.0.1:8470", ""},
        {"https://games.example.org", "https://games.example.org", ""},
        {"http://localhost:8470/", "http://localhost:8470", ""},
        {"http://localhost:8470/kv//", "http://localhost:8470/kv", ""},
        {"http://[::1]:9000", "http://[::1]:9000", ""},
        {"http://[::1]", "http://[::1]", ""},
        {"ftp://127.0.0.1", nullptr, "starts with http:// or https://"},
        {"127.0.0.1:8470", nullptr, "starts with http://"},
        {"http://", nullptr, "the host is missing"},
        {"http://:8470", nullptr, "the host is missing"},
        {"http://host:", nullptr, "the port is missing"},
        {"http://host:0", nullptr, "not a number from 1 to 65535"},
        {"http://host:65536", nullptr, "not a number from 1 to 65535"},
        {"http://host:-1", nullptr, "not a number from 1 to 65535"},
        {"http://host:80x", nullptr, "not a number from 1 to 65535"},
        {"http://user:secret@host", nullptr, "no user name or password"},
        {"http://host/a?b=1", nullptr, "no query or fragment"},
        {"http://host/#top", nullptr, "no query or fragment"},
        {"http://ho st", nullptr, "cannot have"},
        {"http://host/a b", nullptr, "must be escaped"},
        {"http://host\n", nullptr, "cannot have"},
        {"http://[::1", nullptr, "in brackets"},
        {"http://[zz]", nullptr, "is not an IPv6 address"},
        {"http://[::1]x", nullptr, "only a port may follow"},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged", error;
        bool ok = ke::BaseAddress::normalise(c.url, out, error);
        if (c.normalised) {
            EXPECT_TRUE(ok) << c.url << ": " << error;
            EXPECT_EQ(out, c.normalised) << c.url;
        } else {
            EXPECT_FALSE(ok) << c.url << " taken as " << out;
            EXPECT_NE(error.find(c.why), std::string::npos) << c.url << ": " << error;
            EXPECT_EQ(out, "unchanged") << c.url;
        }
    }
}
