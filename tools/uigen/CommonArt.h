// Backgrounds, header, toast, dialog panels and the stock buttons every screen shares.
#pragma once

class ArtCatalog;

class CommonArt final {
public:
    /** Registers the recipe of every picture of this group. */
    static void registerAll(ArtCatalog& catalog);
};
