// Automation script commands over the guarded settings: get, set and expect a key's checked value.
#pragma once

namespace ke {
class ScriptRunner;
}

class SettingsScript final {
public:
    SettingsScript() = delete;

    /**
     * Adds to a script runner:
     *   get KEY           prints KEY=VALUE with the checked value (empty when missing or not genuine)
     *   set KEY VALUE     writes VALUE through the guarded store (quote a value with spaces)
     *   expect KEY VALUE  fails unless the checked value is exactly VALUE
     */
    static void registerCommands(ke::ScriptRunner& runner);
};
