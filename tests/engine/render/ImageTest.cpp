// Pictures from bytes: PNG and JPEG decode, damaged bytes give nothing, oversized headers are
// refused before any decoding.
#include "support/LogCapture.h"
#include "support/RenderHarness.h"

#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/io/ResourceBytes.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace {

std::vector<unsigned char> encoded(const std::string& path, bool jpeg)
{
    ke::Image img(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixel(x, y, 200, 100, 50, 255);
    if (!jpeg) {
        img.savePNG(path);
    } else {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.data().data(), 20, 10, 32, 80, SDL_PIXELFORMAT_RGBA32);
        IMG_SaveJPG(s, path.c_str(), 90);
        SDL_FreeSurface(s);
    }
    return ke::readResourceBytes(path);
}

// Finds the first start-of-frame marker of a JPEG and writes a new size into it.
void setJpegSize(std::vector<unsigned char>& b, int w, int h)
{
    for (std::size_t i = 2; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = static_cast<unsigned char>(h >> 8);
            b[i + 6] = static_cast<unsigned char>(h & 0xff);
            b[i + 7] = static_cast<unsigned char>(w >> 8);
            b[i + 8] = static_cast<unsigned char>(w & 0xff);
            return;
        }
}

} // namespace

TEST(Image, DecodesPicturesAndRefusesDamagedOrHugeOnes)
{
    kt::RenderHarness h;
    LogCapture log;
    std::vector<unsigned char> png = encoded(h.tempDir() + "/a.png", false);
    std::vector<unsigned char> jpg = encoded(h.tempDir() + "/a.jpg", true);
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpg.empty());

    std::vector<unsigned char> hugePng = png;
    hugePng[16] = 0x00, hugePng[17] = 0x01, hugePng[18] = 0x86, hugePng[19] = 0xA0; // width 100000
    std::vector<unsigned char> hugeJpg = jpg;
    setJpegSize(hugeJpg, 60000, 10);
    std::vector<unsigned char> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<unsigned char> noise(300, 0x5a);
    // Formats the game never uses, which other decoders would take: a huge vector picture and a
    // 1 KB bitmap header that declares 30000 x 30000.
    const std::string svgText = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\">"
                                "<rect width=\"30000\" height=\"30000\" fill=\"red\"/></svg>";
    std::vector<unsigned char> svg(svgText.begin(), svgText.end());
    std::vector<unsigned char> bmp(1024, 0);
    const unsigned char bmpHeader[] = {'B', 'M', 0, 4, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                       0x30, 0x75, 0, 0, 0x30, 0x75, 0, 0, 1, 0, 24, 0};
    std::copy(std::begin(bmpHeader), std::end(bmpHeader), bmp.begin());
    const std::string gifText = "GIF89a\x14\x00\x0a\x00\x00\x00\x00;";
    std::vector<unsigned char> gif(gifText.begin(), gifText.end());
    // A JPEG signature with a vector picture behind it, which a decoder chosen by content would take.
    // (Its start-of-frame header says 20 x 10, so the size check passes.)
    std::vector<unsigned char> svgBehindJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x0A, 0x00, 0x14, 0x03,
                                                0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00};
    svgBehindJpeg.insert(svgBehindJpeg.end(), svgText.begin(), svgText.end());
    // A PNG signature without its header chunk.
    std::vector<unsigned char> pngNoHeader(png.begin(), png.begin() + 8);
    pngNoHeader.resize(64, 0);

    struct Case {
        const char* what;
        const std::vector<unsigned char>* bytes;
        int width, height; // 0: refused
    };
    const Case cases[] = {
        {"png", &png, 20, 10},          {"jpeg", &jpg, 20, 10},           {"huge png header", &hugePng, 0, 0},
        {"huge jpeg header", &hugeJpg, 0, 0}, {"truncated png", &truncated, 0, 0}, {"noise", &noise, 0, 0},
        {"svg", &svg, 0, 0},            {"bmp header of 30000 x 30000", &bmp, 0, 0}, {"gif", &gif, 0, 0},
        {"png signature without a header", &pngNoHeader, 0, 0}, {"svg behind a jpeg signature", &svgBehindJpeg, 0, 0},
    };
    for (const Case& c : cases) {
        ke::Image img = ke::Image::decode(c.bytes->data(), c.bytes->size());
        EXPECT_EQ(img.width(), c.width) << c.what;
        EXPECT_EQ(img.height(), c.height) << c.what;
    }
    int w = 0, hh = 0;
    ASSERT_TRUE(ke::Image::peekSize(jpg.data(), jpg.size(), w, hh));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(hh, 10);
    EXPECT_TRUE(log.contains("larger than 8192 pixels a side")) << log.all();
    EXPECT_TRUE(log.contains("not a PNG or JPEG picture")) << log.all();
    ke::Image decoded = ke::Image::decode(png.data(), png.size());
    EXPECT_EQ(decoded.pixel(3, 3), kt::rgba(200, 100, 50));
}

// A texture decoded from bytes turns the decoder's pixels into its own format where they lie: every
// kind of picture must come out with the same colours (no red and blue swapped) and the same
// opacity as the picture decoded on its own.
TEST(Image, TexturesFromBytesKeepEveryPixelOfEachKindOfPicture)
{
    kt::RenderHarness h;
    ke::Image gradient(17, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x)
            gradient.setPixel(x, y, static_cast<std::uint8_t>(x * 15), static_cast<std::uint8_t>(y * 28), 40,
                              static_cast<std::uint8_t>(255 - x * 3 - y));
    ke::Image solid(17, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x)
            solid.setPixel(x, y, 250, static_cast<std::uint8_t>(x * 10), 5, 255);
    const std::string rgbaPath = h.tempDir() + "/rgba.png", rgbPath = h.tempDir() + "/rgb.png";
    ASSERT_TRUE(gradient.savePNG(rgbaPath));
    ASSERT_TRUE(gradient.savePNG(rgbPath, false));
    const std::vector<unsigned char> jpg = encoded(h.tempDir() + "/solid.jpg", true);

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool opaque;
    };
    const Case cases[] = {
        {"png with alpha", ke::readResourceBytes(rgbaPath), false},
        {"png without alpha", ke::readResourceBytes(rgbPath), true},
        {"jpeg", jpg, true},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        const ke::Image expected = ke::Image::decode(c.bytes.data(), c.bytes.size());
        ke::Texture2D* texture = ke::Texture2D::createWithData(c.bytes.data(), c.bytes.size());
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_EQ(texture->isOpaque(), c.opaque) << c.what;
        const ke::Image got = texture->toImage();
        ASSERT_EQ(got.width(), expected.width()) << c.what;
        ASSERT_EQ(got.height(), expected.height()) << c.what;
        EXPECT_EQ(got.data(), expected.data()) << c.what;
    }
    // And the colours are the picture's, not merely the same as another decoding's.
    const std::vector<unsigned char> rgba = ke::readResourceBytes(rgbaPath);
    EXPECT_EQ(ke::Texture2D::createWithData(rgba.data(), rgba.size())->toImage().pixel(4, 2), gradient.pixel(4, 2));
    const std::vector<unsigned char> truncated(rgba.begin(), rgba.begin() + static_cast<long>(rgba.size() / 2));
    EXPECT_EQ(ke::Texture2D::createWithData(truncated.data(), truncated.size()), nullptr);
}
