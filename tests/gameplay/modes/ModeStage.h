// A headless stage for rounds of the special modes over the generated content: the application
// package (sheets, figures, fonts through its resource pack), a fresh settings store and writable
// folder, and the mode's race pack unpacked from the generated server tree into "tmpDir/" as the
// downloader would leave it.
#pragma once

#include "support/PackageStage.h"

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <string>
#include <vector>

class GameScene;
class ResultScene;

namespace ke {
class Node;
}

class ModeStage : public kt::PackageStage {
public:
    explicit ModeStage(const ke::Size& visible = ke::Size(800, 480));
    ~ModeStage();

    /** False (tests skip) when the build has no generated package or server tree. */
    static bool hasContent();

    const std::string& writableDir() const { return m_writable; }

    /**
     * Unpacks race pack `package` of `mode` (png_<code>_<a>_<b>.zip) and the mode's difference list
     * (game_<code>.plist) from the server tree into the writable folder's "tmpDir/"; false with a
     * test failure when they cannot be read.
     */
    bool unpack(int mode, int package);
    /** Replaces the unpacked difference list of `mode` with these records (key -> text). */
    void writeRecords(int mode, const std::vector<std::pair<std::string, std::string>>& records);

    /** Prepares the round as --mode does and runs the play scene; returns its layer. */
    GameScene* openRound(int mode, int package, int level);
    /** Runs the count-in to its end: the round is in play afterwards. */
    void runCountIn() { driver().advance(3.2); }
    /** unpack + openRound + runCountIn. */
    GameScene* startRound(int mode, int package = 0, int level = 1);

    /** The screen point of difference `index`'s centre on the left or right picture (mirrored when
     *  the right picture is). */
    static ke::Vec2 differencePoint(const GameScene& round, int index, bool onRight);
    /** A point of the modes' clipped view in screen space. */
    static ke::Vec2 toScreen(const ke::Node* node, const ke::Vec2& local);
    /** Taps the centres of every unfound difference on the left picture, one tap a frame. */
    void solve(GameScene& round);
    /** Advances until the result screen runs (at most `seconds`); true when it does. */
    bool reachResult(double seconds);
    /** The result screen's layer when it is the running scene (not while it slides in), or nullptr. */
    static ResultScene* result();

    void tap(const ke::Vec2& p) { driver().tap(p); }
    /** Effects played since the last clearSounds (file names without "raw/"). */
    std::vector<std::string> effects() const;
    void clearSounds();

    static int getInt(const std::string& key);
    static bool getBool(const std::string& key);

private:
    std::string settingsFolder();

    std::string m_writable;
    std::string m_settings;
};
