// The level select screen: banner, digits, chapter bar, plates, markers and the runner.
#pragma once

class ArtCatalog;

class LevelArt final {
public:
    /** Registers the recipe of every picture of this group. */
    static void registerAll(ArtCatalog& catalog);
};
