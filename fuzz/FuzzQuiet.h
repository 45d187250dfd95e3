// Shared by the fuzz targets: the log stays silent (a fuzzer runs millions of inputs).
#pragma once

#include "engine/base/Log.h"

inline void fuzzQuiet()
{
    static const bool once = [] {
        ke::Log::setLevel(ke::Log::Level::None);
        return true;
    }();
    (void)once;
}
