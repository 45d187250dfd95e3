// The generator's facts about every difference (see LevelFacts.h).
#include "tools/levelkit/LevelFacts.h"

#include "tools/levelkit/FileBytes.h"

#include <filesystem>
#include <sstream>

namespace levelkit {

// Keeps the facts of each record in a sorted map and moves them to and from a line-based text
// file. text writes a header and then one line per difference; load reads the file's bytes and
// hands them to parse, which rebuilds the map and checks the order of differences as it goes. A
// parse that fails leaves the map empty, so half a file is never kept.
std::string LevelFacts::besidePackage(const std::string& packageDir) {
    std::filesystem::path p = std::filesystem::path(packageDir).lexically_normal();
    // A trailing slash leaves an empty file name: "content/package/" is first cut to
    // "content/package", so that the next parent_path gives "content" and not the package folder
    // itself.
    if (!p.has_filename())
        p = p.parent_path();
    return (p.parent_path() / kFileName).string();
}

// Replaces the facts already held under the same list and key.
void LevelFacts::add(const std::string& list, const std::string& key, std::vector<DifferenceFacts> facts) {
    m_records[{list, key}] = std::move(facts);
}

const std::vector<DifferenceFacts>* LevelFacts::find(const std::string& list, const std::string& key) const {
    auto it = m_records.find({list, key});
    return it == m_records.end() ? nullptr : &it->second;
}

// Map order makes the text independent of the order of add calls. List, key and change must
// contain no whitespace, since parse splits on it, and a record without differences writes no
// line.
std::string LevelFacts::text() const {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [where, facts] : m_records)
        for (std::size_t i = 0; i < facts.size(); ++i)
            out += where.first + " " + where.second + " " + std::to_string(i) + " " + facts[i].change + " " +
                   facts[i].footprint.text() + "\n";
    return out;
}

bool LevelFacts::parse(const std::string& text, std::string* error) {
    m_records.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures number by reference, so a message names the line being read at the time of failure.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        m_records.clear();
        return false;
    };
    if (!std::getline(in, line) || line != kHeader) {
        number = 1;
        return fail(std::string("the file does not start with \"") + kHeader + "\"");
    }
    number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty())
            continue;
        std::istringstream fields(line);
        std::string list, key, change;
        std::size_t index = 0;
        if (!(fields >> list >> key >> index >> change))
            return fail("expected \"list key index change footprint\"");
        std::string rest;
        std::getline(fields, rest);
        DifferenceFacts f;
        f.change = change;
        std::string why;
        if (!ChangeMask::parse(rest, f.footprint, &why))
            return fail(key + ": " + why);
        auto& facts = m_records[{list, key}];
        // Indices of a record must run 0, 1, 2 and so on, so this catches gaps and repeated lines
        // as well as a wrong order.
        if (index != facts.size())
            return fail(key + ": difference " + std::to_string(index) + " out of order");
        facts.push_back(std::move(f));
    }
    return true;
}

bool LevelFacts::load(const std::string& path, std::string* error) {
    Bytes bytes;
    // A file that cannot be read leaves the earlier facts in place; one that cannot be parsed
    // clears them.
    if (!FileBytes::read(path, bytes)) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    std::string why;
    if (!parse(std::string(bytes.begin(), bytes.end()), &why)) {
        if (error)
            *error = path + ": " + why;
        return false;
    }
    return true;
}

} // namespace levelkit
