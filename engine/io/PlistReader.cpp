// XML property-list reading over pugixml: every element is checked, nothing is assumed.
#include "engine/io/PlistReader.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ke {

namespace {

// Collected text of an element (PCDATA and CDATA children), as written.
std::string elementText(const pugi::xml_node& node)
{
    // Only direct children count, so text inside nested elements is left out. Pieces are joined in
    // order: "a", a CDATA section "b" and "c" give "abc".
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

std::string trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return "";
    }
    size_t e = s.find_last_not_of(" \t\r\n");
    // For "  12\n" b is 2 and e is 3, so two characters from position 2 are kept.
    return s.substr(b, e - b + 1);
}

// Turns one XML element into a PlistValue, calling itself for the contents of arrays and
// dictionaries with depth raised by one. A null result means "no value here": the containers leave
// it out, and fromBuffer rejects the document when the root value itself is null. The bool result
// is separate and stops the whole conversion.
class Converter {
public:
    // False when the document must be rejected as a whole (nothing does so today).
    bool convert(const pugi::xml_node& node, int depth, PlistValue& out)
    {
        // A value this deep is cut off (it reads as absent); the rest of the document is kept.
        if (depth > PlistReader::kMaxDepth) {
            Log::warning("plist: <%s> nested deeper than %d levels, skipped", node.name(), PlistReader::kMaxDepth);
            out = PlistValue();
            return true;
        }
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) {
            return convertDictionary(node, depth, out);
        }
        if (std::strcmp(name, "array") == 0) {
            ValueVector& array = out.asArray();
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                // White space used for indentation and other non-element nodes may stand between
                // the values.
                if (child.type() != pugi::node_element) {
                    continue;
                }
                PlistValue element;
                if (!convert(child, depth + 1, element)) {
                    return false;
                }
                // Dropped elements leave no gap, so later ones move up. An array of 1, an
                // unsupported element and 2 becomes {1, 2}, with 2 at index 1.
                if (!element.isNull()) {
                    array.push_back(std::move(element));
                }
            }
            return true;
        }
        if (std::strcmp(name, "string") == 0) {
            // The text is not trimmed, unlike that of numbers, because blanks in a string are
            // content.
            out = PlistValue(elementText(node));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            std::string text = trimmed(elementText(node));
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would otherwise raise a false warning.
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(text.c_str(), &end, 10);
            // Bad text is reported but still gives a value: "12abc" reads as 12, "abc" and empty
            // text as 0, and a number out of range as the nearest long long limit. Base 10 means
            // "010" is ten.
            if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE) {
                Log::warning("plist: <integer> with text \"%s\" read as %lld", text.c_str(), v);
            }
            out = PlistValue(static_cast<int64_t>(v));
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            std::string text = trimmed(elementText(node));
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            if (text.empty() || end == text.c_str() || *end != '\0') {
                Log::warning("plist: <real> with text \"%s\" read as %g", text.c_str(), v);
            }
            out = PlistValue(v);
            return true;
        }
        if (std::strcmp(name, "true") == 0) {
            out = PlistValue(true);
            return true;
        }
        if (std::strcmp(name, "false") == 0) {
            out = PlistValue(false);
            return true;
        }
        Log::warning("plist: element <%s> is not supported, skipped", name);
        // The null value makes the enclosing container skip this element while its siblings are
        // still read.
        out = PlistValue();
        return true;
    }

private:
    bool convertDictionary(const pugi::xml_node& node, int depth, PlistValue& out)
    {
        // Entries are written straight into out through this reference, so nothing has to be
        // assigned at the end.
        ValueMap& dictionary = out.asDictionary();
        std::string key;
        bool haveKey = false;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            if (std::strcmp(child.name(), "key") == 0) {
                // Keys and values are siblings that must alternate. When two keys follow each
                // other, the first is given up and the second waits for the next value.
                if (haveKey) {
                    Log::warning("plist: key \"%s\" has no value, skipped", key.c_str());
                }
                key = elementText(child);
                haveKey = true;
                continue;
            }
            if (!haveKey) {
                Log::warning("plist: <%s> in a dict without a key, skipped", child.name());
                continue;
            }
            PlistValue value;
            if (!convert(child, depth + 1, value)) {
                return false;
            }
            if (!value.isNull()) {
                // A repeated key overwrites the earlier entry, so the last usable value wins.
                dictionary[key] = std::move(value);
            }
            // The key is used up even when its value was dropped. Otherwise, in a dict with key
            // "a", an unsupported element and then a stray integer, the integer would be stored
            // under "a".
            haveKey = false;
        }
        if (haveKey) {
            Log::warning("plist: key \"%s\" has no value, skipped", key.c_str());
        }
        return true;
    }
};

// The text between an element's tags as written: references decoded, line ends as an XML reader
// gives them; nullopt when it holds markup or a reference that does not decode.
std::optional<std::string> decodedText(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '<') {
            return std::nullopt;
        }
        if (c == '\r') {
            out.push_back('\n');
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (c != '&') {
            out.push_back(c);
            ++i;
            continue;
        }
        const size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos || semi - i > 10) {
            return std::nullopt;
        }
        const std::string_view name = raw.substr(i + 1, semi - i - 1);
        i = semi + 1;
        if (name == "amp") {
            out.push_back('&');
        } else if (name == "lt") {
            out.push_back('<');
        } else if (name == "gt") {
            out.push_back('>');
        } else if (name == "quot") {
            out.push_back('"');
        } else if (name == "apos") {
            out.push_back('\'');
        } else if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (digits.empty() || *end != '\0' || cp == 0 || cp > 0x10FFFF ||
                (cp >= 0xD800 && cp <= 0xDFFF)) {
                return std::nullopt;
            }
            appendUtf8(out, static_cast<char32_t>(cp));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

bool startsWith(std::string_view text, size_t at, std::string_view prefix)
{
    return text.size() - std::min(at, text.size()) >= prefix.size() &&
           text.compare(at, prefix.size(), prefix) == 0;
}

// The text of the value element at `at` (the one after a key), or nullopt when there is none that reads.
std::optional<std::string> valueTextAt(std::string_view text, size_t at)
{
    if (startsWith(text, at, "<string/>")) {
        return std::string();
    }
    if (startsWith(text, at, "<true/>")) {
        return std::string("true");
    }
    if (startsWith(text, at, "<false/>")) {
        return std::string("false");
    }
    for (const char* name : {"string", "integer", "real"}) {
        const std::string open = std::string("<") + name + ">";
        if (!startsWith(text, at, open)) {
            continue;
        }
        const size_t begin = at + open.size();
        const size_t end = text.find(std::string("</") + name + ">", begin);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::optional<std::string> value = decodedText(text.substr(begin, end - begin));
        if (value && name[0] != 's') {
            // A number is only what it was when all of it still reads as one.
            const std::string number = trimmed(*value);
            char* stop = nullptr;
            if (number.empty() || (std::strtod(number.c_str(), &stop), *stop != '\0')) {
                return std::nullopt;
            }
            return number;
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

ValueMap PlistReader::recoverDictionary(const void* data, size_t size, size_t& unreadable)
{
    ValueMap out;
    unreadable = 0;
    if (data == nullptr) {
        return out;
    }
    const std::string_view text(static_cast<const char*>(data), size);
    constexpr std::string_view kOpen = "<key>";
    constexpr std::string_view kClose = "</key>";
    for (size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at)) {
        // Whatever this entry holds, the next one is looked for right after its <key>.
        at += kOpen.size();
        const size_t keyEnd = text.find(kClose, at);
        std::optional<std::string> key;
        if (keyEnd != std::string_view::npos) {
            key = decodedText(text.substr(at, keyEnd - at));
        }
        if (!key) {
            ++unreadable;
            continue;
        }
        size_t valueAt = keyEnd + kClose.size();
        while (valueAt < text.size() && (text[valueAt] == ' ' || text[valueAt] == '\t' ||
                                         text[valueAt] == '\r' || text[valueAt] == '\n')) {
            ++valueAt;
        }
        std::optional<std::string> value = valueTextAt(text, valueAt);
        if (!value) {
            ++unreadable;
            continue;
        }
        out[*key] = PlistValue(std::move(*value));
    }
    return out;
}

// Structural faults, such as malformed XML or a missing root, reject the whole document, while an
// unsupported element inside a container costs only itself. Each std::nullopt follows a log line
// giving the reason.
std::optional<PlistValue> PlistReader::fromBuffer(const void* data, size_t size)
{
    if (data == nullptr || size == 0) {
        Log::warning("plist: empty input");
        return std::nullopt;
    }
    pugi::xml_document doc;
    // Keep a string made only of white space, and nothing else that pugixml drops by default.
    pugi::xml_parse_result result =
        doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!result) {
        Log::warning("plist: not well-formed XML (%s at byte %lld)", result.description(),
                     static_cast<long long>(result.offset));
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        Log::warning("plist: no root element");
        return std::nullopt;
    }
    // pugixml is lenient about the document level; a property list has one root and no text.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        bool stray = (n.type() == pugi::node_element && n != root) || n.type() == pugi::node_pcdata ||
                     n.type() == pugi::node_cdata;
        if (stray) {
            Log::warning("plist: content outside the root element");
            return std::nullopt;
        }
    }
    // The usual form wraps the value in <plist>; a bare value at the root is read too.
    pugi::xml_node valueNode = root;
    if (std::strcmp(root.name(), "plist") == 0) {
        // Text or other nodes ahead of the value are stepped over, so the first child that is an
        // element is taken.
        valueNode = root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
        if (!valueNode) {
            Log::warning("plist: <plist> holds no value");
            return std::nullopt;
        }
    }
    PlistValue value;
    Converter converter;
    // The outermost value counts as level 1, whether or not it was wrapped in <plist>.
    if (!converter.convert(valueNode, 1, value)) {
        return std::nullopt;
    }
    // This happens when the root value is of an unsupported type, which the converter has already
    // logged.
    if (value.isNull()) {
        return std::nullopt;
    }
    return value;
}

std::optional<PlistValue> PlistReader::fromFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    // Going through readAll means that the file hook and the search paths apply to property lists
    // too. An empty file already fails here.
    if (!FileUtils::getInstance()->readAll(path, bytes)) {
        Log::warning("plist: cannot read \"%s\"", path.c_str());
        return std::nullopt;
    }
    std::optional<PlistValue> value = fromBuffer(bytes.data(), bytes.size());
    if (!value) {
        // fromBuffer logs what is wrong but does not know the file, so the path is added here.
        Log::warning("plist: \"%s\" is not a property list", path.c_str());
    }
    return value;
}

std::optional<ValueMap> PlistReader::dictionaryFromBuffer(const void* data, size_t size)
{
    std::optional<PlistValue> value = fromBuffer(data, size);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isDictionary()) {
        Log::warning("plist: root is a %s, not a dictionary", PlistValue::typeName(value->getType()));
        return std::nullopt;
    }
    // asDictionary returns a reference, so without std::move the whole map would be copied. The
    // value it is taken from is local and ends with this call.
    return std::move(value->asDictionary());
}

std::optional<ValueMap> PlistReader::dictionaryFromFile(const std::string& path)
{
    std::optional<PlistValue> value = fromFile(path);
    if (!value) {
        return std::nullopt;
    }
    // The check is repeated here rather than shared with dictionaryFromBuffer so that the log line
    // can name the file.
    if (!value->isDictionary()) {
        Log::warning("plist: root of \"%s\" is a %s, not a dictionary", path.c_str(),
                     PlistValue::typeName(value->getType()));
        return std::nullopt;
    }
    return std::move(value->asDictionary());
}

} // namespace ke
