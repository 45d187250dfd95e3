// The look of every bitmap font the game names: size, fill, outline and shadow.
#include "FontCatalog.h"

#include "Palette.h"

#include <map>

namespace {
// Maps a bitmap font's file name to the text style it is drawn with. The helper builds one style
// from its size, fill, outline and optional shadow, and the lookup keeps a fixed table of such
// styles that it copies from on request. No table entry passes a font kind, so all of them are
// bold.
TextStyle make(double size, Rgba top, Rgba bottom, Rgba outline, double outlineWidth, double shadowDy = 0,
               FontKind kind = FontKind::Bold) {
    TextStyle s;
    s.size = size;
    s.fillTop = top;
    s.fillBottom = bottom;
    s.outline = outline;
    s.outlineWidth = outlineWidth;
    s.kind = kind;
    // Without a positive offset the shadow fields keep the defaults of TextStyle.
    // "fonts/font_4.fnt" passes no offset and gets no shadow here; "fonts/font_1.fnt" passes 1.5
    // and gets black at 0.35 alpha.
    if (shadowDy > 0) {
        s.shadow = Rgba::hex(0x000000, 0.35);
        s.shadowDy = shadowDy;
    }
    return s;
}

const Rgba kWhite = Rgba::hex(0xFFFFFF);
const Rgba kCreamy = Rgba::hex(0xFFF1C8);
// Fill for the dark fonts, which reverse the usual scheme: dark letters inside a white outline.
const Rgba kDarkText = Rgba::hex(0x6A3A14);
const Rgba kCaptionOutline = Rgba::hex(0x3A1E08);
} // namespace

// The table is built once, on the first call, and is only read afterwards. Names are matched
// whole, folder and extension included. The "fonts_rw/" entries repeat the values of
// fonts/font_zs_9, 11, 13 and 3_1, so a change of look has to be made in both places.
bool FontCatalog::style(const std::string& name, TextStyle& out) {
    // Light fonts are white or pale so that labels can tint them (the missions list colours them).
    static const std::map<std::string, TextStyle> styles = {
        {"fonts/font_1.fnt", make(22, kWhite, kCreamy, palette::kOutline, 2, 1.5)},
        {"fonts/font_1_zn.fnt", make(22, kDarkText, palette::kOutline, kWhite, 2)},
        {"fonts/font14.fnt", make(20, Rgba::hex(0xEDE6DE), Rgba::hex(0xC4B8AA), Rgba::hex(0x5A4A3A), 1.5)},
        {"fonts/font_3.fnt", make(26, kWhite, palette::kYellow, palette::kBrown, 2.5, 2)},
        // White to the bottom: it also labels the lucky draw's purple head, where a cream fill falls short.
        {"fonts/font_4.fnt", make(22, kWhite, kWhite, palette::kBrown, 2)},
        {"fonts/font_5.fnt", make(20, kWhite, kWhite, palette::kOutline, 1.5)},
        {"fonts/font_5_1.fnt", make(18, kWhite, kWhite, palette::kOutline, 1.5)},
        {"fonts/font_6.fnt", make(22, Rgba::hex(0xA8F58A), Rgba::hex(0x3FA32A), Rgba::hex(0x1E4A10), 2)},
        {"fonts/font_7.fnt", make(22, Rgba::hex(0xFFE6A8), Rgba::hex(0xFFA530), palette::kBrown, 2)},
        {"fonts/font_8.fnt", make(15, kDarkText, palette::kOutline, kWhite, 1.5)},
        {"fonts/font_31.fnt", make(28, palette::kYellow, palette::kOrange, palette::kOutline, 2.5, 2)},
        {"fonts/font_new_1.fnt", make(36, kDarkText, palette::kOutline, kWhite, 2.5)},
        {"fonts/font_zs_1.fnt", make(24, kDarkText, palette::kOutline, kWhite, 2)},
        {"fonts/font_zs_3.fnt", make(22, kWhite, kCreamy, palette::kNavy, 2, 1.5)},
        {"fonts/font_zs_3_1.fnt", make(22, kWhite, kCreamy, Rgba::hex(0x4A2A7A), 2, 1.5)},
        {"fonts/font_zs_9.fnt", make(34, Rgba::hex(0xFFFDE0), palette::kYellow, palette::kOutline, 3, 2.5)},
        {"fonts/font_zs_10.fnt", make(30, kWhite, palette::kYellow, palette::kOutline, 2.5, 2)},
        {"fonts/font_zs_11.fnt", make(24, kWhite, kWhite, Rgba::hex(0x3A3F4A), 2.5, 1.5)},
        {"fonts/font_zs_13.fnt", make(24, palette::kYellow, palette::kGold, palette::kOutline, 2.5, 1.5)},
        // The captions of the coloured buttons: an outline dark enough to stand 4.5:1 against them.
        {"fonts/zy.fnt", make(26, kWhite, kCreamy, kCaptionOutline, 2.5, 2)},
        {"fonts/rw.fnt", make(26, kWhite, kCreamy, kCaptionOutline, 2.5, 2)},
        {"fonts_rw/font_zs_91.fnt", make(34, Rgba::hex(0xFFFDE0), palette::kYellow, palette::kOutline, 3, 2.5)},
        {"fonts_rw/font_zs_111.fnt", make(24, kWhite, kWhite, Rgba::hex(0x3A3F4A), 2.5, 1.5)},
        {"fonts_rw/font_zs_131.fnt", make(24, palette::kYellow, palette::kGold, palette::kOutline, 2.5, 1.5)},
        {"fonts_rw/font_zs_3_1.fnt", make(22, kWhite, kCreamy, Rgba::hex(0x4A2A7A), 2, 1.5)},
    };
    // Uses find because the table is const and an unknown name must not add an entry.
    const auto it = styles.find(name);
    // An unknown name leaves out untouched, so the caller has to check the result before using the
    // style.
    if (it == styles.end()) return false;
    // Hands over a copy; the caller may adjust it without changing the table.
    out = it->second;
    return true;
}
