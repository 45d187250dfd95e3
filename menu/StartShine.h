// The main menu's decoration: the title with its periodic shine, the star twinkling around it, and
// the shines over the two big buttons with their cached frame animations.
#pragma once

#include "engine/base/Vec2.h"

namespace ke {
class Node;
class Sprite;
} // namespace ke

class StartScene;

/** Part of a StartScene: its sprites carry the scene's tags. */
class StartShine final {
public:
    explicit StartShine(StartScene& scene);

    /** The title, its shine carrier and the star, on the scene. */
    void addTitle(float width, float height);
    /** The four shines over the big buttons, hidden between shines, in `buttons`. */
    void addButtonShines(ke::Node* buttons, ke::Sprite* play, ke::Sprite* pvp);
    /** The frame animations "play", "PVP", "play2", "PVP2" and "title" in the animation cache. */
    static void cacheAnimations();
    /** Drops the cached animations (their frames go with the menu's sheets). */
    static void uncacheAnimations();

    /** One shine of the title and the big buttons. */
    void shine();
    /** Shows or hides the four shine sprites. */
    void showShines(bool show);
    /** One twinkle of the star around the title; it runs again by itself. */
    void twinkleStar();
    /** Whether the star is there and not twinkling. */
    bool starIdle() const;

    /** The flash over the play button (it carries the play button's pulse). */
    ke::Sprite* playFlash() const { return m_playFlash; }

private:
    StartScene& m_scene;
    ke::Sprite* m_playFlash = nullptr;
    ke::Sprite* m_playCircle = nullptr;
    ke::Sprite* m_pvpFlash = nullptr;
    ke::Sprite* m_pvpCircle = nullptr;
    ke::Sprite* m_titleShine = nullptr;
    ke::Sprite* m_star = nullptr;
    ke::Vec2 m_titlePosition;
};
