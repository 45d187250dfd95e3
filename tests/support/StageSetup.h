// The steps every headless stage of the game's screens takes to start and to clean up (files,
// settings store, audio, language, resource pack), and the small helpers their tests share.
#pragma once

#include "engine/base/Vec2.h"

#include <functional>
#include <string>
#include <vector>

namespace ke {
class HeadlessDriver;
class Node;
class Scene;
}

namespace kt {

/** Points the file access at `packageDir` and `writableDir`, keeps the settings store in `dataDir`,
 *  records sounds instead of playing them, uses the fallback language and reads the package's
 *  resource pack. The game plays as designed (Assists::setClassicRun): a test of the assists turns
 *  them on itself. */
void useGameFiles(const std::string& packageDir, const std::string& writableDir, const std::string& dataDir);
/** Undoes useGameFiles: resource pack, language, settings store, file access and sounds reset. */
void releaseGameFiles();
/** The game's start-up (fonts, chapter tables), once a process: later stages start from a fresh
 *  store, since the first-run defaults would cost a flushed write per key in every stage. */
void startGameOnce();
/** The shared state every screen stage starts from: the normal levels in slot 1, logged in, level
 *  0 and nothing uploaded, no mission, the network unknown and offline, no level pack chosen. */
void resetStartState();

/** Runs `scene`, replacing the running one if there is one. */
void showScene(ke::Scene* scene);
/** The main layer (first child) of the running scene, or of the scene a transition brings in;
 *  nullptr when there is none. */
ke::Node* mainLayer();
/** The middle of a node where it is drawn now, in screen space. */
ke::Vec2 centreOf(const ke::Node* node);
/** Runs frames, sleeping a little between them, until `done` holds (true) or `seconds` of real
 *  time pass (false): for replies that come from other threads. */
bool pumpUntil(ke::HeadlessDriver& driver, const std::function<bool()>& done, double seconds);
/** True when a toast is on the running scene. */
bool toastShown();
/** Effects played since the sounds were last cleared (file names without "raw/"). */
std::vector<std::string> playedEffects();
void clearPlayedSounds();

} // namespace kt
