// Bitmap-font labels: parsing, line breaks, wrapping at a width, alignment, and the drawn pixels.
#include "support/RenderHarness.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Utf8.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <fstream>

using kt::RenderHarness;

namespace {

// A font of 8 x 10 white boxes advancing 10, for 'a'..'z', space and one ideograph, line height 12.
std::string writeBoxFont(const std::string& dir)
{
    ke::Image page(128, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            page.setPixel(x, y, 255, 255, 255, 255);
    page.savePNG(dir + "/box.png");
    std::ofstream fnt(dir + "/box.fnt");
    fnt << "info face=\"Box\" size=10 bold=0\n"
        << "common lineHeight=12 base=10 scaleW=128 scaleH=64 pages=1 packed=0\n"
        << "page id=0 file=\"box.png\"\n"
        << "chars count=28\n"
        << "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
    for (char c = 'a'; c <= 'z'; ++c)
        fnt << "char id=" << int(c) << " x=0 y=0 width=8 height=10 xoffset=1 yoffset=1 xadvance=10 page=0 chnl=15\n";
    fnt << "char id=" << 0x4E2D << " x=0 y=0 width=8 height=10 xoffset=1 yoffset=1 xadvance=10 page=0 chnl=15\n";
    fnt << "kernings count=0\n";
    return dir + "/box.fnt";
}

// A font on two pages: 'a'..'c' are 8 x 10 boxes on a white page 0, the ideograph 中 one on a red
// page 1; space has no picture.
std::string writeTwoPageFont(const std::string& dir)
{
    for (int id = 0; id < 2; ++id) {
        ke::Image page(32, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                page.setPixel(x, y, 255, id ? 0 : 255, id ? 0 : 255, 255);
        page.savePNG(dir + "/two_" + std::to_string(id) + ".png");
    }
    std::ofstream fnt(dir + "/two.fnt");
    fnt << "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=2\n"
        << "page id=0 file=\"two_0.png\"\npage id=1 file=\"two_1.png\"\n"
        << "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=1\n";
    for (char c = 'a'; c <= 'c'; ++c)
        fnt << "char id=" << int(c) << " x=1 y=1 width=8 height=10 xoffset=1 yoffset=1 xadvance=10 page=0\n";
    fnt << "char id=" << 0x4E2D << " x=1 y=1 width=8 height=10 xoffset=1 yoffset=1 xadvance=10 page=1\n";
    return dir + "/two.fnt";
}

// The pages of `dir` the texture cache holds once the unused ones are dropped (after the end of a
// frame), as "0" / "01" / "".
std::string pagesHeld(const std::string& dir)
{
    ke::AutoreleasePool::current().drain();
    ke::TextureCache::getInstance()->removeUnusedFileTextures();
    std::string held;
    for (int id = 0; id < 2; ++id)
        if (ke::TextureCache::getInstance()->getTextureForKey(dir + "/two_" + std::to_string(id) + ".png"))
            held += std::to_string(id);
    return held;
}

std::string joined(const std::vector<std::u32string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += "[" + ke::utf32ToUtf8(l) + "]";
    return out;
}

} // namespace

TEST(BMFontConfiguration, RejectsTextsThatAreNoFont)
{
    const char* broken[] = {"", "hello", "common lineHeight=10\n", "page id=0 file=\"a.png\"\nchar id=65 width=3\n",
                            // Its only page lies outside the font's folder: not followed, so no font.
                            "common lineHeight=10\npage id=0 file=\"../../etc/passwd\"\nchar id=65 width=3\n",
                            "common lineHeight=10\npage id=0 file=\"/etc/passwd\"\nchar id=65 width=3\n"};
    for (const char* text : broken)
        EXPECT_FALSE(ke::BMFontConfiguration::parse(text).has_value()) << "text: " << text;
    auto ok = ke::BMFontConfiguration::parse(
        "common lineHeight=20 base=16\npage id=0 file=\"f.png\"\nchar id=65 x=1 y=2 width=3 height=4 xoffset=5 "
        "yoffset=6 xadvance=7 page=0\nkerning first=65 second=65 amount=-2\n",
        "fonts/");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->lineHeight(), 20);
    EXPECT_EQ(ok->pages().at(0), "fonts/f.png");
    ASSERT_NE(ok->glyph(U'A'), nullptr);
    EXPECT_EQ(ok->glyph(U'A')->xadvance, 7);
    EXPECT_EQ(ok->kerning(U'A', U'A'), -2);
}

TEST(LabelBMFont, WrapsAtItsWidth)
{
    RenderHarness h;
    const std::string font = writeBoxFont(h.tempDir());
    struct Case {
        const char* text;
        float width;
        bool anywhere;
        const char* lines;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 0, false, "[aaa bbb ccc]"},
        {"aaa bbb ccc", 45, false, "[aaa][bbb][ccc]"},
        {"aaa bbb ccc", 75, false, "[aaa bbb][ccc]"},
        {"aa\nbb", 0, false, "[aa][bb]"},
        {"aaaaaaa", 35, false, "[aaa][aaa][a]"},       // a word longer than the width breaks inside
        {"ab cdefg", 45, true, "[ab c][defg]"},        // breaks anywhere, not only at spaces
        {"中中中中中", 25, false, "[中中][中中][中]"}, // ideographs break between characters
        {"", 40, false, "[]"},
    };
    for (const Case& c : cases) {
        ke::LabelBMFont* label = ke::LabelBMFont::create(c.text, font, c.width);
        label->setLineBreakWithoutSpace(c.anywhere);
        EXPECT_EQ(joined(label->getLayout().lines), c.lines) << "text \"" << c.text << "\" width " << c.width;
        for (const auto& line : label->getLayout().lines)
            if (c.width > 0) {
                EXPECT_LE(line.size() * 10, c.width + 2) << "text \"" << c.text << "\"";
            }
    }
}

TEST(LabelBMFont, DrawsWrappedLinesAlignedInTheBox)
{
    RenderHarness h;
    const std::string font = writeBoxFont(h.tempDir());
    ke::Scene* scene = ke::Scene::create();
    ke::LabelBMFont* label = ke::LabelBMFont::create("aaaa bb", font, 50, ke::TextHAlignment::Center);
    label->setAnchorPoint(ke::Vec2());
    label->setPosition(100, 100);
    scene->addChild(label);
    ke::Director::getInstance()->runWithScene(scene);
    ASSERT_EQ(label->getLineCount(), 2u);
    EXPECT_EQ(label->getContentSize().width, 50);
    EXPECT_EQ(label->getContentSize().height, 24);
    ke::Image frame = h.capture();
    // Line 1 "aaaa" (40 wide, 5 in from the box's left): glyph boxes from x 106, rows 113..122.
    const std::uint32_t white = kt::rgba(255, 255, 255), black = kt::rgba(0, 0, 0);
    EXPECT_EQ(RenderHarness::at(frame, 106, 122), white);
    EXPECT_EQ(RenderHarness::at(frame, 105, 122), black);
    EXPECT_EQ(RenderHarness::at(frame, 106, 123), black);
    // Line 2 "bb" (20 wide, centred: 15 in): first glyph at x 116, rows 101..110.
    EXPECT_EQ(RenderHarness::at(frame, 116, 110), white);
    EXPECT_EQ(RenderHarness::at(frame, 115, 110), black);
    EXPECT_EQ(RenderHarness::at(frame, 106, 110), black);
    // Nothing past the wrap width.
    for (int x = 150; x < 200; x += 5)
        EXPECT_EQ(RenderHarness::at(frame, x, 115), black) << "x " << x;
}

// A label loads a page only when its text has a glyph with a picture there, and lets it go when the
// text no longer does; two labels of one font share the pages.
TEST(LabelBMFont, HoldsOnlyThePagesItsTextNeeds)
{
    RenderHarness h;
    const std::string dir = h.tempDir();
    const std::string font = writeTwoPageFont(dir);
    ke::LabelBMFont* label = ke::LabelBMFont::create("", font);
    label->retain();
    struct Step {
        const char* text;
        const char* held;
    };
    const Step steps[] = {
        {"", ""},       {"abc", "0"},   {"a b", "0"}, // space lies on page 1 but has no picture
        {"ab中", "01"}, {"中 中", "1"}, {"  ", ""},   {"c", "0"},
    };
    for (const Step& s : steps) {
        label->setString(s.text);
        EXPECT_EQ(pagesHeld(dir), s.held) << "text \"" << s.text << "\"";
    }
    ke::LabelBMFont* other = ke::LabelBMFont::create("中", font);
    other->retain();
    EXPECT_EQ(pagesHeld(dir), "01") << "a second label with the ideograph";
    label->release();
    EXPECT_EQ(pagesHeld(dir), "1") << "only the second label left";
    other->setFntFile("");
    EXPECT_EQ(pagesHeld(dir), "") << "the second label without a font";
    other->release();
}

TEST(LabelBMFont, DrawsEachGlyphFromItsOwnPage)
{
    RenderHarness h;
    const std::string font = writeTwoPageFont(h.tempDir());
    ke::Scene* scene = ke::Scene::create();
    ke::LabelBMFont* label = ke::LabelBMFont::create("a中b", font);
    label->setAnchorPoint(ke::Vec2());
    label->setPosition(100, 100);
    scene->addChild(label);
    ke::Director::getInstance()->runWithScene(scene);
    ke::Image frame = h.capture();
    // Glyph boxes from x 101, 111 and 121, rows 101..110 from the bottom.
    EXPECT_EQ(RenderHarness::at(frame, 104, 105), kt::rgba(255, 255, 255));
    EXPECT_EQ(RenderHarness::at(frame, 114, 105), kt::rgba(255, 0, 0));
    EXPECT_EQ(RenderHarness::at(frame, 124, 105), kt::rgba(255, 255, 255));
    EXPECT_EQ(RenderHarness::at(frame, 119, 105), kt::rgba(0, 0, 0));
}
