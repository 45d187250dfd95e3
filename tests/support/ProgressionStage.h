// A headless stage for the result screen and its dialogs: software renderer, the game's generated
// package (pictures, fonts, texts through its resource pack), a fresh settings store and writable
// folder, and the game state as start-up leaves it on a first run.
#pragma once

#include "support/PackageStage.h"

#include <string>

class ResultScene;

class ProgressionStage : public kt::PackageStage {
public:
    /** `visible`: the window's size in design points. */
    explicit ProgressionStage(const ke::Size& visible = ke::Size(800, 480));
    ~ProgressionStage();

    const std::string& writableDir() const { return m_writable; }

    /** Runs a result scene of that outcome and lets it enter the stage; returns its layer. */
    ResultScene* showResult(bool isWin, int chapter, int position, int value, bool toolUsed);

    /** Writes `count` small files into the folder "tmpDir/<folder>" of the writable folder. */
    void makePackFolder(const std::string& folder, int count) const;

    /** Writes a mission table of its own and has the game read it instead of the package's. */
    void useMissionTable(const std::string& missionNums, const std::vector<std::pair<int, std::string>>& records);

private:
    std::string m_writable;
};
