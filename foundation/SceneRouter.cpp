// The hand-over after the welcome screen.
#include "foundation/SceneRouter.h"

#include "engine/Log.h"

bool SceneRouter::leaveWelcome()
{
    // The main menu takes over here once it exists; until then the hand-over goes to the play
    // scene of the slot's current level, which arrives with the gameplay.
    ke::Log::info("welcome: no screen to hand over to yet, the welcome screen stays up");
    return false;
}
