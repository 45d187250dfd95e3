// Contrast of every text on the real screens, measured on headless screenshots (software renderer)
// in Chinese, Japanese and English: each text must stand at least 4.5:1 (WCAG) against the pixels
// behind it.
//
// A text's pixels are those that change when it is hidden (a second screenshot without it) or when
// it is tinted black (a third one: a pale fill on a pale panel hardly changes when hidden); what
// lies behind it is the screenshot without it at the same pixels. On a pale panel the text's colour
// is its fill (its pixels split into their two colours, the outline being the one along its
// edge): an outline does not carry a pale fill on a pale panel. On a coloured or dark ground it is
// the darkest or the lightest tenth of its pixels, whichever stands further from the ground (the
// outline of an outlined text, the fill of a plain one). The screens are read as the game starts
// (without --classic). With
// KELVANE_SCREENSHOT_DIR set, the screenshots are kept there as <screen>-<language>.png.
#include "ScreenCatalog.h"

#include "support/RenderHarness.h"

#include "foundation/Assists.h"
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
// A ground at least this light (relative luminance) is a pale panel: the cream paper, the cards.
constexpr double kPalePanel = 0.8;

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

// The contrast of one text: screenshots with it, without it and with it tinted black, compared
// inside `area` (screen pixels, rows from the top), where its ink can be.
Reading readText(const ke::Image& with, const ke::Image& without, const ke::Image& black, int x0, int y0, int x1, int y1)
{
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(with.width(), x1);
    y1 = std::min(with.height(), y1);
    Reading r;
    if (x1 <= x0 || y1 <= y0) return r;
    const int w = x1 - x0;
    const auto change = [](std::uint32_t p, std::uint32_t q) {
        int most = 0;
        for (int shift = 8; shift <= 24; shift += 8)
            most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
        return most;
    };
    // The text's pixels (faint edges and unchanged pixels left out) and their luminance.
    std::vector<double> light(static_cast<std::size_t>(w * (y1 - y0)), -1.0);
    std::vector<double> ink, behind;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t a = with.pixel(x, y), b = without.pixel(x, y), c = black.pixel(x, y);
            if (change(a, b) <= 24 && change(c, b) <= 24) continue;
            light[static_cast<std::size_t>((y - y0) * w + (x - x0))] = luminance(a);
            ink.push_back(luminance(a));
            behind.push_back(luminance(b));
        }
    }
    r.pixels = static_cast<int>(ink.size());
    if (ink.empty()) return r;
    r.behind = percentile(behind, 0.5);
    if (r.behind < kPalePanel) {
        // On a coloured or dark ground an outline carries the text: its darkest or its lightest
        // tenth, whichever stands further from the ground.
        const double dark = percentile(ink, 0.1), bright = percentile(ink, 0.9);
        r.ink = contrast(dark, r.behind) >= contrast(bright, r.behind) ? dark : bright;
        r.ratio = contrast(r.ink, r.behind);
        return r;
    }
    // On a pale panel the eye reads the fill. The ink's two colours part at the luminance that
    // best splits them (two means); the outline is the one that lies along the text's edge.
    std::vector<double> sorted = ink;
    std::sort(sorted.begin(), sorted.end());
    double middle = (sorted.front() + sorted.back()) / 2;
    for (int round = 0; round < 16; ++round) {
        double sums[2] = {0, 0};
        int counts[2] = {0, 0};
        for (double v : sorted) {
            sums[v >= middle] += v;
            ++counts[v >= middle];
        }
        if (counts[0] == 0 || counts[1] == 0) break;
        middle = (sums[0] / counts[0] + sums[1] / counts[1]) / 2;
    }
    int edge[2] = {0, 0}, all[2] = {0, 0};
    std::vector<double> parts[2];
    for (int y = 0; y < y1 - y0; ++y) {
        for (int x = 0; x < w; ++x) {
            const double v = light[static_cast<std::size_t>(y * w + x)];
            if (v < 0) continue;
            const int part = v >= middle;
            parts[part].push_back(v);
            ++all[part];
            bool onEdge = false;
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= y1 - y0 || light[static_cast<std::size_t>(ny * w + nx)] < 0) onEdge = true;
            }
            edge[part] += onEdge;
        }
    }
    // One colour only (a plain text): that is the fill.
    int fill = all[1] >= all[0] ? 1 : 0;
    if (all[0] > 0 && all[1] > 0)
        fill = static_cast<double>(edge[0]) / all[0] > static_cast<double>(edge[1]) / all[1] ? 1 : 0;
    r.ink = percentile(parts[fill], 0.5);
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
        Assists::setClassicRun(false);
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
            const ke::Color3B colour = node->getColor();
            node->setColor(ke::Color3B::black());
            const ke::Image black = stage.harness().capture();
            node->setColor(colour);
            // The text's ink box on the screen (rows from the top), with a margin for soft edges.
            const ke::Rect box = TextFit::inkBox(text);
            const int height = all.height();
            const Reading r = readText(all, without, black, static_cast<int>(box.getMinX()) - 4, height - static_cast<int>(box.getMaxY()) - 4,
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
    checkScreen("lucky-draw-timed", [](ProgressionStage& s) { return ScreenCatalog::luckyDraw(s, false); });
    checkScreen("lucky-draw-prize", [](ProgressionStage& s) { return ScreenCatalog::prize(s, false, 2); });
    checkScreen("toast", [](ProgressionStage& s) { return ScreenCatalog::toasts(s, "slot_import_none"); });
    checkScreen("pack-download", [](ProgressionStage& s) { return ScreenCatalog::packDownload(s, 12); });
    checkScreen("save-slots", ScreenCatalog::slots);
    checkScreen("main-menu", [](ProgressionStage& s) { return ScreenCatalog::mainMenu(s, 37); });
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenReadabilityTest, ::testing::ValuesIn(screenLanguages()),
                         [](const ::testing::TestParamInfo<ScreenLanguage>& info) { return std::string(info.param.code); });

} // namespace
