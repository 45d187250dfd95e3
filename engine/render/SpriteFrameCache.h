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
    /** Drops the frames that nothing but the cache holds. */
    void removeUnusedSpriteFrames();
    void removeAllSpriteFrames();
    bool isSheetLoaded(const std::string& plist) const;

    /** Releases what the cache holds (at exit). */
    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    struct Entry {
        SpriteFrame* frame;
        std::string sheet;
    };
    std::map<std::string, Entry> m_frames;
    std::map<std::string, int> m_sheets;
};

} // namespace ke
