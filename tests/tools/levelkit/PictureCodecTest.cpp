// Picture coding: PNG and JPEG round trips, and the masking of "kpz" files as the game's loader
// undoes it (XOR over every byte, then the marker replaced by the PNG signature).
#include "tools/levelkit/PictureCodec.h"

#include "platform/MaskedPictureFormat.h"
#include "tools/ToolFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using levelkit::Bytes;
using levelkit::Image;
using levelkit::PictureCodec;

namespace {

Image testPicture() {
    Image img = flatPicture(0x3070B0);
    paint(img, 40, 50, 120, 140, 0xF0D020);
    paint(img, 200, 100, 260, 300, 0x202020);
    return img;
}

} // namespace

TEST(PictureCodecTest, PngRoundTripIsExact) {
    const Image img = testPicture();
    Image back;
    std::string error;
    ASSERT_TRUE(PictureCodec::decode(PictureCodec::encodePng(img), back, &error)) << error;
    EXPECT_EQ(back.width, 360);
    EXPECT_EQ(back.height, 340);
    EXPECT_EQ(back.pixels, img.pixels);
}

TEST(PictureCodecTest, JpegRoundTripStaysWithinItsNoise) {
    const Image img = testPicture();
    const Bytes jpeg = PictureCodec::encodeJpeg(img, 90);
    Image back;
    ASSERT_TRUE(PictureCodec::decode(jpeg, back));
    int worst = 0;
    for (std::size_t i = 0; i < img.pixels.size(); ++i)
        worst = std::max(worst, std::abs(Image::luma(img.pixels[i]) - Image::luma(back.pixels[i])));
    EXPECT_LT(worst, 40);
}

TEST(PictureCodecTest, MaskedPictureUnmasksToTheSamePng) {
    const Bytes png = PictureCodec::encodePng(testPicture());
    const Bytes kpz = PictureCodec::maskKpz(png);
    ASSERT_EQ(kpz.size(), png.size());
    // On disk: the marker, XORed like every other byte.
    for (std::size_t i = 0; i < kpz::kMarker.size(); ++i)
        EXPECT_EQ(kpz[i], kpz::kMarker[i] ^ kpz::kXorMask) << "byte " << i;
    EXPECT_EQ(kpz[20], png[20] ^ kpz::kXorMask);
    Bytes back;
    ASSERT_TRUE(PictureCodec::unmaskKpz(kpz, back));
    EXPECT_EQ(back, png);
}

TEST(PictureCodecTest, RejectsDataThatIsNotAMaskedPicture) {
    const Bytes png = PictureCodec::encodePng(testPicture());
    Bytes unmaskedOnly = png;  // a plain PNG: after XOR it has no marker
    Bytes eightBytes(kpz::kMarker.begin(), kpz::kMarker.end());
    for (auto& b : eightBytes)
        b ^= kpz::kXorMask;  // exactly the marker and nothing else
    Bytes out;
    std::string error;
    EXPECT_FALSE(PictureCodec::unmaskKpz(unmaskedOnly, out, &error));
    EXPECT_FALSE(PictureCodec::unmaskKpz(eightBytes, out, &error));
    Image img;
    EXPECT_FALSE(PictureCodec::decode(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}, img, &error));
    Bytes cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    EXPECT_FALSE(PictureCodec::decode(cut, img, &error));
    EXPECT_FALSE(error.empty());
}
