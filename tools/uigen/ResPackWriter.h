// The resource pack: RES_DATA (the packed files back to back) and RES_INFO (Base64 of an XML
// property list mapping each packed name to "offset+length" inside RES_DATA).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ResPackWriter final {
public:
    /** Adds one file under the name the game asks for; order is kept. */
    void add(const std::string& name, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> data() const { return m_data; }
    /** The index text (Base64, standard alphabet, with padding, no line breaks). */
    std::string info() const;
    std::size_t fileCount() const { return m_entries.size(); }

    static std::string base64(const std::string& bytes);

private:
    struct Entry {
        std::string name;
        std::size_t offset;
        std::size_t length;
    };
    std::vector<Entry> m_entries;
    std::vector<std::uint8_t> m_data;
};
