// Entry point of the desktop executable `kelvane`: runs the engine demo until the game's
// application object is wired in here.
#include "engine/AppRunner.h"
#include "engine/demo/DemoApplication.h"

int main(int argc, char** argv)
{
    return ke::runApp(argc, argv, ke::demo::DemoApplication::config());
}
