// The game's package in the browser comes in two parts (docs/web.md): the files of the welcome
// screen and the menu with the page, the rest fetched once the game runs. Only in the web build.
#pragma once

#ifdef __EMSCRIPTEN__

#include <functional>
#include <string>

namespace ke::web {

/**
 * Before a file of the package is looked at: when `name` (relative to the package) belongs to the
 * part still on its way, gives the browser its turn until that part is there (or a time-out, after
 * which the file simply counts as missing). Returns at once for every other name.
 */
void awaitPackageFile(const std::string& name);

/** Whether `name` belongs to the part still on its way (false once it is there or given up). */
bool packageFileArriving(const std::string& name);

/**
 * Runs `then` from the frame loop once the part still on its way is there (or was given up on), so
 * what can start late (the music) does not wait for it. Runs at the next frame when it is there.
 */
void whenPackageHere(std::function<void()> then);

/** Called by the frame loop at the end of every frame: runs what waited for the package. */
void runWhenPackageHere();

} // namespace ke::web

#endif
