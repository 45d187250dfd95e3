// The record text "x0s|y0s|x1s|y1s": formatting and parsing, good and damaged texts.
#include "tools/levelkit/DifferenceRecord.h"

#include <gtest/gtest.h>

using levelkit::DifferenceRecord;
using levelkit::Rect;

TEST(DifferenceRecordTest, FormatsTheFourListsAndParsesThemBack) {
    const std::vector<Rect> rects = {{10, 20, 50, 60}, {100, 5, 114, 19}, {300, 300, 360, 340}};
    const std::string text = DifferenceRecord::format(rects);
    EXPECT_EQ(text, "10,100,300|20,5,300|50,114,360|60,19,340");
    std::vector<Rect> back;
    ASSERT_TRUE(DifferenceRecord::parse(text, back));
    EXPECT_EQ(back, rects);
}

TEST(DifferenceRecordTest, ParsesOrRejectsTexts) {
    struct Case {
        const char* text;
        bool ok;
        std::size_t count;
    };
    const Case cases[] = {
        {"1|2|3|4", true, 1},
        {"1,2|3,4|5,6|7,8", true, 2},
        {"1,2|3,4|5,6|7,8|ignored", true, 2},  // parts after the fourth are not read
        {"1,,2|3,4|5,6|7,8", true, 2},         // empty pieces are dropped, as the game's splitter does
        {"||||", true, 0},
        {"1|2|3", false, 0},
        {"1,2|3|5,6|7,8", false, 0},
        {"1|2|x|4", false, 0},
        {"1|2|3.5|4", false, 0},
    };
    for (const auto& c : cases) {
        std::vector<Rect> rects;
        std::string error;
        EXPECT_EQ(DifferenceRecord::parse(c.text, rects, &error), c.ok) << "text \"" << c.text << "\": " << error;
        if (c.ok)
            EXPECT_EQ(rects.size(), c.count) << "text \"" << c.text << "\"";
        else
            EXPECT_FALSE(error.empty()) << "text \"" << c.text << "\"";
    }
}

TEST(DifferenceRecordTest, GapBetweenRectangles) {
    struct Case {
        Rect a, b;
        int gap;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {16, 0, 30, 10}, 6},    // side by side
        {{0, 0, 10, 10}, {0, 13, 10, 30}, 3},    // one above the other
        {{0, 0, 10, 10}, {20, 30, 40, 50}, 20},  // diagonal: the wider axis counts
        {{0, 0, 10, 10}, {5, 5, 20, 20}, -5},    // overlapping
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.gapTo(c.b), c.gap) << DifferenceRecord::format({c.a, c.b});
        EXPECT_EQ(c.b.gapTo(c.a), c.gap) << DifferenceRecord::format({c.a, c.b});
    }
}
