// kelvane-pack as a function of its command line, so tests run it as the studio does.
#pragma once

namespace pack {

class PackTool final {
public:
    /** Exit status: 0 every pair accepted, 1 a pair refused (the others are written), 2 bad options. */
    static int run(int argc, const char* const* argv);
};

} // namespace pack
