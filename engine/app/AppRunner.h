// The one entry of every program that runs the game: the desktop app and the JNI library alike.
#pragma once

#include "engine/app/AppConfig.h"

#include <string>
#include <vector>

namespace ke {

/**
 * Parses the options, sets the engine up (folders, language, visible size, window or headless
 * renderer, audio), makes and launches the application, then runs the script or, in a window, the
 * main loop until the window closes or the game ends. Returns the exit status: 0, or the script's
 * status (1 a command failed, 2 malformed script or bad options), 1 when no window can be opened.
 */
int runApp(int argc, char** argv, const AppConfig& config);
int runApp(const std::vector<std::string>& args, const AppConfig& config);

} // namespace ke
