// Sprite frames by name, loaded from sheet property lists (format in docs/formats.md).
#pragma once

#include <map>
#include <string>

namespace ke {

class SpriteFrame;

class SpriteFrameCache final {
public:
    static SpriteFrameCache* getInstance();

    /** Loads every frame of a sheet; frames of the same name are replaced. False (and a log line)
     *  when the sheet or its texture cannot be read; a damaged frame entry is skipped and logged. */
    bool addSpriteFramesWithFile(const std::string& plist);
    /** Forgets the frames that came from a sheet. */
    void removeSpriteFramesFromFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    /** The frame of that name, or nullptr (no log: callers fall back to a file). */
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /** Drops the frames that nothing but the cache holds (a sheet that loses one counts as not loaded). */
    void removeUnusedSpriteFrames();
    /**
     * Forgets, whole, every sheet that nothing shows (no sprite holds its texture, no animation its
     * frames) and that was neither loaded nor asked for (isSheetLoaded()) since the last `grace`
     * calls of this function (0: whatever is unused goes); its texture can then go too, and a later
     * addSpriteFramesWithFile() loads it again. The grace lets a screen that checked a sheet when it
     * was built, but shows its frames only later, keep it over the scene change that brings it on
     * stage. A sheet in use stays whole (isSheetLoaded() keeps its meaning); frames added one by one
     * stay. Returns the number of sheets dropped.
     */
    std::size_t removeUnusedSheets(unsigned grace = 0);
    /** As removeUnusedSheets(grace) between two of its calls: this one does not count as one of the
     *  calls the grace is measured in. */
    std::size_t removeUnusedSheetsBetweenCalls(unsigned grace);
    void removeAllSpriteFrames();
    bool isSheetLoaded(const std::string& plist) const;
    /** How many sheets are loaded. */
    std::size_t sheetCount() const { return m_sheets.size(); }

    /** Releases what the cache holds (at exit). */
    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    std::size_t dropUnusedSheets(unsigned grace);
    struct Entry {
        SpriteFrame* frame;
        std::string sheet;
    };
    std::map<std::string, Entry> m_frames;
    struct Sheet {
        int frames = 0;
        unsigned askedIn = 0; // the value of m_removals when it was last loaded or asked for
    };
    mutable std::map<std::string, Sheet> m_sheets;
    unsigned m_removals = 0; // calls of removeUnusedSheets() so far
};

} // namespace ke
