// Chooses and verifies the changes of one altered version (see DifferencePlanner.h).
#include "tools/levelgen/DifferencePlanner.h"

#include "tools/levelgen/SceneRenderer.h"
#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/PairChecker.h"

#include <algorithm>
#include <cmath>
#include <set>

using levelkit::ContentLayout;
using levelkit::Image;
using levelkit::PairChecker;
using levelkit::PairCheckOptions;
using levelkit::PictureCodec;
using levelkit::Rect;

namespace {

constexpr int kW = ContentLayout::kPictureWidth;
constexpr int kH = ContentLayout::kPictureHeight;
/** Free border kept around the changed pixels inside their rectangle. */
constexpr int kPad = 3;
/** Luma step a change must show on enough pixels while it is planned (stricter than the check). */
constexpr int kPlanLumaDelta = 40;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

Rect emptyBox() { return {kW, kH, 0, 0}; }
bool isEmpty(const Rect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

void extend(Rect& r, int x, int y) {
    r.x0 = std::min(r.x0, x);
    r.y0 = std::min(r.y0, y);
    r.x1 = std::max(r.x1, x + 1);
    r.y1 = std::max(r.y1, y + 1);
}

/** Grows a box of changed pixels into a record rectangle: padded, at least the least side, in the picture. */
Rect toRecordRect(const Rect& box, int minSide) {
    Rect r{box.x0 - kPad, box.y0 - kPad, box.x1 + kPad, box.y1 + kPad};
    auto widen = [minSide](int& lo, int& hi, int limit) {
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

int distanceTo(const Rect& r, int x, int y) {
    const int dx = std::max({r.x0 - x, 0, x - (r.x1 - 1)});
    const int dy = std::max({r.y0 - y, 0, y - (r.y1 - 1)});
    return std::max(dx, dy);
}

Rect boxOfDifference(const SceneRenderer::Alone& a, const SceneRenderer::Alone* b) {
    Rect box = emptyBox();
    Rect area = a.bounds;
    if (b) {
        area.x0 = std::min(area.x0, b->bounds.x0);
        area.y0 = std::min(area.y0, b->bounds.y0);
        area.x1 = std::max(area.x1, b->bounds.x1);
        area.y1 = std::max(area.y1, b->bounds.y1);
    }
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x)
            if (b ? a.at(x, y) != b->at(x, y) : a.at(x, y) != 0)
                extend(box, x, y);
    return box;
}

} // namespace

DifferencePlanner::DifferencePlanner(const Theme& theme, const Scene& base, const Image& backdrop,
                                     const Image& baseImage, const Image* baseDecoded)
    : m_theme(theme), m_base(base), m_backdrop(backdrop), m_baseImage(baseImage), m_baseDecoded(baseDecoded),
      m_alone(base.items.size()) {}

const SceneRenderer::Alone& DifferencePlanner::alone(int index) {
    auto& slot = m_alone[static_cast<std::size_t>(index)];
    if (!slot)
        slot = SceneRenderer::renderAlone(m_theme, m_base.items[static_cast<std::size_t>(index)]);
    return *slot;
}

int DifferencePlanner::predict(Candidate& c) {
    SceneRenderer::Alone after;
    if (c.kind != Kind::Remove)
        after = SceneRenderer::renderAlone(m_theme, c.after);
    const SceneRenderer::Alone* before = c.index >= 0 ? &alone(c.index) : nullptr;
    c.predicted = before ? boxOfDifference(*before, c.kind == Kind::Remove ? nullptr : &after)
                         : boxOfDifference(after, nullptr);
    if (isEmpty(c.predicted))
        return 0;

    // Objects drawn after this one that lie over the changed pixels.
    std::vector<const SceneRenderer::Alone*> cover;
    const Item& self = c.index >= 0 ? m_base.items[static_cast<std::size_t>(c.index)] : c.after;
    for (std::size_t j = 0; j < m_base.items.size(); ++j) {
        const Item& o = m_base.items[j];
        const bool later = c.index >= 0 ? static_cast<int>(j) > c.index
                                        : (o.layer > self.layer || (o.layer == self.layer && o.y > self.y));
        if (!later || SceneRenderer::nominalArea(m_theme, o).gapTo(c.predicted) >= 0)
            continue;
        cover.push_back(&alone(static_cast<int>(j)));
    }
    int visible = 0;
    const Rect& p = c.predicted;
    for (int y = p.y0; y < p.y1; ++y)
        for (int x = p.x0; x < p.x1; ++x) {
            const std::uint32_t b = before ? before->at(x, y) : 0;
            const std::uint32_t a = c.kind == Kind::Remove ? 0 : after.at(x, y);
            if (a == b)
                continue;
            bool hidden = false;
            for (const auto* o : cover)
                if ((o->at(x, y) >> 24) >= 0xC0) {
                    hidden = true;
                    break;
                }
            if (hidden)
                continue;
            // The new pixel, guessed as the changed object over the bare backdrop.
            const std::uint32_t bg = m_backdrop.at(x, y);
            const int inv = 255 - static_cast<int>(a >> 24);
            const std::uint32_t guess = ((((a >> 16) & 0xFF) + ((bg >> 16) & 0xFF) * inv / 255) << 16) |
                                        ((((a >> 8) & 0xFF) + ((bg >> 8) & 0xFF) * inv / 255) << 8) |
                                        ((a & 0xFF) + (bg & 0xFF) * inv / 255);
            if (std::abs(Image::luma(guess) - Image::luma(m_baseImage.at(x, y))) >= kPlanLumaDelta)
                ++visible;
        }
    return visible;
}

std::optional<DifferencePlanner::Candidate> DifferencePlanner::propose(Rng& rng, const PlanOptions& o,
                                                                       const std::vector<Candidate>& accepted) {
    const double d = o.difficulty;
    const int n = static_cast<int>(m_base.items.size());
    const double minMajor = lerp(22, 9, d);
    const double minArea = lerp(500, 70, d);
    const int maxSide = 100 - 2 * kPad;
    for (int attempt = 0; attempt < 12; ++attempt) {
        Candidate c{Kind::Add, -1, {}, {}};
        if (n == 0 || rng.chance(lerp(0.18, 0.14, d))) {
            if (!m_theme.makeAddition(rng, m_base, d, c.after))
                continue;
        } else {
            c.index = rng.range(0, n - 1);
            bool used = false;
            for (const auto& a : accepted)
                used = used || a.index == c.index;
            if (used)
                continue;
            const Item& item = m_base.items[static_cast<std::size_t>(c.index)];
            const KindInfo& k = m_theme.kinds()[static_cast<std::size_t>(item.kind)];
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
            double r = rng.uniform(0, total);
            c.kind = kinds.back().first;
            for (const auto& [kind, w] : kinds) {
                if (r < w) {
                    c.kind = kind;
                    break;
                }
                r -= w;
            }
            if (m_rejected.count(c.index * 8 + static_cast<int>(c.kind)))
                continue;
            c.after = item;
            switch (c.kind) {
            case Kind::Recolour: {
                // Another colour whose luma differs clearly: the change must show without hue vision.
                const double minDelta = lerp(0.32, 0.2, d);
                std::vector<Colour> choices;
                for (const Colour& p : k.palette)
                    if (std::abs(p.luma() - item.main.luma()) >= minDelta)
                        choices.push_back(p);
                if (!choices.empty()) {
                    c.after.main = rng.pick(choices);
                } else {
                    const double l = item.main.luma();
                    const double f = std::min(0.85, (minDelta + 0.1) / std::max(0.05, l > 0.5 ? l : 1 - l));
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
                const double grow = lerp(1.45, 1.28, d);
                c.after.size = item.size * (rng.chance(0.5) ? grow : 1 / grow);
                break;
            }
            case Kind::Detail:
                c.after.detail ^= 1u << rng.range(0, k.details - 1);
                break;
            case Kind::Add:
                break;
            }
        }
        const int visible = predict(c);
        if (visible < lerp(150, 40, d) * 1.2)
            continue;
        const Rect& p = c.predicted;
        if (p.width() > maxSide || p.height() > maxSide || std::max(p.width(), p.height()) < minMajor ||
            p.width() * p.height() < minArea)
            continue;
        // Keep room between the rectangles the changes will get.
        const Rect mine = toRecordRect(p, 14);
        bool clear = true;
        for (const auto& a : accepted)
            clear = clear && mine.gapTo(toRecordRect(a.predicted, 14)) >= 6 + 4;
        if (!clear)
            continue;
        return c;
    }
    return std::nullopt;
}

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
                if (dist < bestDistance) {
                    bestDistance = dist;
                    best = j;
                }
            }
            if (bestDistance > 1)
                fail(best);
            else
                extend(actual[best], x, y);
        }

    const double d = o.difficulty;
    const int minVisible = static_cast<int>(lerp(150, 40, d));
    std::vector<Rect> rects(k);
    for (std::size_t j = 0; j < k; ++j) {
        if (isEmpty(actual[j]) ||
            PairChecker::visiblePixels(m_baseImage, altered, actual[j], kPlanLumaDelta) < minVisible) {
            fail(j);
            continue;
        }
        rects[j] = toRecordRect(actual[j], 14);
        if (rects[j].width() > 100 || rects[j].height() > 100)
            fail(j);
    }
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t i = 0; i < j; ++i)
            if (rects[j].gapTo(rects[i]) < 6)
                fail(j);
    if (!failed.empty())
        return false;

    const bool lossy = o.jpegQuality > 0;
    const PairCheckOptions checks = PairChecker::optionsFor(lossy, o.count);
    Image decoded;
    const Image* a = &altered;
    const Image* b = &m_baseImage;
    levelkit::Bytes jpeg;
    if (lossy) {
        jpeg = PictureCodec::encodeJpeg(altered, o.jpegQuality);
        if (!PictureCodec::decode(jpeg, decoded)) {
            fail(k - 1);
            return false;
        }
        a = &decoded;
        b = m_baseDecoded;
        // Coding noise above the threshold near a change widens that change's rectangle.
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
                if (bestDistance > 10)
                    fail(best);
                else
                    extend(rects[best], x, y);
            }
        for (std::size_t j = 0; j < k; ++j) {
            if (rects[j].width() > 100 || rects[j].height() > 100 ||
                PairChecker::visiblePixels(*b, *a, rects[j], checks.visibleLumaDelta) < checks.visibleMinPixels + 16)
                fail(j);
            for (std::size_t i = 0; i < j; ++i)
                if (rects[j].gapTo(rects[i]) < checks.minGap)
                    fail(j);
        }
        if (!failed.empty())
            return false;
    }

    if (!PairChecker::check(*b, *a, rects, checks).empty()) {
        fail(k - 1);
        return false;
    }

    // A record moved by 10 px in any direction must fail the check, so every wrong record shows.
    for (std::size_t j = 0; j < k; ++j) {
        const Rect& r = rects[j];
        for (auto [dx, dy] : {std::pair{10, 0}, {-10, 0}, {0, 10}, {0, -10}}) {
            const Rect s{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
            bool shows = s.x0 < 0 || s.y0 < 0 || s.x1 > kW || s.y1 > kH ||
                         PairChecker::visiblePixels(*b, *a, s, checks.visibleLumaDelta) < checks.visibleMinPixels;
            for (std::size_t i = 0; i < k && !shows; ++i)
                shows = i != j && s.gapTo(rects[i]) < checks.minGap;
            for (int y = std::max(0, r.y0 - 2); y < std::min(kH, r.y1 + 2) && !shows; ++y)
                for (int x = std::max(0, r.x0 - 2); x < std::min(kW, r.x1 + 2) && !shows; ++x) {
                    if (s.contains(x, y, checks.allowance) ||
                        !PairChecker::changed(*b, *a, x, y, checks.noiseThreshold))
                        continue;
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

    out.scene = std::move(v);
    out.image = std::move(altered);
    out.rects = rects;
    out.jpeg = std::move(jpeg);
    out.changes.clear();
    for (const auto& c : accepted)
        out.changes.push_back(describe(c));
    return true;
}

std::string DifferencePlanner::describe(const Candidate& c) const {
    static const char* const names[] = {"recolour", "remove", "add", "mirror", "resize", "detail"};
    const Item& item = c.index >= 0 ? m_base.items[static_cast<std::size_t>(c.index)] : c.after;
    return std::string(names[static_cast<int>(c.kind)]) + " " +
           m_theme.kinds()[static_cast<std::size_t>(item.kind)].name;
}

bool DifferencePlanner::plan(Rng& rng, const PlanOptions& o, PlannedVariant& out) {
    m_rejected.clear();
    std::vector<Candidate> accepted;
    int verifications = 0;
    for (int step = 0; step < 600; ++step) {
        if (static_cast<int>(accepted.size()) < o.count) {
            if (auto c = propose(rng, o, accepted))
                accepted.push_back(*c);
            continue;
        }
        std::vector<std::size_t> failed;
        if (verify(accepted, o, out, failed))
            return true;
        if (++verifications > 30)
            return false;
        std::sort(failed.rbegin(), failed.rend());
        for (std::size_t j : failed) {
            const Candidate& c = accepted[j];
            if (c.index >= 0)
                m_rejected.insert(c.index * 8 + static_cast<int>(c.kind));
            accepted.erase(accepted.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
    return false;
}
