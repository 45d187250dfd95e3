// Query parameter checks. Names and values are decoded (%XX and '+'); what cannot be decoded stays
// as it came and fails the form checks.
#include "server/RequestParams.h"

namespace kserver {

namespace {

// Splits and decodes the query once, at construction, and answers every read from that list of
// pairs. The text, choice and integer reads all go through `single`, which settles presence,
// repetition and length before the reader checks the form. They work on a local value, so a failed
// read sets the reason and leaves the caller's `*out` alone. A later success does not clear the
// reason, so it is meaningful only right after a read returned false.
bool validUtf8Printable(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) {
                return false;
            }
            ++i;
            continue;
        }
        // The lead byte gives the number of bytes that follow and the top bits of the code point:
        // 0xE2 means two more bytes and starts `cp` at 2.
        int extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // `i + extra` is the index of the sequence's last byte, so a string cut off in the middle
        // of a character is refused before the loop reads past its end.
        if (i + static_cast<size_t>(extra) >= s.size()) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates, values past U+10FFFF and the C1 controls are refused.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF || (cp >= 0x80 && cp < 0xA0)) {
            return false;
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

} // namespace

RequestParams::RequestParams(const httplib::Request& req) : m_params(parseQuery(req.target)) {}

std::vector<std::pair<std::string, std::string>> RequestParams::parseQuery(const std::string& target)
{
    std::vector<std::pair<std::string, std::string>> out;
    const size_t question = target.find('?');
    if (question == std::string::npos) {
        return out;
    }
    const std::string query = target.substr(question + 1);
    size_t at = 0;
    // The last part sets `at` to size + 1, which ends the loop. `at` equal to the size is still a
    // valid start for substr and gives an empty part, which is skipped.
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string part = query.substr(at, end - at);
        at = end + 1;
        if (part.empty()) {
            continue;
        }
        const size_t equals = part.find('=');
        // Without an `=`, substr(0, npos) takes the whole part, so `flag` becomes the name "flag"
        // with an empty value.
        const std::string name = part.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : part.substr(equals + 1);
        // Decoding comes after the split, so an encoded separator stays inside its value:
        // `a=b%26c` is one parameter with the value `b&c`.
        out.emplace_back(httplib::detail::decode_url(name, true), httplib::detail::decode_url(value, true));
    }
    return out;
}

bool RequestParams::has(const char* name) const
{
    for (const auto& [key, value] : m_params) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

bool RequestParams::valid(const std::string& text, Form form)
{
    if (text.empty() || text.size() > kMaxLength) {
        return false;
    }
    if (form == Form::Name) {
        return validUtf8Printable(text);
    }
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-' || (form == Form::Id && c == ':');
        if (!ok) {
            return false;
        }
    }
    return true;
}

// `*out` is written even when the read is then refused, and holds the last of repeated values.
// Callers therefore pass a local and copy it only after success.
bool RequestParams::single(const char* name, bool required, std::string* out, bool* present)
{
    size_t count = 0;
    for (const auto& [key, value] : m_params) {
        if (key == name) {
            ++count;
            *out = value;
        }
    }
    *present = count > 0;
    if (count == 0) {
        if (required) {
            m_reason = std::string("missing parameter \"") + name + "\"";
            return false;
        }
        return true;
    }
    if (count > 1) {
        m_reason = std::string("parameter \"") + name + "\" given more than once";
        return false;
    }
    // The length is counted in decoded bytes, so `%41` counts as one and a multi-byte character as
    // several.
    if (out->size() > kMaxLength) {
        m_reason = std::string("parameter \"") + name + "\" longer than " + std::to_string(kMaxLength) + " bytes";
        return false;
    }
    // `name=` counts as given, so an optional parameter with an empty value is refused rather than
    // treated as absent.
    if (out->empty()) {
        m_reason = std::string("parameter \"") + name + "\" is empty";
        return false;
    }
    return true;
}

bool RequestParams::text(const char* name, Form form, std::string* out)
{
    bool present = false;
    std::string value;
    if (!single(name, true, &value, &present)) {
        return false;
    }
    if (!valid(value, form)) {
        m_reason = std::string("parameter \"") + name + "\" is malformed";
        return false;
    }
    *out = value;
    return true;
}

bool RequestParams::choice(const char* name, const char* allowed, std::string* out)
{
    bool present = false;
    std::string value;
    if (!single(name, false, &value, &present)) {
        return false;
    }
    if (!present) {
        return true;
    }
    // The added commas make the search match whole words: with "day,week" allowed, ",wee," is not
    // found in ",day,week,". A value with a comma of its own is refused first, since "day,week"
    // would otherwise match as a run.
    const std::string list = std::string(",") + allowed + ",";
    if (value.find(',') != std::string::npos || list.find("," + value + ",") == std::string::npos) {
        m_reason = std::string("parameter \"") + name + "\" must be one of " + allowed;
        return false;
    }
    *out = value;
    return true;
}

bool RequestParams::integer(const char* name, int64_t min, int64_t max, int64_t* out)
{
    bool present = false;
    std::string value;
    if (!single(name, true, &value, &present)) {
        return false;
    }
    // Eighteen digits always fit in int64_t, so stoll below cannot overflow and throw. An empty
    // value was already refused by `single`.
    bool digits = value.size() <= 18;
    for (char c : value) {
        digits = digits && c >= '0' && c <= '9';
    }
    // "0" passes and "007" does not, so each number has one accepted spelling.
    if (!digits || (value.size() > 1 && value[0] == '0')) {
        m_reason = std::string("parameter \"") + name + "\" is not a non-negative integer";
        return false;
    }
    const int64_t v = std::stoll(value);
    if (v < min || v > max) {
        m_reason = std::string("parameter \"") + name + "\" is outside " + std::to_string(min) + ".." +
                   std::to_string(max);
        return false;
    }
    *out = v;
    return true;
}

} // namespace kserver
