// Reads files of the generated application package the way the game finds them: from the resource
// pack (RES_INFO / RES_DATA) first, then as loose files; and parses the property lists among them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** One value of an XML property list. */
struct PlistNode {
    enum class Type { None, Dict, Array, String, Integer, Real, True, False } type = Type::None;
    std::string text;
    std::map<std::string, PlistNode> dict;
    std::vector<PlistNode> array;

    const PlistNode* get(const std::string& key) const {
        const auto it = dict.find(key);
        return it == dict.end() ? nullptr : &it->second;
    }
};

class PackageReader final {
public:
    explicit PackageReader(std::string packageDir);

    /** Whether RES_INFO decoded into an index; `error` says why not. */
    bool indexLoaded() const { return m_indexLoaded; }
    const std::string& indexError() const { return m_indexError; }
    const std::map<std::string, std::pair<std::size_t, std::size_t>>& index() const { return m_index; }
    std::size_t dataSize() const { return m_data.size(); }

    bool inPack(const std::string& name) const { return m_index.count(name) != 0; }
    bool looseFile(const std::string& name) const;
    /** The file's bytes: from the pack when indexed, else from the package folder. */
    std::optional<std::vector<std::uint8_t>> read(const std::string& name) const;
    /** Parses a property list found by read(). */
    std::optional<PlistNode> plist(const std::string& name) const;

    static std::optional<PlistNode> parsePlist(const std::vector<std::uint8_t>& bytes);
    static std::optional<std::string> base64Decode(const std::string& text);

private:
    std::string m_dir;
    bool m_indexLoaded = false;
    std::string m_indexError;
    std::map<std::string, std::pair<std::size_t, std::size_t>> m_index;
    std::vector<std::uint8_t> m_data;
};
