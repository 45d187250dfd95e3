// Checks generated level content as the game will meet it: decodes every picture pair (the
// packaged JPEG files, the pack pictures after unmasking) and holds it against its difference
// record and the generator's facts (FairnessAudit), checks the record lists, the structure and entry
// counts of every pack and the version file, and sums up the fairness figures per chapter band.
#pragma once

#include "tools/levelcheck/FairnessAudit.h"

#include <string>
#include <utility>
#include <vector>

struct CheckOptions {
    std::string packageDir;
    /** The server tree; empty: levels from 100 on, race packs and the version file are not checked. */
    std::string serverDir;
    /** The generator's level facts; empty: beside the package folder (LevelFacts::besidePackage). */
    std::string factsPath;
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
    /** The fairness figures of the last run. */
    const FairnessAudit& audit() const { return m_audit; }

private:
    CheckOptions m_options;
    int m_pairs = 0;
    FairnessAudit m_audit;
};
