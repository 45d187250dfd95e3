// Name and version of the engine layer.
#include "engine/base/Version.h"

namespace ke {

const char* engineVersion() { return "kelvane-engine 0.1"; }

} // namespace ke
