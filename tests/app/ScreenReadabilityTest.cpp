// Contrast of every text on the real screens, measured on headless screenshots (software renderer)
// in Chinese, Japanese and English: each text must stand at least 4.5:1 (WCAG) against the pixels
// behind it.
//
// A text's pixels are those that change when it is hidden (a second screenshot without it); what
// lies behind it is that second screenshot at the same pixels. The text's colour is its darkest or
// its lightest tenth (the outline of an outlined text, the fill of a plain one), whichever stands
// further from the median of what lies behind. With KELVANE_SCREENSHOT_DIR set, the screenshots are
// kept there as <screen>-<language>.png.
#include "ScreenCatalog.h"

#include "support/RenderHarness.h"

#include "foundation/TextFit.h"

#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

constexpr double kMinimumContrast = 4.5;

double channelLight(int c)
{
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// WCAG relative luminance of an RGBA pixel (0xRRGGBBAA).
double luminance(std::uint32_t p)
{
    return 0.2126 * channelLight((p >> 24) & 0xFF) + 0.7152 * channelLight((p >> 16) & 0xFF) +
           0.0722 * channelLight((p >> 8) & 0xFF);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

double percentile(std::vector<double> values, double share)
{
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

struct Reading {
    int pixels = 0;
    double ratio = 0;
    double ink = 0, behind = 0;
};

// The contrast of one text: screenshots with and without it, compared inside `area` (screen
// pixels, rows from the top), where its ink can be.
Reading readText(const ke::Image& with, const ke::Image& without, int x0, int y0, int x1, int y1)
{
    std::vector<double> ink, behind;
    for (int y = std::max(0, y0); y < std::min(with.height(), y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(with.width(), x1); ++x) {
            const std::uint32_t a = with.pixel(x, y), b = without.pixel(x, y);
            int change = 0;
            for (int shift = 8; shift <= 24; shift += 8)
                change = std::max(change, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
            if (change <= 24) continue; // faint edges and unchanged pixels
            ink.push_back(luminance(a));
            behind.push_back(luminance(b));
        }
    }
    Reading r;
    r.pixels = static_cast<int>(ink.size());
    if (ink.empty()) return r;
    r.behind = percentile(behind, 0.5);
    const double dark = percentile(ink, 0.1), light = percentile(ink, 0.9);
    r.ink = contrast(dark, r.behind) >= contrast(light, r.behind) ? dark : light;
    r.ratio = contrast(r.ink, r.behind);
    return r;
}

class ScreenReadabilityTest : public ::testing::TestWithParam<ScreenLanguage> {
protected:
    void SetUp() override
    {
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
    }

    // Opens a screen on a fresh stage in the language under test and reads every text on it.
    void checkScreen(const std::string& screen, const std::function<ScreenCatalog::Shown(ProgressionStage&)>& open)
    {
        ProgressionStage stage;
        ke::Device::setLanguageOverride(GetParam().type);
        const ScreenCatalog::Shown shown = open(stage);
        const std::string where = screen + " " + GetParam().code;
        ASSERT_NE(shown.root, nullptr) << where << " did not open";
        const ke::Image all = stage.harness().capture();
        if (const char* dir = std::getenv("KELVANE_SCREENSHOT_DIR"))
            all.savePNG(std::string(dir) + "/" + screen + "-" + GetParam().code + ".png", false);
        int read = 0;
        for (const ke::Node* text : visibleTexts(shown.root)) {
            auto* node = const_cast<ke::Node*>(text);
            node->setVisible(false);
            const ke::Image without = stage.harness().capture();
            node->setVisible(true);
            // The text's ink box on the screen (rows from the top), with a margin for soft edges.
            const ke::Rect box = TextFit::inkBox(text);
            const int height = all.height();
            const Reading r = readText(all, without, static_cast<int>(box.getMinX()) - 4, height - static_cast<int>(box.getMaxY()) - 4,
                                       static_cast<int>(box.getMaxX()) + 4, height - static_cast<int>(box.getMinY()) + 4);
            if (r.pixels < 12) continue; // scrolled out of its list or covered
            ++read;
            char line[256];
            std::snprintf(line, sizeof line, "%s: \"%s\" %.2f:1 (ink %.3f on %.3f, %d px)", where.c_str(),
                          text->getString().c_str(), r.ratio, r.ink, r.behind, r.pixels);
            (r.ratio >= kMinimumContrast ? m_passed : m_failed).push_back(line);
        }
        EXPECT_GT(read, 0) << where << ": no text could be read";
    }

    void TearDown() override
    {
        std::ostringstream list;
        for (const std::string& f : m_failed) list << "\n  " << f;
        if (std::getenv("KELVANE_CONTRAST_REPORT")) for (const std::string& p : m_passed) std::printf("  ok %s\n", p.c_str());
        EXPECT_TRUE(m_failed.empty()) << m_failed.size() << " of " << m_failed.size() + m_passed.size()
                                      << " texts stand less than 4.5:1 against what is behind them:" << list.str();
    }

    std::vector<std::string> m_passed, m_failed;
};

using Outcome = ScreenCatalog::Outcome;

TEST_P(ScreenReadabilityTest, TheRoundAndItsDialogs)
{
    checkScreen("play", [](ProgressionStage& s) { return ScreenCatalog::play(s, 580, 1234567); });
    checkScreen("revive", ScreenCatalog::revive);
    checkScreen("pause", ScreenCatalog::pause);
    checkScreen("missions", [](ProgressionStage& s) { return ScreenCatalog::missions(s, false); });
}

TEST_P(ScreenReadabilityTest, TheResultScreenAndTheRatingPrompt)
{
    checkScreen("result-win", [](ProgressionStage& s) { return ScreenCatalog::result(s, Outcome::Win, 1, 1); });
    checkScreen("result-lose", [](ProgressionStage& s) { return ScreenCatalog::result(s, Outcome::Lose); });
    checkScreen("result-cleared", [](ProgressionStage& s) { return ScreenCatalog::result(s, Outcome::Cleared); });
    checkScreen("result-pack", [](ProgressionStage& s) { return ScreenCatalog::result(s, Outcome::PackOffer); });
    checkScreen("rating", ScreenCatalog::rating);
}

TEST_P(ScreenReadabilityTest, TheMenuTheAlbumTheLuckyDrawAndThePackDownload)
{
    checkScreen("album", [](ProgressionStage& s) { return ScreenCatalog::album(s, 120); });
    checkScreen("lucky-draw", [](ProgressionStage& s) { return ScreenCatalog::luckyDraw(s, true); });
    checkScreen("lucky-draw-prize", [](ProgressionStage& s) { return ScreenCatalog::prize(s, false, 2); });
    checkScreen("toast", [](ProgressionStage& s) { return ScreenCatalog::toasts(s, "slot_import_none"); });
    checkScreen("pack-download", [](ProgressionStage& s) { return ScreenCatalog::packDownload(s, 12); });
    checkScreen("main-menu", [](ProgressionStage& s) { return ScreenCatalog::mainMenu(s, 37); });
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenReadabilityTest, ::testing::ValuesIn(screenLanguages()),
                         [](const ::testing::TestParamInfo<ScreenLanguage>& info) { return std::string(info.param.code); });

} // namespace
