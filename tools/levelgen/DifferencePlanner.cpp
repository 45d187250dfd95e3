// Chooses and verifies the changes of one altered version (see DifferencePlanner.h).
#include "tools/levelgen/DifferencePlanner.h"

#include "tools/levelgen/SceneRenderer.h"
#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/Lightness.h"
#include "tools/levelkit/ModeObstacles.h"
#include "tools/levelkit/PairChecker.h"

#include <algorithm>
#include <cmath>
#include <set>

using levelkit::ChangeMask;
using levelkit::ContentLayout;
using levelkit::FairnessRules;
using levelkit::Image;
using levelkit::Lightness;
using levelkit::PairChecker;
using levelkit::PairCheckOptions;
using levelkit::PictureCodec;
using levelkit::Rect;

namespace {

constexpr int kW = ContentLayout::kPictureWidth;
constexpr int kH = ContentLayout::kPictureHeight;
constexpr int kPad = DifferencePlanner::kPad;
/** The longest side a change's pixels may span, so its rectangle stays within the record rules. */
constexpr int kMaxSpan = 100 - 2 * kPad;
/** A candidate whose rectangle overlaps one of another variant by more than this counts as sharing
 *  it: below the rule's overlap, since the final rectangle can still grow. */
constexpr double kAvoidOverlap = 0.4;
/** Every this many footprint pixels one is weighed for the lightness estimate of a candidate. */
constexpr int kEstimateStride = 3;

// Does not clamp t, so callers must keep the difficulty within 0 to 1 for the results to stay
// between the two ends.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The corners are inverted on purpose, so the first extend() takes over all four sides. A first
// pixel at (5, 7) gives {5, 7, 6, 8}, and a box that was never extended still counts as empty.
Rect emptyBox() { return {kW, kH, 0, 0}; }
bool isEmpty(const Rect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

// The far sides are exclusive, hence the + 1: a box of one pixel has width and height 1.
void extend(Rect& r, int x, int y) {
    r.x0 = std::min(r.x0, x);
    r.y0 = std::min(r.y0, y);
    r.x1 = std::max(r.x1, x + 1);
    r.y1 = std::max(r.y1, y + 1);
}

/** Grows a box of changed pixels into a record rectangle: padded, at least the least side, in the picture. */
Rect toRecordRect(const Rect& box) {
    constexpr int minSide = FairnessRules::kMinShortSide;
    Rect r{box.x0 - kPad, box.y0 - kPad, box.x1 + kPad, box.y1 + kPad};
    // Handles one axis. Growth is split evenly, with the odd pixel going to the high side. At a
    // picture edge the range is shifted rather than cut, so it keeps its length where the picture
    // has room: -3..20 becomes 0..23.
    auto widen = [](int& lo, int& hi, int limit) {
        if (hi - lo < minSide) {
            const int grow = minSide - (hi - lo);
            lo -= grow / 2;
            hi += grow - grow / 2;
        }
        if (lo < 0) {
            hi = std::min(limit, hi - lo);
            lo = 0;
        }
        if (hi > limit) {
            lo = std::max(0, lo - (hi - limit));
            hi = limit;
        }
    };
    widen(r.x0, r.x1, kW);
    widen(r.y0, r.y1, kH);
    return r;
}

// Counts the larger of the two axis distances, so a diagonal step costs 1. It is 0 inside the
// rectangle, and 1 for a pixel at x == x1, since that side is exclusive.
int distanceTo(const Rect& r, int x, int y) {
    const int dx = std::max({r.x0 - x, 0, x - (r.x1 - 1)});
    const int dy = std::max({r.y0 - y, 0, y - (r.y1 - 1)});
    return std::max(dx, dy);
}

// Takes the largest difference of the four bytes of a word, the top one included, so for ARGB
// words a change of opacity alone also counts.
int channelGap(std::uint32_t a, std::uint32_t b) {
    int gap = 0;
    for (int shift = 0; shift < 32; shift += 8)
        gap = std::max(gap, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return gap;
}

/** A premultiplied ARGB word over an opaque backdrop pixel. */
std::uint32_t over(std::uint32_t a, std::uint32_t bg) {
    // The colour bytes of a are already multiplied by its alpha, so only the backdrop is scaled,
    // and no sum passes 255. Alpha 255 gives the object's own colour, alpha 0 the backdrop. The
    // top byte of the result is 0.
    const int inv = 255 - static_cast<int>(a >> 24);
    return ((((a >> 16) & 0xFF) + ((bg >> 16) & 0xFF) * inv / 255) << 16) |
           ((((a >> 8) & 0xFF) + ((bg >> 8) & 0xFF) * inv / 255) << 8) | ((a & 0xFF) + (bg & 0xFF) * inv / 255);
}

std::uint32_t toWord(const Colour& c) {
    // Channels run from 0 to 1. Rounding comes before the clamp, so a channel slightly outside the
    // range cannot spill into the neighbouring byte.
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

/** The least |ΔL*| between two colours over normal and simulated visions. */
double leastLightnessGap(const Colour& a, const Colour& b) {
    const auto la = Lightness::all(toWord(a)), lb = Lightness::all(toWord(b));
    double least = 1e9;
    for (std::size_t v = 0; v < la.size(); ++v)
        least = std::min(least, std::abs(la[v] - lb[v]));
    return least;
}

} // namespace

// Harder levels accept smaller, fainter and more hidden changes, and also lower the upper limit on
// size. The values are filled in by position, so they must follow the order of the struct's
// fields. At d = 0.5 they are 232 (cut down from 232.5), 3200, 17.5, 14 and 0.83.
ChangeTargets ChangeTargets::forDifficulty(double d) {
    return {static_cast<int>(lerp(300, 165, d)), static_cast<int>(lerp(5000, 1400, d)), lerp(22, 13, d), lerp(17, 11, d),
            lerp(0.9, 0.76, d)};
}

// The decoded base is kept as a pointer and must outlive the planner. It may be null only while
// every plan is lossless, because verify() dereferences it when jpegQuality is above 0. One empty
// drawing slot is made per base item, so the base scene must keep its item count.
DifferencePlanner::DifferencePlanner(const Theme& theme, const Scene& base, const Image& backdrop,
                                     const Image& baseImage, const Image* baseDecoded)
    : m_theme(theme), m_base(base), m_backdrop(backdrop), m_baseImage(baseImage), m_baseDecoded(baseDecoded),
      m_alone(base.items.size()) {}

// Draws a base item on first use and keeps the result for later candidates. The slots are not
// resized after construction, so predict() can hold pointers to several of them at once.
const SceneRenderer::Alone& DifferencePlanner::alone(int index) {
    auto& slot = m_alone[static_cast<std::size_t>(index)];
    if (!slot)
        slot = SceneRenderer::renderAlone(m_theme, m_base.items[static_cast<std::size_t>(index)]);
    return *slot;
}

// Estimates a change without rendering the whole scene, by comparing the object drawn alone before
// and after. It also fills c.predicted and c.footprint, which propose() uses for the size and
// spacing tests and verify() for assigning and measuring pixels.
DifferencePlanner::Estimate DifferencePlanner::predict(Candidate& c, const PlanOptions& o) {
    Estimate e;
    SceneRenderer::Alone after;
    if (c.kind != Kind::Remove)
        after = SceneRenderer::renderAlone(m_theme, c.after);
    // Null for an addition, which has no earlier look. Both lambdas below use 0, a fully
    // transparent pixel, for the side that does not exist.
    const SceneRenderer::Alone* before = c.index >= 0 ? &alone(c.index) : nullptr;
    auto afterAt = [&](int x, int y) { return c.kind == Kind::Remove ? 0u : after.at(x, y); };
    auto beforeAt = [&](int x, int y) { return before ? before->at(x, y) : 0u; };

    // Every pixel the change touches, and the footprint: those it changes plainly.
    Rect area = c.kind == Kind::Remove ? before->bounds : after.bounds;
    // The old and new shapes may each reach beyond the other, as when an object shrinks, so both
    // bounds are scanned.
    if (before && c.kind != Kind::Remove) {
        area.x0 = std::min(area.x0, before->bounds.x0);
        area.y0 = std::min(area.y0, before->bounds.y0);
        area.x1 = std::max(area.x1, before->bounds.x1);
        area.y1 = std::max(area.y1, before->bounds.y1);
    }
    c.predicted = emptyBox();
    ChangeMask footprint(area);
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x) {
            const std::uint32_t a = afterAt(x, y), b = beforeAt(x, y);
            // Any difference widens the predicted box, even a faint edge pixel, because verify()
            // must find every altered pixel near that box. Only plain differences enter the
            // footprint, against which the visible share is measured.
            if (a == b)
                continue;
            extend(c.predicted, x, y);
            if (channelGap(a, b) > kFootprintThreshold)
                footprint.set(x, y);
        }
    c.footprint = footprint.trimmed();
    // Leaves early when nothing changes plainly, which also keeps the division by the footprint's
    // count below from being by zero.
    if (isEmpty(c.predicted) || c.footprint.empty())
        return e;

    // Objects drawn after this one that lie over the changed pixels.
    std::vector<const SceneRenderer::Alone*> cover;
    const Item& self = c.index >= 0 ? m_base.items[static_cast<std::size_t>(c.index)] : c.after;
    for (std::size_t j = 0; j < m_base.items.size(); ++j) {
        const Item& it = m_base.items[j];
        // Base items are drawn in index order, so a higher index lies on top. An added item has no
        // index yet, so layer and then y decide; an item equal in both is not counted as lying
        // over it.
        const bool later = c.index >= 0 ? static_cast<int>(j) > c.index
                                        : (it.layer > self.layer || (it.layer == self.layer && it.y > self.y));
        // A negative gap means overlap. Testing the nominal area first avoids drawing items that
        // are nowhere near the change.
        if (!later || SceneRenderer::nominalArea(m_theme, it).gapTo(c.predicted) >= 0)
            continue;
        cover.push_back(&alone(static_cast<int>(j)));
    }
    // Pixels under the mode's obstacles are skipped below but stay in the footprint's count, so
    // they lower the visible share.
    const ChangeMask& covered = levelkit::ModeObstacles::covered(o.mode);
    const int threshold = o.jpegQuality > 0 ? FairnessRules::kJpegChangeThreshold : FairnessRules::kLosslessChangeThreshold;
    const Rect& fb = c.footprint.bounds();
    int seen = 0, weighed = 0, sample = 0;
    std::array<double, Lightness::kVisions> sum{};
    for (int y = fb.y0; y < fb.y1; ++y)
        for (int x = fb.x0; x < fb.x1; ++x) {
            if (!c.footprint.at(x, y) || covered.at(x, y))
                continue;
            // A later object hides the pixel once its alpha reaches 0xC0, that is 192 of 255 or
            // about three quarters opaque. Thinner cover still lets the change count.
            bool hidden = false;
            for (const auto* other : cover)
                if ((other->at(x, y) >> 24) >= 0xC0) {
                    hidden = true;
                    break;
                }
            if (hidden)
                continue;
            // The new pixel, guessed as the changed object over the bare backdrop.
            const std::uint32_t guess = over(afterAt(x, y), m_backdrop.at(x, y));
            const std::uint32_t old = m_baseImage.at(x, y);
            // A pixel that would look nearly the same as the finished base picture is not seen as
            // changed, even though the object itself changed there.
            if (channelGap(guess, old) <= threshold)
                continue;
            ++seen;
            // Every visible pixel is counted, but only the first, fourth, seventh and so on are
            // converted to lightness. Ten seen pixels give four weighed ones.
            if (sample++ % kEstimateStride != 0)
                continue;
            ++weighed;
            const auto lg = Lightness::all(guess), lo = Lightness::all(old);
            for (std::size_t v = 0; v < sum.size(); ++v)
                sum[v] += std::abs(lg[v] - lo[v]);
        }
    e.changedPixels = seen;
    e.visibleShare = static_cast<double>(seen) / c.footprint.count();
    e.lightness = weighed > 0 ? sum[0] / weighed : 0.0;
    // Entry 0 is normal vision. Of the others the worst average is kept, so a change that one
    // simulated vision can hardly see gets a low figure. With nothing weighed the result is 0.
    e.simulatedLightness = 1e9;
    for (std::size_t v = 1; v < sum.size(); ++v)
        e.simulatedLightness = std::min(e.simulatedLightness, weighed > 0 ? sum[v] / weighed : 0.0);
    return e;
}

// Draws up to twelve random candidates and returns the first that meets the targets and fits
// beside the accepted ones. An empty result means only that these draws failed, so plan() may
// simply ask again.
std::optional<DifferencePlanner::Candidate> DifferencePlanner::propose(Rng& rng, const PlanOptions& o,
                                                                       const std::vector<Candidate>& accepted) {
    const double d = o.difficulty;
    const ChangeTargets targets = ChangeTargets::forDifficulty(d);
    const int n = static_cast<int>(m_base.items.size());
    for (int attempt = 0; attempt < 12; ++attempt) {
        Candidate c{Kind::Add, -1, {}, {}, {}};
        Estimate e;
        int key = -1;
        // A scene without items can only be altered by an addition. Otherwise additions make up 20
        // % of the draws at d = 0 and 15 % at d = 1.
        if (n == 0 || rng.chance(lerp(0.2, 0.15, d))) {
            if (!m_theme.addition(rng, m_base, d, c.after))
                continue;
            e = predict(c, o);
        } else {
            c.index = rng.range(0, n - 1);
            // Each base object may carry one change only, since verify() replaces or removes whole
            // items by index.
            bool used = false;
            for (const auto& a : accepted)
                used = used || a.index == c.index;
            if (used)
                continue;
            const Item& item = m_base.items[static_cast<std::size_t>(c.index)];
            const KindInfo& k = m_theme.kinds()[static_cast<std::size_t>(item.kind)];
            // Only the kinds the object supports get a weight. If it supports all of them, the
            // weights sum to 10 at d = 0, with 3 for removal and 1.5 for a detail; at d = 1 they
            // sum to 10.3, with 1.5 and 3.5.
            std::vector<std::pair<Kind, double>> kinds;
            if (k.removable)
                kinds.push_back({Kind::Remove, lerp(3, 1.5, d)});
            if (k.recolourable && !k.palette.empty())
                kinds.push_back({Kind::Recolour, lerp(3, 2, d)});
            if (k.resizable)
                kinds.push_back({Kind::Resize, 1.5});
            if (k.mirrorable && o.allowMirror)
                kinds.push_back({Kind::Mirror, lerp(1, 1.8, d)});
            if (k.details > 0)
                kinds.push_back({Kind::Detail, lerp(1.5, 3.5, d)});
            if (kinds.empty())
                continue;
            double total = 0;
            for (const auto& [kind, w] : kinds)
                total += w;
            // Walks the weights until r falls inside one. With all kinds at d = 0, r = 7 leaves 4
            // after removal and 1 after recolouring, which is below 1.5 and picks a resize. The
            // last kind is preset in case rounding lets r run past the end.
            double r = rng.uniform(0, total);
            c.kind = kinds.back().first;
            for (const auto& [kind, w] : kinds) {
                if (r < w) {
                    c.kind = kind;
                    break;
                }
                r -= w;
            }
            // Six kinds fit below 8, so the key is unique for each pair of object and kind. plan()
            // builds the same key when it rejects a change.
            key = c.index * 8 + static_cast<int>(c.kind);
            if (m_rejected.count(key) || m_unfit.count(key))
                continue;
            // A change of a base object is drawn and weighed once per scene: proposing it again for
            // another variant reuses it.
            if (auto known = m_predicted.find(key); known != m_predicted.end()) {
                // The stored candidate includes its random choice of colour, size or detail, so a
                // repeat is identical. The key does not hold the mode, quality or difficulty the
                // estimate was made with, so these must stay the same for one planner.
                c = known->second.first;
                e = known->second.second;
            } else {
                c.after = item;
                switch (c.kind) {
                case Kind::Recolour: {
                    // Another colour whose lightness differs clearly for every vision: a change of hue
                    // alone does not count.
                    const double need = targets.lightness + 4;
                    // The extra 4 asks more of the plain colours than the target does: 26 at d = 0
                    // and 17 at d = 1.
                    std::vector<Colour> choices;
                    for (const Colour& p : k.palette)
                        if (leastLightnessGap(p, item.main) >= need)
                            choices.push_back(p);
                    if (!choices.empty()) {
                        c.after.main = rng.pick(choices);
                    } else {
                        const double l = item.main.luma();
                        // With no suitable palette colour, the main colour is shaded away from its
                        // own end: negative for a bright one, positive for a dark one. At d = 0,
                        // luma 0.8 gives 0.44 / 0.8 = 0.55, while luma 0.5 gives 0.88 and is
                        // capped at 0.85.
                        const double f =
                            std::min(0.85, (lerp(0.34, 0.22, d) + 0.1) / std::max(0.05, l > 0.5 ? l : 1 - l));
                        c.after.main = item.main.shade(l > 0.5 ? -f : f);
                    }
                    break;
                }
                case Kind::Remove:
                    break;
                case Kind::Mirror:
                    c.after.flip = !item.flip;
                    break;
                case Kind::Resize: {
                    const double grow = lerp(1.45, 1.3, d);
                    c.after.size = item.size * (rng.chance(0.5) ? grow : 1 / grow);
                    break;
                }
                case Kind::Detail:
                    // Flips exactly one detail bit, so a detail that is present goes and a missing
                    // one appears. This kind is only offered when k.details is above 0, which
                    // keeps the range valid.
                    c.after.detail ^= 1u << rng.range(0, k.details - 1);
                    break;
                case Kind::Add:
                    break;
                }
                e = predict(c, o);
                m_predicted[key] = {c, e};
            }
        }
        // The estimate must beat the targets by a margin, because verify() measures the real
        // pictures against the bare targets. At d = 1 the 165 pixels become 181.5, so at least 182
        // are needed.
        const Rect& p = c.predicted;
        const Rect& f = c.footprint.bounds();
        // A change of a base object that shows too little stays unfit for the whole level.
        const bool fit = e.changedPixels >= targets.changedPixels * 1.1 && e.changedPixels <= targets.maxChangedPixels &&
                         e.visibleShare >= targets.visibleShare + 0.03 && e.lightness >= targets.lightness &&
                         e.simulatedLightness >= targets.simulatedLightness && p.width() <= kMaxSpan &&
                         p.height() <= kMaxSpan && f.width() >= kMinSpan && f.height() >= kMinSpan;
        if (!fit) {
            if (key >= 0)
                m_unfit.insert(key);
            continue;
        }
        // Keep room between the rectangles the changes will get, and off the other variants' ones.
        const Rect mine = toRecordRect(p);
        // Failing these spacing tests does not mark the change unfit, since the outcome depends on
        // what has been accepted so far and may differ next time.
        bool clear = true;
        for (const auto& a : accepted)
            clear = clear && mine.gapTo(toRecordRect(a.predicted)) >= 6 + 4;
        // The allowance covers the whole variant, so overlaps the accepted changes already use are
        // counted before those of the new one.
        int sharing = 0;
        for (const auto& a : accepted)
            for (const auto& r : o.avoid)
                sharing += FairnessRules::overlapShare(toRecordRect(a.predicted), r) > kAvoidOverlap;
        for (const auto& r : o.avoid)
            if (FairnessRules::overlapShare(mine, r) > kAvoidOverlap)
                clear = clear && ++sharing <= o.mayShare;
        if (!clear)
            continue;
        return c;
    }
    return std::nullopt;
}

// Renders the altered scene, derives the record rectangles from real pixels, and tests them in
// stages from cheap to costly. On failure, failed names at least one candidate for plan() to drop,
// and out is left untouched; it is written only once everything has passed.
bool DifferencePlanner::verify(const std::vector<Candidate>& accepted, const PlanOptions& o, PlannedVariant& out,
                               std::vector<std::size_t>& failed) {
    failed.clear();
    const std::size_t k = accepted.size();
    auto fail = [&failed](std::size_t j) {
        if (std::find(failed.begin(), failed.end(), j) == failed.end())
            failed.push_back(j);
    };

    // The altered scene.
    Scene v = m_base;
    // Removals are only marked here, because erasing at once would shift the indices the other
    // candidates still refer to.
    std::vector<bool> removed(v.items.size(), false);
    std::vector<Item> added;
    for (const auto& c : accepted) {
        if (c.kind == Kind::Add)
            added.push_back(c.after);
        else if (c.kind == Kind::Remove)
            removed[static_cast<std::size_t>(c.index)] = true;
        else
            v.items[static_cast<std::size_t>(c.index)] = c.after;
    }
    std::vector<Item> items;
    for (std::size_t i = 0; i < v.items.size(); ++i)
        if (!removed[i])
            items.push_back(v.items[i]);
    items.insert(items.end(), added.begin(), added.end());
    v.items = std::move(items);
    // Puts the appended additions at their place in the drawing order, which must happen before
    // rendering.
    v.sort();
    Image altered = SceneRenderer::render(m_theme, v, &m_backdrop);

    // Which change every changed pixel belongs to.
    std::vector<Rect> actual(k, emptyBox());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (altered.at(x, y) == m_baseImage.at(x, y))
                continue;
            std::size_t best = k;
            int bestDistance = 1 << 20;
            for (std::size_t j = 0; j < k; ++j) {
                const int dist = distanceTo(accepted[j].predicted, x, y);
                // On equal distance the earlier candidate keeps the pixel.
                if (dist < bestDistance) {
                    bestDistance = dist;
                    best = j;
                }
            }
            // One pixel of tolerance around the prediction is accepted. A pixel further out means
            // the change reaches where it was not expected, and the nearest candidate is blamed.
            if (bestDistance > 1)
                fail(best);
            else
                extend(actual[best], x, y);
        }

    std::vector<Rect> rects(k);
    for (std::size_t j = 0; j < k; ++j) {
        // A change can end up empty or too small here although its estimate was good, for example
        // when other objects hide more of it than expected.
        if (isEmpty(actual[j]) || actual[j].width() < kMinSpan || actual[j].height() < kMinSpan) {
            fail(j);
            continue;
        }
        rects[j] = toRecordRect(actual[j]);
        if (rects[j].width() > 100 || rects[j].height() > 100)
            fail(j);
    }
    // Runs once on the exact rectangles and again after coding noise has widened them. Of two
    // rectangles that are too close only the later one fails, so the earlier can stay. The shared
    // count runs over all changes, and those that go past the allowance are blamed.
    auto layoutRules = [&](const PairCheckOptions& checks) {
        int shared = 0;
        for (std::size_t j = 0; j < k; ++j) {
            if (rects[j].width() > checks.maxSide || rects[j].height() > checks.maxSide)
                fail(j);
            for (std::size_t i = 0; i < j; ++i)
                if (rects[j].gapTo(rects[i]) < checks.minGap)
                    fail(j);
            for (const auto& r : o.avoid)
                if (FairnessRules::overlapShare(rects[j], r) > FairnessRules::kSharedOverlap && ++shared > o.mayShare)
                    fail(j);
        }
    };
    const bool lossy = o.jpegQuality > 0;
    const PairCheckOptions checks = PairChecker::optionsFor(lossy, o.count, o.mode);
    layoutRules(checks);
    if (!failed.empty())
        return false;

    Image decoded;
    const Image* a = &altered;
    const Image* b = &m_baseImage;
    levelkit::Bytes jpeg;
    if (lossy) {
        jpeg = PictureCodec::encodeJpeg(altered, o.jpegQuality);
        if (!PictureCodec::decode(jpeg, decoded)) {
            // No single change is at fault here, so the last one is given up; plan() needs at
            // least one name to make progress.
            fail(k - 1);
            return false;
        }
        // Both sides are compared after coding, so that noise common to both pictures does not
        // count as a change.
        a = &decoded;
        b = m_baseDecoded;
        // Coding noise above the stray threshold near a change widens that change's rectangle.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (!PairChecker::changed(*b, *a, x, y, checks.noiseThreshold))
                    continue;
                bool inside = false;
                std::size_t best = 0;
                int bestDistance = 1 << 20;
                for (std::size_t j = 0; j < k; ++j) {
                    inside = inside || rects[j].contains(x, y, checks.allowance);
                    const int dist = distanceTo(rects[j], x, y);
                    if (dist < bestDistance) {
                        bestDistance = dist;
                        best = j;
                    }
                }
                if (inside)
                    continue;
                // Noise up to 10 px away is taken into the nearest rectangle; anything further
                // cannot be tied to a change and fails it.
                if (bestDistance > 10)
                    fail(best);
                else
                    extend(rects[best], x, y);
            }
        // The widened rectangles may now be too large, too close together or overlap another
        // variant's, so the first result no longer holds.
        layoutRules(checks);
        if (!failed.empty())
            return false;
    }

    // The fairness rules and the difficulty's targets, measured on the pictures as they ship.
    std::vector<ChangeMask> footprints;
    for (const auto& c : accepted)
        footprints.push_back(c.footprint);
    std::vector<levelkit::DifferenceFigures> figures;
    const auto problems = PairChecker::check(*b, *a, rects, checks, &footprints, &figures);
    const ChangeTargets targets = ChangeTargets::forDifficulty(o.difficulty);
    for (std::size_t j = 0; j < k && j < figures.size(); ++j) {
        const auto& f = figures[j];
        // Unlike the estimate, every simulated vision is tested here on its own measured figure.
        bool met = f.changedPixels >= targets.changedPixels && f.visibleShare >= targets.visibleShare &&
                   f.lightness[0] >= targets.lightness;
        for (std::size_t vi = 1; vi < f.lightness.size(); ++vi)
            met = met && f.lightness[vi] >= targets.simulatedLightness;
        if (!met || !FairnessRules::problems(f).empty())
            fail(j);
    }
    // Changes that miss their own figures are blamed first. Only when none does is a remaining
    // problem of the whole pair charged to the last change.
    if (!failed.empty())
        return false;
    if (!problems.empty()) {
        fail(k - 1);
        return false;
    }

    // A record moved by 10 px in any direction must fail the check, so every wrong record shows.
    for (std::size_t j = 0; j < k; ++j) {
        const Rect& r = rects[j];
        // If even one of the four shifts would go unnoticed, the change fails, because a wrong
        // record for it could pass the checker.
        for (auto [dx, dy] : {std::pair{10, 0}, {-10, 0}, {0, 10}, {0, -10}}) {
            const Rect s{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
            // A shift shows in one of four ways: it leaves the picture, breaks the measured rules,
            // comes too near another rectangle, or uncovers changed pixels. The costlier scan runs
            // only if the others found nothing.
            bool shows = s.x0 < 0 || s.y0 < 0 || s.x1 > kW || s.y1 > kH ||
                         !FairnessRules::problems(
                              FairnessRules::measure(*b, *a, s, checks.changeThreshold, nullptr, nullptr))
                              .empty();
            for (std::size_t i = 0; i < k && !shows; ++i)
                shows = i != j && s.gapTo(rects[i]) < checks.minGap;
            // Looks for changed pixels left outside the moved copy. Moving 40..100 right gives
            // 50..110, so a changed pixel at x = 42 lies 8 px outside it.
            for (int y = std::max(0, r.y0 - 2); y < std::min(kH, r.y1 + 2) && !shows; ++y)
                for (int x = std::max(0, r.x0 - 2); x < std::min(kW, r.x1 + 2) && !shows; ++x) {
                    if (s.contains(x, y, checks.allowance) ||
                        !PairChecker::changed(*b, *a, x, y, checks.noiseThreshold))
                        continue;
                    // A pixel inside another change's rectangle would still be accounted for, so
                    // it does not reveal the shift.
                    bool covered = false;
                    for (std::size_t i = 0; i < k; ++i)
                        covered = covered || (i != j && rects[i].contains(x, y, checks.allowance));
                    shows = !covered;
                }
            if (!shows) {
                fail(j);
                break;
            }
        }
    }
    if (!failed.empty())
        return false;

    // The scene, picture and masks are moved out, so a, b and the local copies must not be used
    // for checks after this point. The jpeg stays empty for a lossless variant.
    out.scene = std::move(v);
    out.image = std::move(altered);
    out.rects = rects;
    out.jpeg = std::move(jpeg);
    out.footprints = std::move(footprints);
    out.figures = std::move(figures);
    out.changes.clear();
    for (const auto& c : accepted)
        out.changes.push_back(describe(c));
    return true;
}

std::string DifferencePlanner::describe(const Candidate& c) const {
    // Indexed by the numeric value of Kind, so the order must follow that enum.
    static const char* const names[] = {"recolour", "remove", "add", "mirror", "resize", "detail"};
    const Item& item = c.index >= 0 ? m_base.items[static_cast<std::size_t>(c.index)] : c.after;
    return std::string(names[static_cast<int>(c.kind)]) + " " +
           m_theme.kinds()[static_cast<std::size_t>(item.kind)].name;
}

// Alternates between filling the set with propose() and testing it whole with verify(). Rejections
// last for one call, while the unfit marks and stored predictions carry over to the next variant.
// When it returns false, out has not been changed.
bool DifferencePlanner::plan(Rng& rng, const PlanOptions& o, PlannedVariant& out) {
    m_rejected.clear();
    std::vector<Candidate> accepted;
    int verifications = 0;
    for (int step = 0; step < 600; ++step) {
        // Each step makes one proposal or one verification, so fruitless proposals also use up the
        // 600 steps and the loop must end.
        if (static_cast<int>(accepted.size()) < o.count) {
            if (auto c = propose(rng, o, accepted))
                accepted.push_back(std::move(*c));
            continue;
        }
        std::vector<std::size_t> failed;
        if (verify(accepted, o, out, failed))
            return true;
        // Gives up at the 31st failed verification, since each one renders the full scene.
        if (++verifications > 30)
            return false;
        // Sorted from high to low so that erasing one entry does not move those still to be
        // erased: for 0 and 2, entry 2 goes first.
        std::sort(failed.rbegin(), failed.rend());
        for (std::size_t j : failed) {
            const Candidate& c = accepted[j];
            // Must be read before the erase below, which invalidates c. An addition has no key and
            // is simply dropped, as the next one is drawn afresh.
            if (c.index >= 0)
                m_rejected.insert(c.index * 8 + static_cast<int>(c.kind));
            accepted.erase(accepted.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
    return false;
}
