// Entry point of the desktop executable `kelvane`.
#include "engine/Version.h"

#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("%s\n", ke::engineVersion());
    return 0;
}
