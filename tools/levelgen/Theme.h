// A picture theme (garden, street, harbour, ...): composes scenes of its own objects, draws its
// backdrop and objects, and says which changes each kind of object allows.
#pragma once

#include "tools/levelgen/Colour.h"
#include "tools/levelgen/Rng.h"
#include "tools/levelgen/Scene.h"

#include <cairo.h>

#include <memory>
#include <vector>

/** What a kind of object is and which changes it allows. */
struct KindInfo {
    const char* name = "";
    /** Nominal size in the object's own units (anchor at the middle of the bottom edge). */
    double width = 20;
    double height = 20;
    bool mirrorable = false;   // not symmetric: mirroring it shows
    int details = 0;           // number of detail switches (bits of Item::detail)
    bool recolourable = true;
    bool removable = true;
    bool resizable = true;
    bool addable = false;      // may appear as an added object
    /** Main colours to pick from (recolouring picks another of them, or a lighter/darker one). */
    std::vector<Colour> palette;
};

class Theme {
public:
    virtual ~Theme() = default;

    virtual const char* name() const = 0;
    /** Layouts of the theme's scenes: different horizons, set pieces and camera distances. */
    virtual int layoutCount() const { return 1; }
    virtual const char* layoutName(int layout) const {
        (void)layout;
        return "";
    }
    virtual const std::vector<KindInfo>& kinds() const = 0;
    /**
     * Fills scene (whose layout is set) with a backdrop and objects; difficulty 0 (first levels) to 1
     * (last) makes it busier.
     */
    virtual void compose(Rng& rng, double difficulty, Scene& scene) const = 0;
    /** Draws the backdrop over the whole picture (unmirrored; paintBackdrop mirrors it). */
    virtual void drawBackdrop(cairo_t* cr, const Scene& scene) const = 0;
    /** Draws one object in its own units: the anchor is the origin, y grows downward. */
    virtual void drawItem(cairo_t* cr, const Item& item) const = 0;
    /**
     * A new object to add somewhere in scene (given in the unmirrored layout's coordinates); false
     * when the theme finds no place. By default an addable kind of one of the scene's zones, in it.
     */
    virtual bool makeAddition(Rng& rng, const Scene& scene, double difficulty, Item& out) const;

    /** Composes a scene: its layout must be set; half the scenes come out mirrored. */
    void composeScene(Rng& rng, double difficulty, Scene& scene) const;
    /** Draws the backdrop of scene, mirrored when the scene is. */
    void paintBackdrop(cairo_t* cr, const Scene& scene) const;
    /** A new object for the composed (possibly mirrored) scene; false when there is no room. */
    bool addition(Rng& rng, const Scene& scene, double difficulty, Item& out) const;

    /** The themes, in a fixed order. */
    static const std::vector<std::unique_ptr<Theme>>& all();

protected:
    /** An object of the kind at (x, y) with a random palette colour, detail bits, flip and shape. */
    Item makeItem(Rng& rng, int kind, double x, double y, double size, int layer = 1) const;
    /**
     * Tries to place an object of the kind in the area (anchor range) so that its nominal box
     * overlaps the boxes of the scene's objects of the same layer by at most maxOverlap (share of
     * the smaller box). Size follows perspective: sizeNear at yMax, sizeFar at yMin.
     */
    bool place(Rng& rng, Scene& scene, int kind, double xMin, double xMax, double yMin, double yMax,
               double sizeFar, double sizeNear, double maxOverlap, int layer = 1, int tries = 30) const;
    /**
     * Like place, but on a copy of scene: the new object goes to out and scene stays as it is.
     * False (out untouched) when there is no room.
     */
    bool placeAddition(Rng& rng, const Scene& scene, Item& out, int kind, double xMin, double xMax, double yMin,
                       double yMax, double sizeFar, double sizeNear, double maxOverlap, int layer = 1,
                       int tries = 20) const;
    /** Places up to count objects picked from kinds; the area becomes a zone of the scene. */
    int scatter(Rng& rng, Scene& scene, const std::vector<int>& kinds, int count, double xMin, double xMax,
                double yMin, double yMax, double sizeFar, double sizeNear, double maxOverlap, int layer = 1) const;
};

/** Factories of the themes (one file each). */
std::unique_ptr<Theme> makeGardenTheme();
std::unique_ptr<Theme> makeStreetTheme();
std::unique_ptr<Theme> makeHarbourTheme();
std::unique_ptr<Theme> makeKitchenTheme();
std::unique_ptr<Theme> makeForestTheme();
std::unique_ptr<Theme> makeFarmTheme();
std::unique_ptr<Theme> makeWinterTheme();
std::unique_ptr<Theme> makeSpaceTheme();
std::unique_ptr<Theme> makeReefTheme();
std::unique_ptr<Theme> makeDesertTheme();
std::unique_ptr<Theme> makePlayroomTheme();
std::unique_ptr<Theme> makeCastleTheme();
