// What the generator knows about every difference and a picture pair cannot show: which change it
// is and the footprint of the changed object (all the pixels the change touches when nothing covers
// it). The validator holds the footprint against the pictures to prove how much of the change a
// player can see. The facts file lies beside the package and the server tree, in neither.
#pragma once

#include "tools/levelkit/ChangeMask.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace levelkit {

struct DifferenceFacts {
    /** The change, words joined by '-' ("recolour-tulip"). */
    std::string change;
    ChangeMask footprint;
};

class LevelFacts final {
public:
    static constexpr const char* kHeader = "kelvane-level-facts 1";
    /** File name inside the content folder (the parent of the package and server folders). */
    static constexpr const char* kFileName = "level-facts.txt";
    /** Where the facts of a content folder lie when no path is given: beside its package folder. */
    static std::string besidePackage(const std::string& packageDir);

    /** Facts of the differences of one record (list: the record list's name, key: the record key). */
    void add(const std::string& list, const std::string& key, std::vector<DifferenceFacts> facts);
    const std::vector<DifferenceFacts>* find(const std::string& list, const std::string& key) const;
    std::size_t size() const { return m_records.size(); }

    /** One line per difference: list, key, index, change, footprint. */
    std::string text() const;
    bool parse(const std::string& text, std::string* error = nullptr);
    bool load(const std::string& path, std::string* error = nullptr);

private:
    std::map<std::pair<std::string, std::string>, std::vector<DifferenceFacts>> m_records;
};

} // namespace levelkit
