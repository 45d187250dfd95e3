// A headless stage for the save-slot screen: software renderer, the game's generated package, a
// fresh settings store and writable folder, and the slot bookkeeping of a first run (slot 1 in
// use and current, every slot with the start tools).
#pragma once

#include "support/PackageStage.h"

#include <map>
#include <string>

class SaveDataScene;

namespace ke {
class Node;
}

class SlotsStage : public kt::PackageStage {
public:
    SlotsStage();
    ~SlotsStage();

    /** Runs a new save-slot screen and lets it enter the stage; returns its layer. */
    SaveDataScene* open();
    /** The button of `tag` in row `row` of the shown screen, or nullptr. */
    static ke::Node* rowButton(SaveDataScene* screen, int row, int tag);
    /** Taps the centre of a node through the touch path and lets the button's action run. */
    void press(ke::Node* node);

    /** Every entry of the settings store (guards included), as it is now. */
    static std::map<std::string, std::string> snapshot();
};
