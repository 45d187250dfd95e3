// What the application's foreground step calls on the play layer (tag 2223 of the play scene,
// tag 2222): the play scene implements it to cover both pictures and replay the ready-go count-in.
#pragma once

class ForegroundPausable {
public:
    virtual ~ForegroundPausable() = default;

    /** Called on the game thread when the app returns to the screen while this layer is in play. */
    virtual void onPauseForeground() = 0;
};
