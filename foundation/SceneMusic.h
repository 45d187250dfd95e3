// What a screen layer implements when its background music must start again as soon as the
// player switches sound back on while it is shown (the main menu and the play layer).
#pragma once

class SceneMusic {
public:
    virtual ~SceneMusic() = default;

    /** The music file of this screen, without the "raw/" folder (e.g. "bg_sound.mp3"). */
    virtual const char* sceneMusic() const = 0;
};
