// JSON reads with defaults: typed fields, single-precision numbers, nested replies, broken input.
#include "engine/io/Json.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using ke::Json;

// One reply is read through four typed getters for each key, so a row shows the getter that fits
// the value and those that must fall back. The numeric defaults -1 and -1.5f equal no number in
// the reply, so a returned default can't pass for a value that was read. Only numbers convert, and
// only between number types: 12.9 reads as int 12 and 1e20 as INT_MAX, while the string "2" gives
// the numeric defaults.
TEST(JsonTest, FieldReadsGiveTheValueOrTheDefault)
{
    Json reply = Json::parse(R"({
        "beginTime": "2015-03-07 00:00:00", "mode_count": "2", "inTime": 1, "inTimeText": "1",
        "countdown": 12.9, "negative": -3.7, "big": 16777217, "huge": 1e20, "unsigned": 18446744073709551615,
        "flag": true, "nothing": null, "list": [1, "two", {"three": 3}]
    })");
    ASSERT_TRUE(reply.isValid());
    ASSERT_TRUE(reply.isObject());

    struct Case {
        const char* key;
        std::string asString;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // Defaults used below: "d", -1, -1.5f, false.
    const Case cases[] = {
        {"beginTime", "2015-03-07 00:00:00", -1, -1.5f, false},
        {"mode_count", "2", -1, -1.5f, false}, // a string holding a number is not a number
        {"inTime", "d", 1, 1.0f, false},
        {"inTimeText", "1", -1, -1.5f, false},
        {"countdown", "d", 12, 12.9f, false},
        {"negative", "d", -3, -3.7f, false},
        {"big", "d", 16777217, 16777216.0f, false}, // single precision drops the last bit
        {"huge", "d", INT_MAX, 1e20f, false},
        {"unsigned", "d", INT_MAX, 1.8446744e19f, false},
        {"flag", "d", -1, -1.5f, true},
        {"nothing", "d", -1, -1.5f, false},
        {"list", "d", -1, -1.5f, false},
        {"absent", "d", -1, -1.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(reply.getString(c.key, "d"), c.asString);
        EXPECT_EQ(reply.getInt(c.key, -1), c.asInt);
        // This comparison tolerates four units in the last place, so the exact loss in "big" is
        // pinned by the cast after the loop: 16777217 is 2^24 + 1, which a float's 24-bit
        // significand rounds to 16777216.
        EXPECT_FLOAT_EQ(reply.getFloat(c.key, -1.5f), c.asFloat);
        EXPECT_EQ(reply.getBool(c.key, false), c.asBool);
    }
    // Truncating the single-precision value, as the game does with numeric fields.
    EXPECT_EQ(static_cast<int>(reply.getFloat("big", 0)), 16777216);
    EXPECT_EQ(static_cast<int>(reply.getFloat("inTimeText", 0)), 0);
}

TEST(JsonTest, NestedObjectsAndArraysAreReachedThroughViews)
{
    Json reply = Json::parse(R"({"data": {"countdown": 30, "leftTime": "86400"}, "list": [1, "two", {"three": 3}]})");
    Json data = reply["data"];
    EXPECT_TRUE(data.isObject());
    EXPECT_EQ(data.getFloat("countdown", 10), 30.0f);
    EXPECT_EQ(data.getString("leftTime"), "86400");
    EXPECT_EQ(data.keys(), (std::vector<std::string>{"countdown", "leftTime"}));

    Json list = reply["list"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[2].getInt("three"), 3);
    EXPECT_FALSE(list[3].isValid());
    // An invalid view can be indexed again by key or position and stays invalid, so a chain needs
    // no check at each step.
    EXPECT_FALSE(reply["missing"]["deeper"][0].isValid());
    EXPECT_EQ(reply["missing"].getFloat("countdown", 10), 10.0f);

    // A view keeps the document alive on its own.
    Json kept = Json::parse(R"({"a": {"b": "c"}})")["a"];
    // The root returned by parse was a temporary and is gone by now.
    EXPECT_EQ(kept.getString("b"), "c");
}

TEST(JsonTest, InputThatIsNotJsonGivesAnInvalidViewAndALogLine)
{
    // "2015-03-07" and the last but one input begin with a complete value, so refusing them means
    // checking that nothing follows it. The final input passes its length because a plain literal
    // would end at the leading NUL and repeat the empty case.
    const std::string inputs[] = {"", "   ", "2015-03-07", "{", "{\"a\": }", "<html>404</html>", "{\"a\":1} trailing",
                                  std::string("\x00\x01", 2)};
    for (const std::string& text : inputs) {
        // A new capture for each input, so a line logged for an earlier one can't satisfy the
        // check below.
        LogCapture log;
        Json j = Json::parse(text);
        EXPECT_FALSE(j.isValid()) << "[" << text << "]";
        EXPECT_EQ(j.getInt("x", 7), 7);
        EXPECT_EQ(j.size(), 0u);
        EXPECT_TRUE(log.contains("json:")) << "[" << text << "]";
    }
    // Not an object at the top is still JSON; field reads give defaults.
    Json number = Json::parse("42");
    EXPECT_TRUE(number.isValid());
    EXPECT_EQ(number.asInt(), 42);
    EXPECT_EQ(number.getString("x", "d"), "d");
}

} // namespace
