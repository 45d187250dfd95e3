// The process-wide game state and its per-mode package accessors.
#include "foundation/AppState.h"

AppState& AppState::shared()
{
    static AppState state;
    return state;
}

namespace {

// The nine package-number fields in mode order 0..8.
int AppState::* const kModePackages[9] = {
    &AppState::imode_ballon, &AppState::imode_tanqiu, &AppState::imode_xpc,
    &AppState::imode_mirror, &AppState::imode_tzd,    &AppState::imode_fruite,
    &AppState::imode_ddg,    &AppState::imode_zbt,    &AppState::imode_mhd,
};

} // namespace

int AppState::modePackage(int mode) const
{
    if (mode < 0 || mode > 8) {
        return 0;
    }
    return this->*kModePackages[mode];
}

void AppState::setModePackage(int mode, int package)
{
    if (mode >= 0 && mode <= 8) {
        this->*kModePackages[mode] = package;
    }
}
