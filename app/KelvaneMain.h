// The game's entry: runs the whole core with a program's command-line options (the desktop
// executable and the JNI library's runCore both come here).
#pragma once

#include <string>
#include <vector>

/**
 * Installs the resource pack into the file loader, then runs the engine's app runner with the
 * game's application object and the game's script commands. Returns the runner's exit status.
 */
int kelvaneMain(int argc, char** argv);
int kelvaneMain(const std::vector<std::string>& args);
