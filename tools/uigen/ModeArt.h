// Sprites of the special modes and of the two-player mode: balloons, ball, fruit, troublemaker, snow, ice.
#pragma once

class ArtCatalog;

class ModeArt final {
public:
    /** Registers the recipe of every picture of this group. */
    static void registerAll(ArtCatalog& catalog);
};
