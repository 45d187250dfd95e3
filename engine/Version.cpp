// Name and version of the engine layer.
#include "engine/Version.h"

namespace ke {

const char* engineVersion() { return "kelvane-engine 0.1"; }

} // namespace ke
