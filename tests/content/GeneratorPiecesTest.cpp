// Pieces of the content generator on small inputs: the texture packer and the pack's Base64.
#include "AtlasPacker.h"
#include "ContentFixture.h"
#include "ResPackWriter.h"

#include <gtest/gtest.h>

// Runs the packer on several inputs with a spacing of 2 and a page limit of 4096, then checks each
// result for page size, bounds and distance between every pair of rectangles.
TEST(GeneratorPiecesTest, PackerPlacesEveryRectangleInsideThePageWithoutOverlap) {
    using R = AtlasPacker::Rect;
    // The cases cover a single rectangle, mixed sizes, sixty equal ones, and extremes: very wide,
    // very tall, one pixel and zero size.
    const std::vector<std::vector<R>> cases = {
        {{0, 0, 10, 10}},
        {{0, 0, 500, 12}, {0, 0, 500, 12}, {0, 0, 16, 16}, {0, 0, 360, 340}, {0, 0, 30, 200}},
        std::vector<R>(60, R{0, 0, 37, 23}),
        {{0, 0, 1, 1}, {0, 0, 2000, 3}, {0, 0, 3, 2000}, {0, 0, 0, 0}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        std::vector<R> placed;
        int w = 0, h = 0;
        ASSERT_TRUE(AtlasPacker::pack(cases[c], 2, 4096, placed, w, h)) << "case " << c;
        // This is zero for a power of two: 512 & 511 is 0, while 500 & 499 is 496.
        EXPECT_EQ(w & (w - 1), 0) << "case " << c << ": width " << w;
        EXPECT_EQ(h & (h - 1), 0) << "case " << c << ": height " << h;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const R& a = placed[i];
            // Results must come back in input order, since index i is used for both lists.
            EXPECT_EQ(a.w, cases[c][i].w);
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= w && a.y + a.h <= h) << "case " << c << " rect " << i;
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const R& b = placed[j];
                // A rectangle without area covers nothing, so it needs no distance to others; the
                // bounds check above still applies to it.
                if (!a.w || !a.h || !b.w || !b.h) continue;
                // A gap of 2 on one side is enough: next to a rectangle 10 wide at x = 0, the
                // neighbour may start at 12 but not at 11.
                const bool apart = a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
                EXPECT_TRUE(apart) << "case " << c << ": rects " << i << " and " << j << " overlap or touch";
            }
        }
    }
    std::vector<R> placed;
    int w = 0, h = 0;
    EXPECT_FALSE(AtlasPacker::pack({{0, 0, 5000, 10}}, 2, 4096, placed, w, h)) << "wider than any page";
}

TEST(GeneratorPiecesTest, Base64FollowsTheStandardAlphabetWithPadding) {
    // The test vectors of RFC 4648, section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(ResPackWriter::base64(plain), encoded) << "input: " << plain;
        // A failed decode turns into "<fail>", which equals none of the inputs, so it cannot pass
        // unnoticed, not even for the empty one.
        EXPECT_EQ(PackageReader::base64Decode(encoded).value_or("<fail>"), plain) << "input: " << encoded;
    }
}

TEST(GeneratorPiecesTest, PackIndexNamesOffsetAndLengthOfEachFile) {
    ResPackWriter pack;
    pack.add("a.plist", {'<', 'a', '>'});
    pack.add("empty", {});
    pack.add("fonts/b.fnt", {'x', 'y'});
    const auto text = PackageReader::base64Decode(pack.info());
    ASSERT_TRUE(text);
    const auto root = PackageReader::parsePlist(std::vector<std::uint8_t>(text->begin(), text->end()));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get("a.plist")->text, "0+3");
    // The empty file adds no bytes, so it starts at 3 with length 0 and the next file starts at 3
    // too.
    EXPECT_EQ(root->get("empty")->text, "3+0");
    EXPECT_EQ(root->get("fonts/b.fnt")->text, "3+2");
    EXPECT_EQ(pack.data(), (std::vector<std::uint8_t>{'<', 'a', '>', 'x', 'y'}));
}
