// What every test binary does before its first test, as the game's start-up does before its first
// screen: the foundation's questions to the host go through MyShare (and so to a test's host bridge
// and the host call log). Built into each test binary itself, so that it runs before main.
#include "host/MyShareServices.h"

namespace {

const bool s_hostServicesInstalled = [] {
    MyShareServices::install();
    return true;
}();

} // namespace
