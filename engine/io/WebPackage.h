// The game's package in the browser comes in two parts (docs/web.md): the files of the welcome
// screen and the menu with the page, the rest fetched once the game runs. Only in the web build.
#pragma once

#ifdef __EMSCRIPTEN__

#include <string>

namespace ke::web {

/**
 * Before a file of the package is looked at: when `name` (relative to the package) belongs to the
 * part still on its way, gives the browser its turn until that part is there (or a time-out, after
 * which the file simply counts as missing). Returns at once for every other name.
 */
void awaitPackageFile(const std::string& name);

} // namespace ke::web

#endif
