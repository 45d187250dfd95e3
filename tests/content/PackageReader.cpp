// Reads files of the generated application package the way the game finds them: from the resource
// pack (RES_INFO / RES_DATA) first, then as loose files; and parses the property lists among them.
#include "PackageReader.h"

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
// Opens the file at its end, so that the position gives the size and the buffer is allocated once.
// An empty file gives an empty vector; only a file that cannot be opened or read in full gives
// nullopt.
std::optional<std::vector<std::uint8_t>> readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read sets the fail bit, so a partly read file is never returned as if it were
    // complete.
    if (!in) return std::nullopt;
    return bytes;
}

// Converts an XML element and, by recursion, all values below it. Numbers keep their text form,
// and an element of unknown name becomes a node of type None.
PlistNode convert(const pugi::xml_node& node) {
    PlistNode out;
    const std::string name = node.name();
    if (name == "dict") {
        out.type = PlistNode::Type::Dict;
        for (pugi::xml_node k = node.child("key"); k; k = k.next_sibling("key")) {
            // Keys and values are siblings in a property list, so the value is the node after its
            // key. pugixml by default drops comments and blank text, so these do not get in
            // between. A key with nothing after it is left out, and a repeated key keeps its last
            // value.
            pugi::xml_node v = k.next_sibling();
            if (v) out.dict[k.text().get()] = convert(v);
        }
    } else if (name == "array") {
        out.type = PlistNode::Type::Array;
        for (pugi::xml_node v = node.first_child(); v; v = v.next_sibling()) out.array.push_back(convert(v));
    } else if (name == "string") {
        out.type = PlistNode::Type::String;
        out.text = node.text().get();
    } else if (name == "integer") {
        out.type = PlistNode::Type::Integer;
        out.text = node.text().get();
    } else if (name == "real") {
        out.type = PlistNode::Type::Real;
        out.text = node.text().get();
    } else if (name == "true") {
        out.type = PlistNode::Type::True;
    } else if (name == "false") {
        out.type = PlistNode::Type::False;
    }
    return out;
}
} // namespace

// Decodes RES_INFO from Base64 to a property list to the index, then loads RES_DATA. Each step
// that fails leaves its reason in m_indexError and returns, and m_indexLoaded becomes true only at
// the very end. Entries indexed before a failure stay in m_index, so callers must look at
// indexLoaded() first.
PackageReader::PackageReader(std::string packageDir)
    : m_dir(std::move(packageDir)) {
    const auto info = readWhole(std::filesystem::path(m_dir) / "RES_INFO");
    if (!info) {
        m_indexError = "no RES_INFO in " + m_dir;
        return;
    }
    const auto decoded = base64Decode(std::string(info->begin(), info->end()));
    if (!decoded) {
        m_indexError = "RES_INFO is not Base64";
        return;
    }
    const auto root = parsePlist(std::vector<std::uint8_t>(decoded->begin(), decoded->end()));
    if (!root || root->type != PlistNode::Type::Dict) {
        m_indexError = "RES_INFO does not hold a property-list dictionary";
        return;
    }
    for (const auto& [name, value] : root->dict) {
        const auto plus = value.text.find('+');
        if (value.type != PlistNode::Type::String || plus == std::string::npos) {
            m_indexError = "bad index entry for " + name;
            return;
        }
        // An entry has the form offset+length: "12+34" stands for 34 bytes from position 12 of
        // RES_DATA.
        m_index[name] = {std::stoull(value.text.substr(0, plus)), std::stoull(value.text.substr(plus + 1))};
    }
    const auto data = readWhole(std::filesystem::path(m_dir) / "RES_DATA");
    if (!data) {
        m_indexError = "no RES_DATA in " + m_dir;
        return;
    }
    m_data = *data;
    m_indexLoaded = true;
}

// The overload with an error code reports failures as false instead of throwing.
bool PackageReader::looseFile(const std::string& name) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(m_dir) / name, ec);
}

std::optional<std::vector<std::uint8_t>> PackageReader::read(const std::string& name) const {
    const auto it = m_index.find(name);
    if (it != m_index.end()) {
        const auto [offset, length] = it->second;
        // Comparing the length with what is left after the offset avoids a sum that could wrap
        // around. With 5 bytes of data, 3+2 passes and 3+3 fails. A bad range gives nullopt and
        // does not fall back to a loose file of the same name.
        if (offset > m_data.size() || length > m_data.size() - offset) return std::nullopt;
        return std::vector<std::uint8_t>(m_data.begin() + static_cast<long>(offset),
                                         m_data.begin() + static_cast<long>(offset + length));
    }
    return readWhole(std::filesystem::path(m_dir) / name);
}

std::optional<PlistNode> PackageReader::plist(const std::string& name) const {
    const auto bytes = read(name);
    if (!bytes) return std::nullopt;
    return parsePlist(*bytes);
}

std::optional<PlistNode> PackageReader::parsePlist(const std::vector<std::uint8_t>& bytes) {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) return std::nullopt;
    // pugixml returns a null node when asked for a child of a null node, so a document without a
    // plist element ends at the check below.
    pugi::xml_node root = doc.child("plist").first_child();
    if (!root) return std::nullopt;
    return convert(root);
}

// Collects 6 bits per character and emits a byte whenever 8 are ready. For "Zg==", 25 and 32 give
// 1632; shifted right by 4 that is 102, the letter f, and the 4 bits left over are dropped.
std::optional<std::string> PackageReader::base64Decode(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        // Padding and line breaks carry no bits and are skipped wherever they stand; any other
        // character outside the alphabet makes the whole decode fail.
        if (c == '=' || c == '\n' || c == '\r') continue;
        const int v = value(c);
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Older bits stay in the buffer above the current byte, so the mask is needed to cut
            // them off.
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}
