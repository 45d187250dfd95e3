// The resource pack: RES_DATA (the packed files back to back) and RES_INFO (Base64 of an XML
// property list mapping each packed name to "offset+length" inside RES_DATA).
#include "ResPackWriter.h"

#include "PlistText.h"

// Collects files into one byte buffer and notes where each begins and how long it is; info() turns
// those notes into a Base64 property list. The offset is the buffer size taken before the bytes
// are appended, so the entry must be pushed first: a first file of 10 bytes gets 0+10, the next of
// 4 bytes 10+4.
void ResPackWriter::add(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    m_entries.push_back({name, m_data.size(), bytes.size()});
    m_data.insert(m_data.end(), bytes.begin(), bytes.end());
}

std::string ResPackWriter::base64(const std::string& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte gives two letters and two equals signs, two give three letters and one
    // sign, so the length stays a multiple of four.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string ResPackWriter::info() const {
    PlistText p;
    p.beginDict();
    for (const auto& e : m_entries) p.string(e.name, std::to_string(e.offset) + "+" + std::to_string(e.length));
    return base64(p.finish());
}
