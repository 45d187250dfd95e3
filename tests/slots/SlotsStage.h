// A headless stage for the save-slot screen: software renderer, the game's generated package, a
// fresh settings store and writable folder, and the slot bookkeeping of a first run (slot 1 in
// use and current, every slot with the start tools).
#pragma once

#include "support/RenderHarness.h"
#include "support/ScopedTempDir.h"

#include <map>
#include <string>

class SaveDataScene;

namespace ke {
class Node;
}

class SlotsStage {
public:
    SlotsStage();
    ~SlotsStage();

    /** False (tests skip) when the build has no generated package. */
    static bool hasPackage();

    ke::HeadlessDriver& driver() { return m_harness.driver(); }
    kt::RenderHarness& harness() { return m_harness; }

    /** Runs a new save-slot screen and lets it enter the stage; returns its layer. */
    SaveDataScene* open();
    /** The button of `tag` in row `row` of the shown screen, or nullptr. */
    static ke::Node* rowButton(SaveDataScene* screen, int row, int tag);
    /** Taps the centre of a node through the touch path and lets the button's action run. */
    void press(ke::Node* node);

    /** Every entry of the settings store (guards included), as it is now. */
    static std::map<std::string, std::string> snapshot();

    static std::string get(const std::string& key);
    static void setInt(const std::string& key, int value);
    static void setBool(const std::string& key, bool value);
    static void setString(const std::string& key, const std::string& value);

private:
    kt::RenderHarness m_harness;
    ScopedTempDir m_temp{"kelvane-slots"};
};
