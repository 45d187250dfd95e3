// One recorded call of the null audio backend, for tests that assert what played.
#pragma once

#include <string>

namespace ke {

/** What the game asked of the audio layer: the operation ("playEffect", "playMusic", "stopMusic",
 *  "pauseMusic", "resumeMusic", "stopAllEffects", ...), the file if any and the loop flag. */
struct AudioCall {
    std::string op;
    std::string file;
    bool loop = false;

    bool operator==(const AudioCall&) const = default;
};

} // namespace ke
