// The butterfly of the butterfly mode: its three pictures and the skeletal figure description
// "zsgame/hudie.ExportJson" (bones body and two wings; movements "daiji", "fei", "jingzhi").
#pragma once

#include <string>

class ArtCatalog;

class ButterflyFigure final {
public:
    /** The figure description in the engine's JSON figure format. */
    static std::string json();
    /** Registers the recipes of the body and wing pictures. */
    static void registerAll(ArtCatalog& catalog);
};
