// A headless stage for the play scene: software renderer of a chosen size, fresh settings and
// writable folder, and a small package with level pictures and difference records of our own.
#pragma once

#include "support/RenderHarness.h"
#include "support/ScopedTempDir.h"

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <map>
#include <string>
#include <vector>

class GameScene;

namespace ke {
class Node;
}

class GameStage {
public:
    /** Every difference of the fixture levels: five rectangles, the same for each variant. */
    static const char* const kRecord;

    explicit GameStage(const ke::Size& visible = ke::Size(800, 480));
    ~GameStage();

    ke::HeadlessDriver& driver() { return m_harness.driver(); }
    kt::RenderHarness& harness() { return m_harness; }
    const std::string& packageDir() const { return m_packageDir; }
    const std::string& writableDir() const { return m_writableDir; }

    /** Writes "data/game.plist" with these records (key -> text). */
    void writeRecords(const std::map<std::string, std::string>& records);
    /** Writes the four pictures of normal level L into the package's "zhaocha" folder. */
    void writeLevelPictures(int level);
    /** The four pictures of `count` normal levels from `first` (copies of one picture). */
    void writeLevelPictures(int first, int count);
    /** A 360 x 340 picture at a path under the package (PNG bytes whatever the name). */
    void writePicture(const std::string& packageName);
    /** A masked picture ("kpz" as downloaded) at a path under the writable folder. */
    void writeMaskedPicture(const std::string& writableName);

    /** Makes normal level L (0-based) the slot's current level. */
    void setCurrentLevel(int chapter, int position);
    /** Runs a new play scene; returns its layer (nullptr when it was not built). */
    GameScene* openRound();
    /** Runs the count-in to its end: the round is in play afterwards. */
    void runCountIn();
    /** Replaces the running round by an empty scene and forgets what it saved. */
    void leaveRound();
    /** openRound + runCountIn. */
    GameScene* startRound();
    /** The play layer of the running scene, or nullptr. */
    static GameScene* round();

    /** Taps at a design point. */
    void tap(float x, float y) { driver().tap(ke::Vec2(x, y)); }

    /** Effects played since the last clearSounds (files without "raw/"). */
    std::vector<std::string> effects() const;
    void clearSounds();

private:
    kt::RenderHarness m_harness;
    ScopedTempDir m_temp{"gameplay-stage"};
    std::string m_packageDir;
    std::string m_writableDir;
};
