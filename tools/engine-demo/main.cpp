// The engine demo program: the same runner and options as the game's executable.
#include "engine/app/AppRunner.h"
#include "tools/engine-demo/DemoApplication.h"

int main(int argc, char** argv)
{
    ke::AppConfig config = ke::demo::DemoApplication::config();
    config.program = "kelvane-demo";
    return ke::runApp(argc, argv, config);
}
