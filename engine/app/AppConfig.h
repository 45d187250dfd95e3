// What a program hands the engine's runner: how to make its application, and its script commands.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ke {

class Application;
class ScriptRunner;
struct AppOptions;

struct AppConfig {
    /** Window title and the program name shown by --help. */
    std::string title = "Kelvane";
    std::string program = "kelvane";
    /**
     * Makes the application object once the engine is set up (folders, language, visible size,
     * renderer and audio); the runner then calls its applicationDidFinishLaunching. The options
     * carry the seed for the game's random source.
     */
    std::function<std::unique_ptr<Application>(const AppOptions&)> createApplication;
    /** Adds the program's own script commands (called before a script is checked). */
    std::function<void(ScriptRunner&)> registerScriptCommands;
    /**
     * A one-shot command of the program's options (for example a save-slot export): called once the
     * folders and the settings store are set up, before any window or application exists. Returns
     * the exit status of the command, or std::nullopt when the options ask for none (the game runs).
     */
    std::function<std::optional<int>(const AppOptions&)> runCommand;
};

} // namespace ke
