// Pictures of the play scene: frame, time bar, marks, covers, tools and their effects.
#pragma once

class ArtCatalog;

class GameArt final {
public:
    /** Registers the recipe of every picture of this group. */
    static void registerAll(ArtCatalog& catalog);
};
