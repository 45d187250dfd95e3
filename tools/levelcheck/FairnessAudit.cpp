// The fairness and variety audit of the level content (see FairnessAudit.h).
#include "tools/levelcheck/FairnessAudit.h"

#include "tools/levelkit/PairChecker.h"

#include <algorithm>
#include <cstdio>

using levelkit::ChangeMask;
using levelkit::FairnessRules;
using levelkit::Lightness;
using levelkit::PairChecker;

namespace {

// Rounds to the given number of decimals: `fixed(0.9876, 3)` gives "0.988".
std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

template <typename T>
T median(std::vector<T> v) {
    // Without this, the index below would read past the end of an empty list.
    if (v.empty())
        return T{};
    // Puts just the middle element in its place, which is cheaper than a full sort. It reorders
    // the list, hence the parameter by value. For an even count the upper middle is taken: 1, 2,
    // 3, 4 gives 3.
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

template <typename T>
T least(const std::vector<T>& v) {
    // An empty list gives zero, as there is no smallest element to dereference.
    return v.empty() ? T{} : *std::min_element(v.begin(), v.end());
}

} // namespace

// Levels are 0-based, so 99 falls in band 0, 100 in band 1 and 599 in band 5. The last band is
// kept for race packs; the clamp keeps a normal level out of it, however high its number.
int FairnessAudit::bandOf(int mode, int level) {
    if (mode >= 0)
        return kBands - 1;
    return std::clamp(level / 100, 0, kBands - 2);
}

std::string FairnessAudit::bandName(int band) {
    // The order must match the numbers `bandOf()` returns, and a change of `kBands` needs a change
    // here.
    static const char* const names[kBands] = {"levels 1-100 (chapters 1-11)",    "levels 101-200 (chapters 12-21)",
                                              "levels 201-300 (chapters 22-31)", "levels 301-400 (chapters 32-41)",
                                              "levels 401-500 (chapters 42-51)", "levels 501-600 (chapters 52-61)",
                                              "race packs"};
    return band >= 0 && band < kBands ? names[band] : "";
}

// Writes only to its own result, which is what lets several threads call it at once. Anything that
// needs more than one level waits for `finish()`.
LevelResult FairnessAudit::check(const LevelSample& s) {
    LevelResult r;
    r.name = s.name;
    r.mode = s.mode;
    r.level = s.level;
    r.band = bandOf(s.mode, s.level);
    // Without a decoded base the thumbnail stays empty, and `finish()` leaves the level out of the
    // similarity comparison.
    if (s.baseOk)
        r.thumbnail = levelkit::Thumbnail(s.base);
    std::vector<std::vector<levelkit::Rect>> variants;
    for (int v = 0; v < 3; ++v) {
        const auto sv = static_cast<std::size_t>(v);
        if (!s.recordOk[sv])
            continue;
        // Added before the pictures are looked at: the test for shared rectangles needs only the
        // records, so it still covers a variant whose picture failed to decode.
        variants.push_back(s.records[sv]);
        if (!s.baseOk || !s.alteredOk[sv])
            continue;
        const std::string where = s.place + ": " + s.pictureNames[sv] + " / " + s.recordKeys[sv] + ": ";
        // The footprints of the record's changes, from the generator's facts.
        std::vector<ChangeMask> footprints;
        // Null tells the pair check that there are no facts, which differs from an empty list.
        // Otherwise it points to `footprints`, which lives as long as this round of the loop.
        const std::vector<ChangeMask>* known = nullptr;
        if (s.facts[sv]) {
            for (const auto& f : *s.facts[sv])
                footprints.push_back(f.footprint);
            known = &footprints;
        } else {
            r.problems.push_back(where + "no facts for the record: how much of each change is in sight is not proven");
        }
        std::vector<levelkit::DifferenceFigures> figures;
        for (const auto& p : PairChecker::check(s.base, s.altered[sv], s.records[sv],
                                                PairChecker::optionsFor(s.jpeg, s.expected, s.mode), known, &figures))
            r.problems.push_back(where + p);
        // The figures of all variants go into one list: three variants of five differences give 15
        // entries.
        r.figures.insert(r.figures.end(), figures.begin(), figures.end());
        // Counts pairs that were compared, whether or not they passed.
        ++r.pairs;
    }
    r.shared = FairnessRules::sharedRectangles(variants);
    if (r.shared > FairnessRules::kMaxSharedRectangles)
        r.problems.push_back(s.place + ": " + s.name + ": its variants share " + std::to_string(r.shared) +
                             " difference rectangles (overlap above " +
                             fixed(100 * FairnessRules::kSharedOverlap, 0) + " %), at most " +
                             std::to_string(FairnessRules::kMaxSharedRectangles) + " allowed");
    return r;
}

// Does no locking, so callers on several threads must take turns.
void FairnessAudit::add(LevelResult result) { m_levels.push_back(std::move(result)); }

std::vector<std::string> FairnessAudit::finish() {
    std::vector<std::string> problems;
    // Levels in a fixed order, whatever order the threads delivered them in.
    std::sort(m_levels.begin(), m_levels.end(), [](const LevelResult& a, const LevelResult& b) {
        // Normal levels have mode -1 and so come first, then the race pictures by mode and number.
        // This also fixes which of two similar levels a message names first.
        return a.mode != b.mode ? a.mode < b.mode : a.level < b.level;
    });
    const std::size_t n = m_levels.size();
    // For each level, the strongest correlation with any other. It starts at 0, so a negative
    // correlation leaves it there.
    std::vector<double> highest(n, 0);
    m_similarPairs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (m_levels[i].thumbnail.empty())
            continue;
        // Starting after i takes each pair once and never a picture with itself; 600 levels make
        // 179,700 comparisons.
        for (std::size_t j = i + 1; j < n; ++j) {
            if (m_levels[j].thumbnail.empty())
                continue;
            const double c = m_levels[i].thumbnail.similarity(m_levels[j].thumbnail);
            // One comparison counts for both pictures, as the pair isn't visited again the other
            // way round.
            highest[i] = std::max(highest[i], c);
            highest[j] = std::max(highest[j], c);
            if (c > FairnessRules::kMaxBaseSimilarity) {
                ++m_similarPairs;
                problems.push_back(m_levels[i].name + " and " + m_levels[j].name +
                                   ": the base pictures correlate " + fixed(c, 3) + " at thumbnail size, at most " +
                                   fixed(FairnessRules::kMaxBaseSimilarity, 2) + " allowed");
            }
        }
    }

    // Starts from empty bands, so calling this again doesn't count levels twice.
    m_bands.assign(kBands, BandSummary{});
    for (int b = 0; b < kBands; ++b)
        m_bands[static_cast<std::size_t>(b)].name = bandName(b);
    for (std::size_t i = 0; i < n; ++i) {
        const LevelResult& l = m_levels[i];
        BandSummary& s = m_bands[static_cast<std::size_t>(l.band)];
        ++s.levels;
        for (const auto& f : l.figures) {
            ++s.differences;
            s.changedPixels.push_back(f.changedPixels);
            s.shortSide.push_back(f.shortSide);
            for (std::size_t v = 0; v < f.lightness.size(); ++v)
                s.lightness[v].push_back(f.lightness[v]);
            // A negative share marks a difference that wasn't measured; taking it in would spoil
            // the minimum and the median.
            if (f.visibleShare >= 0)
                s.visibleShare.push_back(f.visibleShare);
        }
        s.maxSimilarity = std::max(s.maxSimilarity, highest[i]);
        // Adds 1 or 0. This counts pictures, while `m_similarPairs` counts pairs: a single similar
        // pair adds 1 there but 2 here, possibly spread over two bands.
        s.similarBases += highest[i] > FairnessRules::kMaxBaseSimilarity;
        s.maxShared = std::max(s.maxShared, l.shared);
        s.levelsSharing += l.shared > 0;
    }
    // Bands the run did not cover stay out of the table.
    m_bands.erase(std::remove_if(m_bands.begin(), m_bands.end(), [](const BandSummary& b) { return b.levels == 0; }),
                  m_bands.end());
    return problems;
}

std::string FairnessAudit::table() const {
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    // Asks `cell` for one text per band, in the order of `m_bands`, so each row has as many cells
    // as the heading has bands.
    auto row = [&](const std::string& name, auto cell) {
        std::vector<std::string> cells;
        for (const auto& b : m_bands)
            cells.push_back(cell(b));
        rows.emplace_back(name, cells);
    };
    // "-" where nothing was measured (no facts: no visible shares).
    auto minMedian = [](const auto& v, int decimals) -> std::string {
        if (v.empty())
            return "-";
        return fixed(static_cast<double>(least(v)), decimals) + " / " + fixed(static_cast<double>(median(v)), decimals);
    };
    row("levels / differences", [](const BandSummary& b) {
        return std::to_string(b.levels) + " / " + std::to_string(b.differences);
    });
    row("changed pixels, min / median (rule: at least " + std::to_string(FairnessRules::kMinChangedPixels) + ")",
        [&](const BandSummary& b) { return minMedian(b.changedPixels, 0); });
    row("shorter side of the rectangle, min / median (rule: " + std::to_string(FairnessRules::kMinShortSide) + ")",
        [&](const BandSummary& b) { return minMedian(b.shortSide, 0); });
    row("changed object in sight, min / median (rule: " + fixed(100 * FairnessRules::kMinVisibleShare, 0) + " %)",
        [&](const BandSummary& b) {
            // Shares are kept as fractions and shown in percent, so 0.5 becomes 50. An empty list
            // is handled apart, to keep the percent sign off the "-".
            std::vector<double> pc;
            for (double v : b.visibleShare)
                pc.push_back(100 * v);
            return pc.empty() ? std::string("-") : minMedian(pc, 0) + " %";
        });
    for (std::size_t v = 0; v < Lightness::kAllVisions.size(); ++v) {
        // The first vision has a limit of its own; the others are simulated and share a second
        // one.
        const double rule = v == 0 ? FairnessRules::kMinLightness : FairnessRules::kMinSimulatedLightness;
        row(std::string("|dL*| ") + Lightness::name(Lightness::kAllVisions[v]) + ", min / median (rule: " +
                fixed(rule, 0) + ")",
            [&](const BandSummary& b) { return minMedian(b.lightness[v], 1); });
    }
    row("base pictures: highest thumbnail correlation (rule: at most " + fixed(FairnessRules::kMaxBaseSimilarity, 2) +
            ")",
        [](const BandSummary& b) { return fixed(b.maxSimilarity, 3); });
    row("base pictures too like another", [](const BandSummary& b) { return std::to_string(b.similarBases); });
    row("shared rectangles per level, max (rule: " + std::to_string(FairnessRules::kMaxSharedRectangles) +
            "); levels with any",
        [](const BandSummary& b) { return std::to_string(b.maxShared) + "; " + std::to_string(b.levelsSharing); });

    std::string out = "| figure |";
    for (const auto& b : m_bands)
        out += " " + b.name + " |";
    // Markdown needs this line of dashes under the heading, with one cell per column, to take the
    // text as a table.
    out += "\n| --- |";
    for (std::size_t i = 0; i < m_bands.size(); ++i)
        out += " --- |";
    out += "\n";
    for (const auto& [name, cells] : rows) {
        out += "| " + name + " |";
        for (const auto& c : cells)
            out += " " + c + " |";
        out += "\n";
    }
    return out;
}
