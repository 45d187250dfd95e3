// Checked filling of printf-style localized texts: parsed here, each conversion rendered alone.
#include "foundation/LocalizedFormat.h"

#include <cstdio>
#include <cstring>

namespace {

// One conversion of a format: its text ("%-3d") and what it takes.
struct Conversion {
    // Index of the '%'.
    std::size_t begin = 0;
    // One past the conversion letter, so end - begin is the length of the whole conversion.
    std::size_t end = 0;
    bool isText = false;
};

// The conversions of a format, or the reason it is not one the game can fill.
bool parse(std::string_view f, std::vector<Conversion>& out, std::string& why)
{
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            continue;
        }
        const std::size_t begin = i++;
        // "%%" takes no value and is not recorded; the loop's increment passes the second '%', and
        // fill later writes the pair as one.
        if (i < f.size() && f[i] == '%') {
            continue;
        }
        while (i < f.size() && std::strchr("-+ #0", f[i]) != nullptr) {
            ++i;
        }
        // Widths and precisions are capped at two digits: a text has no business with more.
        int digits = 0;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
            ++i, ++digits;
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
                ++i, ++digits;
            }
        }
        int longs = 0;
        while (i < f.size() && f[i] == 'l' && longs < 2) {
            ++i, ++longs;
        }
        // Tested before the letter is read below: a text ending in "%" or "%5l" has none left.
        if (digits > 4 || i >= f.size()) {
            why = "a conversion is cut off or too wide";
            return false;
        }
        const char c = f[i];
        if (c == 'd' || c == 'i' || c == 'u') {
            out.push_back({begin, i + 1, false});
        } else if (c == 's' && longs == 0) {
            out.push_back({begin, i + 1, true});
        } else {
            // Refusing everything else, including "%*d", "%n" and "%f", keeps the rule that each
            // conversion takes exactly one value, a whole number or a text.
            why = std::string("conversion %") + c + " is not allowed";
            return false;
        }
    }
    return true;
}

const char* kindName(bool isText) { return isText ? "text" : "int"; }

} // namespace

// An empty result means the values fit; otherwise it is the first reason found. Two texts given to
// "Level %d: %s" yield "conversion 1 takes an int, the value is a text".
std::string LocalizedFormat::mismatch(std::string_view format, const std::vector<Arg>& args)
{
    std::vector<Conversion> conversions;
    std::string why;
    if (!parse(format, conversions, why)) {
        return why;
    }
    if (conversions.size() != args.size()) {
        return std::to_string(conversions.size()) + " conversions for " + std::to_string(args.size()) + " values";
    }
    for (std::size_t n = 0; n < args.size(); ++n) {
        if (conversions[n].isText != args[n].isText) {
            return "conversion " + std::to_string(n + 1) + " takes an " + kindName(conversions[n].isText) +
                   ", the value is a " + kindName(args[n].isText);
        }
    }
    return {};
}

// Gives nullopt in every case where mismatch reports a reason, never a partly filled text.
std::optional<std::string> LocalizedFormat::fill(std::string_view format, const std::vector<Arg>& args)
{
    std::vector<Conversion> conversions;
    std::string why;
    if (!parse(format, conversions, why) || !mismatch(format, args).empty()) {
        return std::nullopt;
    }
    std::string out;
    std::size_t at = 0;
    // Runs one round more than there are conversions, to copy the text after the last one. For "%d
    // of %s" with 3 and "ten", the rounds add "3", then " of ten", then an empty tail.
    for (std::size_t n = 0; n <= conversions.size(); ++n) {
        const std::size_t stop = n < conversions.size() ? conversions[n].begin : format.size();
        // Literal text, with "%%" turned into "%".
        for (std::size_t i = at; i < stop; ++i) {
            out += format[i];
            if (format[i] == '%' && i + 1 < stop && format[i + 1] == '%') {
                ++i;
            }
        }
        if (n == conversions.size()) {
            break;
        }
        const Conversion& c = conversions[n];
        // The checked conversion alone, rebuilt with a length fixed by the value's own type.
        std::string spec(format.substr(c.begin, c.end - c.begin));
        // Drops the translator's own 'l's so that the length added for numbers below is the only
        // one: "%-3ld" becomes "%-3d" and then "%-3lld".
        while (spec.size() > 2 && spec[spec.size() - 2] == 'l') {
            spec.erase(spec.size() - 2, 1);
        }
        if (c.isText) {
            const std::string& text = args[n].text;
            // The first call only measures, since a text can have any length; the second writes,
            // with one byte more for the terminator.
            const int len = std::snprintf(nullptr, 0, spec.c_str(), text.c_str());
            if (len > 0) {
                std::string rendered(static_cast<std::size_t>(len), '\0');
                std::snprintf(rendered.data(), rendered.size() + 1, spec.c_str(), text.c_str());
                out += rendered;
            }
        } else {
            char piece[64];
            spec.insert(spec.size() - 1, "ll");
            std::snprintf(piece, sizeof piece, spec.c_str(), args[n].number);
            out += piece;
        }
        // The next literal stretch starts right behind this conversion.
        at = c.end;
    }
    return out;
}
