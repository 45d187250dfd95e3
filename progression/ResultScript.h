// Script command of the result screen: `print result`, what the screen decided for the round.
#pragma once

#include <string>

namespace ke {
class ScriptRunner;
}

class ResultScene;

class ResultScript final {
public:
    ResultScript() = delete;

    /** Adds `print result` to a runner. */
    static void registerCommands(ke::ScriptRunner& runner);

    /**
     * The line `result won=W chapter=C level=P value=V tool=T kind=K offer=O` of a result screen:
     * the round's outcome as the screen took it (C the chapter, P the 0-based position in it, V the
     * round value: steps left on a win, differences found on a loss), the result kind (1 lost, 2 won
     * inside the chapter, 3 chapter done, 4 cleared) and whether the pack download offer is shown.
     */
    static std::string resultLine(const ResultScene& result);

    /** The result screen of the running scene (the one sliding in during a transition), or null. */
    static ResultScene* running();
};
