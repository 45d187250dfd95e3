// XML property-list writing: a small hand-made writer because the escaping must be exact.
#include "engine/io/PlistWriter.h"

#include <cstdio>

namespace ke {

namespace {

constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                "<plist version=\"1.0\">\n";

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth), '\t'); }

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
        out += value.asString();
        out += "</real>\n";
        break;
    case PlistValue::Type::String:
        out += "<string>";
        out += PlistWriter::escapeText(value.asString());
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
            out += PlistWriter::escapeText(key);
            out += "</key>\n";
            writeValue(out, element, depth + 1);
        }
        indent(out, depth);
        out += "</dict>\n";
        break;
    }
}

} // namespace

std::string PlistWriter::escapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A raw CR would come back as LF (XML line-end normalisation).
        case '\r': out += "&#13;"; break;
        case '\t':
        case '\n': out += ch; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(c));
                out += ref;
            } else {
                out += ch;
            }
        }
    }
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
    if (strings.empty()) {
        return std::string(kHeader) + "<dict/>\n</plist>\n";
    }
    std::string out = kHeader;
    out += "<dict>\n";
    for (const auto& [key, value] : strings) {
        out += "\t<key>";
        out += escapeText(key);
        out += "</key>\n\t<string>";
        out += escapeText(value);
        out += "</string>\n";
    }
    out += "</dict>\n</plist>\n";
    return out;
}

} // namespace ke
