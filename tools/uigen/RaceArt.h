// The weekly race: mode cards, cover, timer bar, dots, tabs and the lock notice panel.
#pragma once

class ArtCatalog;

class RaceArt final {
public:
    /** Registers the recipe of every picture of this group. */
    static void registerAll(ArtCatalog& catalog);
};
