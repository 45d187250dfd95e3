// Every screen and dialog that shows texts, opened for real on a ProgressionStage in one language,
// with what its texts must keep to: the area they lie in, the buttons and plates they sit on, and
// the pictures they must not run over.
#pragma once

#include "support/ProgressionStage.h"

#include "engine/base/Device.h"
#include "engine/base/Rect.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ke {
class Node;
class Ref;
class Sprite;
} // namespace ke

struct ScreenLanguage {
    const char* code; ///< "cn", "ja", "en"
    ke::LanguageType type;
};
/** The three languages of the game. */
const std::vector<ScreenLanguage>& screenLanguages();

/** One group of texts and the layout rules they follow, all rectangles in world space. */
struct TextGroup {
    std::string name;
    std::vector<const ke::Node*> texts;
    ke::Rect area;                               ///< every text lies inside
    std::vector<ke::Rect> holders;               ///< buttons, plates, badges: a text stays inside the smallest one under its centre and off the others
    std::vector<const ke::Sprite*> decorations; ///< pictures whose visible pixels no text may cover
};

/** The visible labels (TrueType and bitmap font, non-empty) under `root`. */
std::vector<const ke::Node*> visibleTexts(const ke::Node* root);

/** A node's bounding box in world space. */
ke::Rect worldBox(const ke::Node* node);

/**
 * Opens screens on a stage (the language set beforehand). Each returns the groups of texts to
 * check and the node the screen's texts hang under (for the screenshot test), or no groups when
 * the screen could not be opened (the test fails on that).
 */
/**
 * Checks one group's texts: each inside its area, on the button it labels or off every button,
 * off the visible pixels of its decorations and off the other texts, no line starting with
 * closing punctuation. Each fault is added to `problems`, prefixed with `where`.
 */
void checkTexts(const TextGroup& group, const std::string& where, std::vector<std::string>& problems);

namespace ScreenCatalog {

struct Shown {
    std::vector<TextGroup> groups;
    ke::Node* root = nullptr;
    std::vector<std::shared_ptr<ke::Ref>> kept; ///< nodes outside the scene the groups look at
};

/** The revive offer over a lost round of level 37. */
Shown revive(ProgressionStage& stage);
/** The pause dialog over a round of level 37. */
Shown pause(ProgressionStage& stage);
/** The play scene's head of level `level` with the slot's score `score`. */
Shown play(ProgressionStage& stage, int level, int score);
/** The missions list over a round of level 580, with the package's mission table, every other
 *  mission done (the first one or the second); every row (built from the list's data source) is a
 *  group of its own, its card the area. */
Shown missions(ProgressionStage& stage, bool firstDone);
/** The rating prompt after level 24. */
Shown rating(ProgressionStage& stage);

enum class Outcome { Win, Lose, LoseFindSame, Cleared, PackOffer };
/** The result screen; `seed` picks the win title, `rewardTool` (0-3) adds a mission reward.
 *  PackOffer: the end of chapter 12 without its picture pack, which offers the download. */
Shown result(ProgressionStage& stage, Outcome outcome, unsigned seed = 1, int rewardTool = -1);

/** The album (CollectLayer) with the slot at level `level`. */
Shown album(ProgressionStage& stage, int level);
/** The level pack download screen with the slot at chapter `chapter`. */
Shown packDownload(ProgressionStage& stage, int chapter);
/** The lucky draw (the login draw when `login`). */
Shown luckyDraw(ProgressionStage& stage, bool login);
/** The main menu, its server out of reach, with the slot at level `level`. */
Shown mainMenu(ProgressionStage& stage, int level);

/** Level select after a won level 23 (result kind 2, position 2 of chapter 3). */
Shown levelSelect(ProgressionStage& stage);
/** The weekly race, its server out of reach. */
Shown race(ProgressionStage& stage);
/** The save slots, slot 1 in use. */
Shown slots(ProgressionStage& stage);

/** The prize popup of the lucky draw (the login draw's when `login`) for the prize of ring cell
 *  `cell`, opened as the draw opens it when the light stops there; no groups for a cell whose
 *  prize is nothing (the draw raises a toast for it). */
Shown prize(ProgressionStage& stage, bool login, int cell);

/** Every toast text the game raises, each raised as its caller raises it, together over an empty
 *  scene: two groups each, the text in the toast's backing box and that box (the group's one
 *  "text") in the window. `only` (a text key) raises just that one. */
Shown toasts(ProgressionStage& stage, const std::string& only = "");

} // namespace ScreenCatalog
