// Entry point of the desktop executable `kelvane`: the game with the command-line options.
#include "foundation/KelvaneMain.h"

int main(int argc, char** argv)
{
    return kelvaneMain(argc, argv);
}
