// Script commands of the play scene: `print round`, `print differences`, `solve [N]`, `wait until
// round STATE`.
#pragma once

#include <string>

namespace ke {
class ScriptRunner;
}

class GameScene;

class GameScript final {
public:
    GameScript() = delete;

    /** Adds `print round`, `print differences`, `solve [N]` and the `wait until round STATE [S]`
     *  condition to a runner. */
    static void registerCommands(ke::ScriptRunner& runner);

    /**
     * The line `round level=L variant=V state=S found=F progress=P left=X right=X top=Y sx=F sy=F`
     * of a round: L the 0-based level index, the picture geometry in design points.
     */
    static std::string roundLine(const GameScene& round);
};
