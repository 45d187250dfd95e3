// The result screen's script command: a steering program reads what the screen decided (the round
// value it scored, the result kind) to check the progress keys against the result rules.
#include "progression/ResultScript.h"

#include "progression/ResultScene.h"

#include "engine/app/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <cstdio>

// Registers a script command that prints what the result screen decided. The command looks for a
// result layer in the current scene, then turns its public fields into one line of key=value
// pairs; it only reads, so running it leaves the screen as it was. With no such layer the command
// fails with a message.
std::string ResultScript::resultLine(const ResultScene& result)
{
    char line[160];
    std::snprintf(line, sizeof line, "result won=%d chapter=%d level=%d value=%d tool=%d kind=%d offer=%d",
                  result.isWin ? 1 : 0, result.chapterIndex, result.levelInChapter, result.roundValue,
                  result.toolUsed ? 1 : 0, result.resultKind, result.offerShown() ? 1 : 0);
    return line;
}

ResultScene* ResultScript::running()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    // During a transition the director's running scene is the transition itself, so the search
    // moves on to the incoming scene.
    if (auto* transition = dynamic_cast<ke::TransitionScene*>(scene)) {
        scene = transition->getInScene();
    }
    if (scene == nullptr) {
        return nullptr;
    }
    // Only direct children are searched and the first match wins; a result layer nested deeper
    // gives null.
    for (ke::Node* child : scene->getChildren()) {
        if (auto* result = dynamic_cast<ResultScene*>(child)) {
            return result;
        }
    }
    return nullptr;
}

void ResultScript::registerCommands(ke::ScriptRunner& runner)
{
    runner.registerCommand(
        "print result",
        [](ke::ScriptRunner&, const ke::ScriptRunner::Words&, std::string& message) {
            const ResultScene* result = running();
            if (result == nullptr) {
                message = "the result screen is not shown";
                return ke::ScriptRunner::Result::Failed;
            }
            message = resultLine(*result);
            return ke::ScriptRunner::Result::Ok;
        },
        [](const ke::ScriptRunner::Words& args, std::string& error) {
            // The command takes no words after its name; extra ones are refused with the usage
            // text.
            if (!args.empty()) {
                error = "usage: print result";
                return false;
            }
            return true;
        });
}
