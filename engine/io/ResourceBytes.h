// One place through which the drawing and audio code reads resource files (pictures, fonts, sheets,
// sounds), so every read goes through the engine's file loader and the game's resource pack.
#pragma once

#include <string>
#include <vector>

namespace ke {

/** Whole content of a resource named relative to the search paths (or an absolute path);
 *  empty when the file cannot be read. Logs nothing: callers say what they were loading. */
std::vector<unsigned char> readResourceBytes(const std::string& name);

} // namespace ke
