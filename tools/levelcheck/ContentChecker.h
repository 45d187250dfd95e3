// Checks generated level content as the game will meet it: decodes every picture pair (the
// packaged JPEG files, the pack pictures after unmasking) and holds it against its difference
// record, checks the record lists, the structure and entry counts of every pack and the version file.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CheckOptions {
    std::string packageDir;
    /** The server tree; empty: levels from 100 on, race packs and the version file are not checked. */
    std::string serverDir;
    /** Normal levels to check (0-based, both ends included). */
    int firstLevel = 0;
    int lastLevel = 599;
    /** Race packs to check as (mode, package number); checkAllRaces checks all 36. */
    bool checkAllRaces = true;
    std::vector<std::pair<int, int>> races;
    int jobs = 1;
};

class ContentChecker final {
public:
    explicit ContentChecker(CheckOptions options);
    /** Runs every check; returns the problems, each one line naming its file or record. */
    std::vector<std::string> run();
    /** Picture pairs checked by the last run. */
    int pairsChecked() const { return m_pairs; }

private:
    CheckOptions m_options;
    int m_pairs = 0;
};
