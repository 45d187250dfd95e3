// The recipes of every picture: a manifest pattern ("img_counter%d.png", "game/fuhuo_%s.png") maps
// to the function that draws it for one expansion.
#include "ArtCatalog.h"

#include "ButterflyFigure.h"
#include "CommonArt.h"
#include "GameArt.h"
#include "LevelArt.h"
#include "MenuArt.h"
#include "ModeArt.h"
#include "RaceArt.h"
#include "RewardArt.h"

const ArtCatalog& ArtCatalog::instance() {
    static const ArtCatalog catalog = [] {
        ArtCatalog c;
        CommonArt::registerAll(c);
        GameArt::registerAll(c);
        ModeArt::registerAll(c);
        MenuArt::registerAll(c);
        LevelArt::registerAll(c);
        RaceArt::registerAll(c);
        RewardArt::registerAll(c);
        ButterflyFigure::registerAll(c);
        return c;
    }();
    return catalog;
}

void ArtCatalog::add(const std::string& pattern, Recipe recipe) {
    m_recipes[pattern] = std::move(recipe);
}

const Recipe* ArtCatalog::find(const std::string& pattern) const {
    const auto it = m_recipes.find(pattern);
    return it == m_recipes.end() ? nullptr : &it->second;
}
