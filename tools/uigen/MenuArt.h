// The main menu: title, big play buttons and their shines, the small round buttons.
#pragma once

class ArtCatalog;

class MenuArt final {
public:
    /** Registers the recipe of every picture of this group. */
    static void registerAll(ArtCatalog& catalog);
};
