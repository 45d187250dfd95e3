// A data folder's settings file read from outside the game, for tests that run the executable.
#pragma once

#include <map>
#include <string>

namespace kt {

/** Every entry of `dataDir`/settings.plist, as text. */
std::map<std::string, std::string> settingsOf(const std::string& dataDir);

/** True when `key` is in `settings` with a guard that matches its value (not edited by hand). */
bool genuine(const std::map<std::string, std::string>& settings, const std::string& key);

} // namespace kt
