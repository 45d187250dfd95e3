// XML property-list writing: a small hand-made writer because the escaping must be exact.
#include "engine/io/PlistWriter.h"

#include <cstdio>

namespace ke {

namespace {

// Turns a value tree, or a flat map of strings, into the text of an XML property list. toXml puts
// the header before and the closing tag after what writeValue produces by recursing through the
// containers, while writeXml builds the flat case directly in the caller's buffer. Both pass keys
// and strings through appendEscaped, which looks up each byte in a table built at compile time.
constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                "<plist version=\"1.0\">\n";

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth), '\t'); }

// Each call writes its own leading tabs and its final newline, so callers add neither around an
// element. The recursion goes as deep as the value is nested.
void writeValue(std::string& out, const PlistValue& value, int depth)
{
    indent(out, depth);
    switch (value.getType()) {
    case PlistValue::Type::Null: out += "<string></string>\n"; break;
    case PlistValue::Type::Bool: out += value.asBool() ? "<true/>\n" : "<false/>\n"; break;
    case PlistValue::Type::Integer:
        out += "<integer>";
        out += std::to_string(value.asInt64());
        out += "</integer>\n";
        break;
    case PlistValue::Type::Real:
        out += "<real>";
        // asString gives the shortest digits that read back as the same double, and number text
        // has no character that needs escaping.
        out += value.asString();
        out += "</real>\n";
        break;
    case PlistValue::Type::String:
        out += "<string>";
        PlistWriter::appendEscaped(out, value.asString());
        out += "</string>\n";
        break;
    case PlistValue::Type::Array:
        if (value.asArray().empty()) {
            out += "<array/>\n";
            break;
        }
        out += "<array>\n";
        for (const PlistValue& element : value.asArray()) {
            writeValue(out, element, depth + 1);
        }
        indent(out, depth);
        out += "</array>\n";
        break;
    case PlistValue::Type::Dictionary:
        if (value.asDictionary().empty()) {
            out += "<dict/>\n";
            break;
        }
        out += "<dict>\n";
        for (const auto& [key, element] : value.asDictionary()) {
            indent(out, depth + 1);
            out += "<key>";
            PlistWriter::appendEscaped(out, key);
            out += "</key>\n";
            writeValue(out, element, depth + 1);
        }
        indent(out, depth);
        out += "</dict>\n";
        break;
    }
}

} // namespace

namespace {

// Bytes that cannot stand as they are in the file's text.
struct EscapeTable {
    bool escape[256] = {};
    constexpr EscapeTable()
    {
        for (int c = 0; c < 0x20; ++c) {
            // Carriage return stays marked along with the other control bytes. Bytes from 0x80 up
            // are not marked, so UTF-8 sequences pass through untouched.
            escape[c] = c != '\t' && c != '\n';
        }
        escape[0x7f] = true;
        escape[static_cast<unsigned char>('&')] = true;
        escape[static_cast<unsigned char>('<')] = true;
        escape[static_cast<unsigned char>('>')] = true;
    }
};
constexpr EscapeTable kEscape;

} // namespace

void PlistWriter::appendEscaped(std::string& out, std::string_view text)
{
    // Runs of plain bytes are copied whole; most texts have no byte to escape at all.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!kEscape.escape[c]) {
            continue;
        }
        // Flushes the plain run before the special byte. For "a<b" this copies "a" at i = 1, moves
        // start to 2 and adds "&lt;"; the append after the loop brings the "b".
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A raw CR would come back as LF (XML line-end normalisation).
        case '\r': out += "&#13;"; break;
        default: {
            // The longest reference made here is "&#127;", six characters and the terminator,
            // which fits.
            char ref[8];
            std::snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(c));
            out += ref;
        }
        }
    }
    out.append(text.data() + start, text.size() - start);
}

std::string PlistWriter::escapeText(const std::string& text)
{
    std::string out;
    // Only a lower bound: each escaped byte grows, and the string then reallocates as needed.
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

std::string PlistWriter::toXml(const PlistValue& root)
{
    std::string out = kHeader;
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

std::string PlistWriter::toXml(const std::map<std::string, std::string>& strings)
{
    std::string out;
    writeXml(strings, out);
    return out;
}

void PlistWriter::writeXml(const std::map<std::string, std::string>& strings, std::string& out)
{
    out.clear();
    out += kHeader;
    // Matches the short form writeValue uses for an empty dictionary. The two layouts must change
    // together, or the same settings would give different files.
    if (strings.empty()) {
        out += "<dict/>\n</plist>\n";
        return;
    }
    out += "<dict>\n";
    for (const auto& [key, value] : strings) {
        out += "\t<key>";
        appendEscaped(out, key);
        out += "</key>\n\t<string>";
        appendEscaped(out, value);
        out += "</string>\n";
    }
    out += "</dict>\n</plist>\n";
}

} // namespace ke
