// Fuzz target of the weekly-activity reply: any body is read or refused, and what is read keeps the
// game's invariants (race buttons 0 to 9 of listed modes, modes 0-8, package numbers never negative).
#include "FuzzQuiet.h"

#include "foundation/AppState.h"
#include "foundation/ServerProtocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    const std::optional<ServerProtocol::Activity> activity =
        ServerProtocol::parseActivity(std::string(reinterpret_cast<const char*>(data), size));
    if (!activity) return 0;
    bool ok = activity->modeCount >= 0 && activity->modeCount <= 9 &&
              activity->modeCount <= static_cast<int>(activity->modeNum.size());
    for (int mode : activity->modeNum) ok = ok && mode >= 0 && mode <= 8;
    for (int package : activity->packages) ok = ok && package >= 0;
    if (!ok) {
        std::fprintf(stderr, "an activity reply broke an invariant: %d buttons\n", activity->modeCount);
        std::abort();
    }
    ServerProtocol::storeActivity(*activity);
    const AppState& st = AppState::shared();
    for (int i = 0; i < st.modeCount; ++i) {
        if (st.mode_num_arr[static_cast<std::size_t>(i)] < 0 || st.mode_num_arr[static_cast<std::size_t>(i)] > 8) std::abort();
    }
    return 0;
}
