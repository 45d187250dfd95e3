// Entry point of the desktop executable `kelvane`: the game with the command-line options.
#include "app/KelvaneMain.h"

#ifdef __EMSCRIPTEN__
#include <cstdlib>
#endif

int main(int argc, char** argv)
{
    const int status = kelvaneMain(argc, argv);
#ifdef __EMSCRIPTEN__
    // A main that waited for the browser on the way returns to nobody: the page learns the status
    // from the exit (docs/web.md).
    std::exit(status);
#endif
    return status;
}
