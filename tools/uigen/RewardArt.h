// The lucky draw, the collection album and the save slots: cells, tabs, prizes, album pictures.
#pragma once

class ArtCatalog;

class RewardArt final {
public:
    /** Registers the recipe of every picture of this group. */
    static void registerAll(ArtCatalog& catalog);
};
