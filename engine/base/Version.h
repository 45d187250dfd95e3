// Name and version of the engine layer, for logs and --help.
#pragma once

namespace ke {

/** The engine's version text, e.g. "kelvane-engine 0.1". */
const char* engineVersion();

} // namespace ke
