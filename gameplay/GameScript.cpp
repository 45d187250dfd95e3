// The play scene's script commands: reading the running round, solving it through the touch path,
// and the `wait until round STATE` condition.
#include "gameplay/GameScript.h"

#include "foundation/AppState.h"
#include "gameplay/GameScene.h"
#include "gameplay/PictureZoom.h"
#include "gameplay/RoundAssists.h"

#include "engine/app/ScriptDriver.h"
#include "engine/app/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Result = ke::ScriptRunner::Result;
using Words = ke::ScriptRunner::Words;

// Where the centre of difference i is drawn on the left picture now (through the zoom, if any);
// false when the record has no such difference.
bool drawnCentre(const GameScene& round, int index, ke::Vec2& at)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    // When the round has no rectangle for this index, the function returns before writing to at,
    // so a caller must test the result or start from a point it has set itself.
    if (!round.differenceRect(index, x0, y0, x1, y1)) {
        return false;
    }
    const AppState& state = AppState::shared();
    // Record rectangles are in picture pixels with y counted down from the top edge, while scene y
    // grows upwards, so x is added to the left edge and y is taken off the top. The sum is divided
    // as a float, which keeps half pixels: x0=100 and x1=141 give 120.5 before scaling by scaleX.
    at = ke::Vec2(round.leftX() + static_cast<float>(x0 + x1) / 2 * state.scaleX,
                  round.picTop() - static_cast<float>(y0 + y1) / 2 * state.scaleY);
    // The point so far is in the 1x layout. While zoomed it goes through the left picture's
    // mapping (index 0), so the result may lie outside that picture's place when the difference is
    // panned out of view.
    if (const RoundAssists* assists = round.assists(); assists != nullptr && assists->zoom().zoomed()) {
        at = assists->zoom().toScreen(0, at);
    }
    return true;
}

// Reads a whole number from 1 to 1000 and writes count only on success, so a caller's default
// survives a bad word. The end pointer must reach the terminator: "5" passes, "5x" stops at the x
// and fails, and "0" and "1001" fail the range test. A number too big for long comes back from
// strtol as the largest long, so it fails that test too.
bool parseCount(const std::string& word, int& count)
{
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || n < 1 || n > 1000) {
        return false;
    }
    count = static_cast<int>(n);
    return true;
}

} // namespace

std::string GameScript::roundLine(const GameScene& round)
{
    const AppState& state = AppState::shared();
    char line[256];
    // Five ints of at most 11 characters and five %g values of at most 13 fit in 256 bytes
    // together with the labels, and snprintf would cut the text rather than overrun the buffer.
    std::snprintf(line, sizeof line,
                  "round level=%d variant=%d state=%d found=%d progress=%d left=%g right=%g top=%g sx=%g sy=%g",
                  round.levelIndex(), round.variant(), round.roundState(), round.foundNum(), round.iProgerss(),
                  static_cast<double>(round.leftX()), static_cast<double>(round.rightX()),
                  static_cast<double>(round.picTop()), static_cast<double>(state.scaleX),
                  static_cast<double>(state.scaleY));
    return line;
}

void GameScript::registerCommands(ke::ScriptRunner& runner)
{
    ke::ScriptRunner::WaitCondition roundState;
    roundState.checker = [](const Words& args, std::string& error) {
        char* end = nullptr;
        const long state = std::strtol(args[0].c_str(), &end, 10);
        // The empty test matters here because 0 is a valid state: strtol reads an empty word as 0
        // with the end pointer on the terminator, so it would otherwise pass as state 0.
        if (args[0].empty() || *end != '\0' || state < 0 || state > 99) {
            error = "the round state \"" + args[0] + "\" is not a whole number from 0";
            return false;
        }
        return true;
    };
    // Compares the running round's state with the wanted one at the moment of the call. When the
    // condition does not hold, now receives what was found instead; when it does hold, now is left
    // untouched.
    roundState.holds = [](const Words& args, std::string& now) {
        const GameScene* round = GameScene::running();
        if (round == nullptr) {
            now = "the play scene is not shown";
            return false;
        }
        // atoi reports no errors and reads a malformed word as 0 or as its leading digits, so this
        // comparison depends on the word having the form that checker accepts.
        if (round->roundState() == std::atoi(args[0].c_str())) {
            return true;
        }
        now = "round state " + std::to_string(round->roundState());
        return false;
    };
    runner.registerWaitCondition("round", std::move(roundState));

    runner.registerCommand(
        "print round",
        [](ke::ScriptRunner&, const Words&, std::string& message) {
            const GameScene* round = GameScene::running();
            if (round == nullptr) {
                message = "the play scene is not shown";
                return Result::Failed;
            }
            message = roundLine(*round);
            return Result::Ok;
        },
        [](const Words& args, std::string& error) {
            if (!args.empty()) {
                error = "usage: print round";
                return false;
            }
            return true;
        });
    runner.registerCommand(
        "print differences",
        [](ke::ScriptRunner& r, const Words&, std::string& message) {
            const GameScene* round = GameScene::running();
            if (round == nullptr) {
                message = "the play scene is not shown";
                return Result::Failed;
            }
            for (int i = 0; i < round->differenceCount(); ++i) {
                // Declared inside the loop, so the rectangle and the point start from their
                // defaults for each difference and nothing carries over from the one before.
                int x0 = 0;
                int y0 = 0;
                int x1 = 0;
                int y1 = 0;
                ke::Vec2 at;
                round->differenceRect(i, x0, y0, x1, y1);
                drawnCentre(*round, i, at);
                char line[160];
                // The rectangle is printed in record pixels, but x and y are where its centre is
                // drawn on the left picture now, so zooming changes the point and not the
                // rectangle. Rounding to hundredths keeps the text short: 123.456 prints as
                // 123.46.
                std::snprintf(line, sizeof line, "difference %d rect=%d,%d,%d,%d found=%d x=%g y=%g", i, x0,
                              y0, x1, y1, round->isFound(i) ? 1 : 0,
                              std::round(static_cast<double>(at.x) * 100) / 100,
                              std::round(static_cast<double>(at.y) * 100) / 100);
                r.out() << line << "\n";
            }
            return Result::Ok;
        },
        [](const Words& args, std::string& error) {
            if (!args.empty()) {
                error = "usage: print differences";
                return false;
            }
            return true;
        });
    runner.registerCommand(
        "solve",
        [](ke::ScriptRunner& r, const Words& args, std::string& message) {
            // Without an argument the limit stays at 1000, the same as the largest N that
            // parseCount accepts.
            int count = 1000;
            if (!args.empty()) {
                parseCount(args[0], count);
            }
            GameScene* round = GameScene::running();
            if (round == nullptr) {
                message = "the play scene is not shown";
                return Result::Failed;
            }
            // The centres of the unfound differences, taken before the first tap changes the round;
            // zoomed, where the picture draws them (those out of the view are left).
            std::vector<ke::Vec2> targets;
            // The limit counts collected targets, not indices looked at. With five differences of
            // which 0 and 2 are found, `solve 2` skips those two and takes 1 and 3.
            for (int i = 0; i < round->differenceCount() && static_cast<int>(targets.size()) < count; ++i) {
                ke::Vec2 at;
                if (round->isFound(i) || !drawnCentre(*round, i, at)) {
                    continue;
                }
                // A zoomed centre can fall on the right picture (1) or on neither (-1). A tap
                // there would not land on the left picture's drawing of this difference, so only
                // points on picture 0 are kept.
                if (const RoundAssists* assists = round->assists();
                    assists != nullptr && assists->zoom().zoomed() && assists->zoom().pictureAt(at) != 0) {
                    continue;
                }
                targets.push_back(at);
            }
            // Tested before any touch is sent, so a refused command leaves the round as it was.
            if (round->roundState() != GameScene::kPlaying && round->roundState() != GameScene::kFrozen) {
                message = "the round is not in play (state " + std::to_string(round->roundState()) + ")";
                return Result::Failed;
            }
            ke::ScriptDriver& driver = r.driver();
            // Each tap is a press and a release with a frame run after each, so the game handles
            // the two as separate steps. From here on only the copied points are used and round is
            // not read again, since the frames run the game and may change or end the scene.
            for (const ke::Vec2& p : targets) {
                driver.touchDown(p);
                driver.frame();
                driver.touchUp(p);
                driver.frame();
                // Once the driver reports that it has finished, the remaining targets are dropped.
                if (driver.finished()) {
                    break;
                }
            }
            // Success means that the taps were sent, not that N differences were found: the result
            // is also Ok when the target list was shorter than N or empty. A script can check the
            // outcome with `print round` or the wait condition.
            return Result::Ok;
        },
        [](const Words& args, std::string& error) {
            int count = 0;
            // The size test comes first, so args[0] is read only when there is exactly one word.
            // The parsed number is thrown away here, and the command parses the same word again
            // when it runs.
            if (args.size() > 1 || (args.size() == 1 && !parseCount(args[0], count))) {
                error = "usage: solve [N] (N a whole number from 1)";
                return false;
            }
            return true;
        });
}
