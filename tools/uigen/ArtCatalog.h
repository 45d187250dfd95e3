// The recipes of every picture: a manifest pattern ("img_counter%d.png", "game/fuhuo_%s.png") maps
// to the function that draws it for one expansion.
#pragma once

#include "Image.h"

#include <functional>
#include <map>
#include <string>

struct ArtArgs {
    std::string name; ///< expanded name
    std::string arg;  ///< the expansion item ("" when the pattern has none)
    std::string lang; ///< language code: the item of a %s pattern, or the language of the sheet
    int index() const { return arg.empty() ? 0 : std::stoi(arg); }
};

using Recipe = std::function<Image(const ArtArgs&)>;

class ArtCatalog final {
public:
    /** Every recipe of the game, registered by the art classes. */
    static const ArtCatalog& instance();

    void add(const std::string& pattern, Recipe recipe);
    const Recipe* find(const std::string& pattern) const;
    std::size_t size() const { return m_recipes.size(); }

private:
    std::map<std::string, Recipe> m_recipes;
};
