// Entry point of the desktop executable `kelvane`: the game with the command-line options.
#include "app/KelvaneMain.h"

int main(int argc, char** argv)
{
    return kelvaneMain(argc, argv);
}
