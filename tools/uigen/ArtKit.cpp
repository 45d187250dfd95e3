// Building blocks the picture recipes share: the stock buttons, badges, titles and localized words.
#include "ArtKit.h"

#include <map>

Image ArtKit::button(int w, int h, const Rgba& color, bool pressed) {
    Image img(w, h);
    // The body is inset by 2 at the sides, 1 at the top and 4 at the bottom. For h = 105 it is 100
    // high with a corner radius of 42.
    Painter::glossyRect(img.cr(), 2, 1, w - 4, h - 5, (h - 5) * 0.42, color, pressed);
    return img;
}

Image ArtKit::iconButton(int w, int h, const Rgba& color, bool pressed, Icon icon, double iconSize) {
    Image img = button(w, h, color, pressed);
    // A size of zero or less means 62% of the body height, so 62 for h = 105.
    const double s = iconSize > 0 ? iconSize : (h - 5) * 0.62;
    // Centred on the body, not the image, hence `h - 5` and the 1 for its top inset; a pressed
    // icon sinks by 2.
    Painter::icon(img.cr(), icon, w / 2.0, (h - 5) / 2.0 + 1 + (pressed ? 2 : 0), s);
    return img;
}

Image ArtKit::roundButton(int size, const Rgba& color, bool pressed, Icon icon) {
    Image img(size, size);
    // For size 100 the radius is 47 around y = 49, which leaves 2 above the circle and 4 below.
    const double r = size / 2.0 - 3;
    Painter::glossyCircle(img.cr(), size / 2.0, size / 2.0 - 1, r, color, pressed);
    Painter::icon(img.cr(), icon, size / 2.0, size / 2.0 - 1 + (pressed ? 1 : 0), r * 1.05);
    return img;
}

void ArtKit::title(cairo_t* cr, const std::string& text, double size, const Rgba& top, const Rgba& bottom, double cx,
                   double cy, double maxWidth, const Rgba& outline) {
    TextStyle st;
    st.size = size;
    st.fillTop = top;
    st.fillBottom = bottom;
    st.outline = outline;
    // The floor keeps small text outlined: size 20 would give 1.8 and gets 2, size 100 gets 9.
    st.outlineWidth = std::max(2.0, size * 0.09);
    st.shadow = Rgba::hex(0x000000, 0.35);
    st.shadowDy = std::max(2.0, size * 0.07);
    TextPainter::forThisThread().drawCentered(cr, text, st, cx, cy, maxWidth);
    // A thin white inner line on the upper half gives the letters their candy shine.
    TextStyle shine = st;
    // The second pass lies on top of the first, so an outline or shadow here would cover the
    // coloured letters.
    shine.outlineWidth = 0;
    shine.shadow.a = 0;
    shine.fillTop = Rgba::hex(0xFFFFFF, 0.55);
    shine.fillBottom = Rgba::hex(0xFFFFFF, 0.0);
    // A clip can only be narrowed, so without the save and restore it would also cut whatever the
    // caller draws next.
    cairo_save(cr);
    // Spans from `cy - size` to 0.22 of the size above the centre: for size 100, from 100 to 22
    // above it. The great width keeps the sides uncut.
    cairo_rectangle(cr, cx - 4000, cy - size, 8000, size * 0.78);
    cairo_clip(cr);
    TextPainter::forThisThread().drawCentered(cr, text, shine, cx, cy, maxWidth);
    cairo_restore(cr);
}

void ArtKit::caption(cairo_t* cr, const std::string& text, double size, double cx, double cy, double maxWidth) {
    TextStyle st;
    st.size = size;
    st.outline = palette::kOutline;
    st.outlineWidth = std::max(1.5, size * 0.08);
    TextPainter::forThisThread().drawCentered(cr, text, st, cx, cy, maxWidth);
}

Image ArtKit::badge(int size) {
    Image img(size, size);
    Painter::glossyCircle(img.cr(), size / 2.0, size / 2.0, size / 2.0 - 2, palette::kRed, false);
    cairo_t* cr = img.cr();
    // Drops any path left on the context, which would otherwise be joined to the arc and stroked
    // with it.
    cairo_new_path(cr);
    cairo_arc(cr, size / 2.0, size / 2.0, size / 2.0 - 2.5, 0, 6.2832);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.9}, 1.6);
    return img;
}

std::string ArtKit::word(const std::string& key, const std::string& langIn) {
    // The aliases are mapped before the lookup, since the table knows only "cn", "ja" and "en".
    const std::string lang = langIn == "ch" ? "cn" : langIn == "rw" ? "ja" : langIn;
    static const std::map<std::string, std::map<std::string, std::string>> kWords = {
        {"title", {{"cn", "快乐找茬"}, {"ja", "まちがいさがし"}, {"en", "Spot the Difference"}}},
        {"subtitle", {{"cn", "火眼金睛大挑战"}, {"ja", "みつけて！5つのちがい"}, {"en", "Find all five!"}}},
        {"play", {{"cn", "开始游戏"}, {"ja", "スタート"}, {"en", "PLAY"}}},
        {"pvp", {{"cn", "双人对战"}, {"ja", "2人対戦"}, {"en", "2 PLAYERS"}}},
        {"cover", {{"cn", "找不同"}, {"ja", "まちがいさがし"}, {"en", "Spot It!"}}},
        {"cover_sub", {{"cn", "准备好了吗？"}, {"ja", "じゅんびはいい？"}, {"en", "Get ready..."}}},
        {"fuhuo", {{"cn", "复活"}, {"ja", "復活"}, {"en", "REVIVE"}}},
        {"win", {{"cn", "胜利"}, {"ja", "勝ち"}, {"en", "WIN"}}},
        {"lose", {{"cn", "失败"}, {"ja", "負け"}, {"en", "LOSE"}}},
        {"extra_draw", {{"cn", "再抽一次"}, {"ja", "もう1回"}, {"en", "+1 SPIN"}}},
        {"bless_get", {{"cn", "恭喜获得"}, {"ja", "おめでとう！"}, {"en", "YOU GOT IT!"}}},
    };
    const auto k = kWords.find(key);
    // An unknown key comes back as its own text.
    if (k == kWords.end()) return key;
    const auto w = k->second.find(lang);
    // Other languages fall back to English, so each entry must have "en"; `at` throws without it.
    return w == k->second.end() ? k->second.at("en") : w->second;
}

double ArtKit::random(unsigned& state) {
    // Unsigned overflow wraps by definition, which this step relies on. The caller owns the state,
    // and the same start value repeats the same sequence.
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits of a 32-bit state leaves 24, and dividing by 2^24 gives a value from
    // 0 up to but not including 1. A state of 0 steps to 1013904223 and returns about 0.236.
    return (state >> 8) / 16777216.0;
}
