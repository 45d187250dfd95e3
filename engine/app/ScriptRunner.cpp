// Automation scripts: parsing, checking, the built-in commands.
#include "engine/app/ScriptRunner.h"

#include "engine/base/Log.h"

#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/app/ScriptDriver.h"
#include "engine/app/VisiblePictures.h"
#include "engine/scene/TransitionScene.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace ke {

namespace {

// The longest a wait or a drag may take: a day of game time. Longer ones are cut to it with a log
// line, so that a script can never hang the driver (or overflow a count of frames).
constexpr double kMaxSeconds = 86400.0;

// Expects a word the command's checker has already accepted, since strtod without an end pointer
// reads a bad word as 0. "2.5" gives 2.5 and "100000" gives 86400.
double boundedSeconds(const std::string& word)
{
    const double seconds = std::strtod(word.c_str(), nullptr);
    if (seconds > kMaxSeconds) {
        Log::warning("script: %s s is longer than a day of game time; %g s are used", word.c_str(), kMaxSeconds);
        return kMaxSeconds;
    }
    return seconds;
}

// True when the whole word is one finite number: "12px" fails because parsing stops at the p, and
// "1e999" because it overflows to infinity. The value in `out` counts only when the result is
// true.
bool number(const std::string& word, double& out)
{
    // For an empty word strtod stops where it began, which is also the word's end, so it would
    // pass below as 0.
    if (word.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(out);
}

// A checker for commands taking exactly `count` numbers (non-negative ones when `nonNegative`).
ScriptRunner::Checker numbers(std::size_t count, bool nonNegative = false)
{
    // The settings are captured by value because the checker is kept with its command long after
    // this call. The handlers index their words without testing the count and rely on this check.
    return [count, nonNegative](const ScriptRunner::Words& args, std::string& error) {
        if (args.size() != count) {
            error = "takes " + std::to_string(count) + (count == 1 ? " number" : " numbers");
            return false;
        }
        for (const std::string& a : args) {
            double v;
            if (!number(a, v)) {
                error = "\"" + a + "\" is not a number";
                return false;
            }
            if (nonNegative && v < 0) {
                error = "\"" + a + "\" is negative";
                return false;
            }
        }
        return true;
    };
}

// Both bounds are inclusive; equal bounds ask for an exact count and get the matching message.
ScriptRunner::Checker wordCount(std::size_t min, std::size_t max)
{
    return [min, max](const ScriptRunner::Words& args, std::string& error) {
        if (args.size() < min || args.size() > max) {
            error = min == max ? "takes " + std::to_string(min) + (min == 1 ? " word" : " words")
                               : "takes at least " + std::to_string(min) + " words";
            return false;
        }
        return true;
    };
}

// Reads words i and i + 1 as x and y, so the checker must have made sure that both exist; "drag"
// reads its two points at 0 and 2.
Vec2 point(const ScriptRunner::Words& a, std::size_t i)
{
    return Vec2(std::strtof(a[i].c_str(), nullptr), std::strtof(a[i + 1].c_str(), nullptr));
}

// Puts one blank between words whatever stood there in the script, while blanks inside a quoted
// word survive. A start at or past the end gives an empty string.
std::string joinFrom(const ScriptRunner::Words& a, std::size_t from)
{
    std::string s;
    for (std::size_t i = from; i < a.size(); ++i) {
        if (i > from)
            s += ' ';
        s += a[i];
    }
    return s;
}

// The "VmRSS" and "VmHWM" lines of /proc/self/status in one reading, in kB; -1 where the system has
// no such file.
void residentKilobytes(long& rss, long& peak)
{
    // Set before reading, so a missing file or a missing line leaves -1. The number parser skips
    // the blanks after the colon and stops before the unit.
    rss = peak = -1;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0)
            rss = std::strtol(line.c_str() + 6, nullptr, 10);
        else if (line.compare(0, 6, "VmHWM:") == 0)
            peak = std::strtol(line.c_str() + 6, nullptr, 10);
    }
}

// `memory rss=KB peak=KB textures=N sheets=N`: the resident and peak resident memory of the process
// and what the picture caches hold.
std::string memoryLine()
{
    long rss = -1;
    long peak = -1;
    residentKilobytes(rss, peak);
    // The kernel updates the high-water mark lazily (per-thread counters), so even one reading can
    // show it a little below the resident size: the peak is never less than what is resident now.
    peak = std::max(peak, rss);
    return "memory rss=" + std::to_string(rss) + " peak=" + std::to_string(peak) +
           " textures=" + std::to_string(TextureCache::getInstance()->size()) +
           " sheets=" + std::to_string(SpriteFrameCache::getInstance()->sheetCount());
}

} // namespace

// The built-ins go in first, so a program that registers the same name afterwards replaces them.
// The checker of "wait until" keeps a pointer to this runner, which must therefore stay where it
// is while its commands are in use.
ScriptRunner::ScriptRunner(ScriptDriver& driver, std::ostream& out, std::ostream& err)
    : m_driver(driver), m_out(out), m_err(err)
{
    registerBuiltins();
    registerPictureCommands();
    registerWaitUntil();
}

// Splitting and rejoining the name brings it to single blanks, the form match() builds from a
// script line. A name already present is replaced, and an empty checker means that the words go to
// the handler unchecked.
void ScriptRunner::registerCommand(const std::string& name, Handler handler, Checker checker)
{
    m_commands[joinFrom(split(name), 0)] = Command{std::move(handler), std::move(checker)};
}

// Wraps a handler that only says yes or no. No checker is set, so the handler must test its own
// words, and a bad count shows up when the line runs, not when the script is checked.
void ScriptRunner::registerSimpleCommand(const std::string& name,
                                         std::function<bool(const Words&, std::string&)> handler)
{
    registerCommand(name, [handler = std::move(handler)](ScriptRunner&, const Words& args, std::string& message) {
        return handler(args, message) ? Result::Ok : Result::Failed;
    });
}

// Compares the name as given, so a name of several words must be written with single blanks here.
bool ScriptRunner::hasCommand(const std::string& name) const { return m_commands.count(name) != 0; }

// Must be called before a script that uses the condition is checked, because the checker of "wait
// until" looks the name up then. The same name again replaces the condition.
void ScriptRunner::registerWaitCondition(const std::string& name, WaitCondition condition)
{
    m_conditions[name] = std::move(condition);
}

// Cuts a line at blanks, tabs and carriage returns, so files with Windows line ends work too.
// Quotes group without ending a word: ab"c d"e is the single word "abc de". A # starts a comment
// at the beginning of a word, but stays part of a word such as a#b. An open quote runs to the end
// of the line.
ScriptRunner::Words ScriptRunner::split(const std::string& line)
{
    Words words;
    std::string word;
    bool quoted = false, inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Marks a word as begun even if nothing follows, so that "" yields an empty word
            // instead of vanishing.
            inWord = true;
        } else if (c == '#' && !inWord) {
            break; // a comment to the end of the line
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// Tries four words, then fewer, so a command name longer than four words is not found. "wait until
// scene Menu" falls back to "wait until", leaving "scene" and "Menu" as arguments, while "wait 2"
// ends at "wait". Without words the result is null.
const ScriptRunner::Command* ScriptRunner::match(const Words& words, std::size_t& nameWords, std::string& name) const
{
    // The longest registered name made of the line's first words.
    for (std::size_t n = std::min<std::size_t>(words.size(), 4); n >= 1; --n) {
        std::string candidate = joinFrom(Words(words.begin(), words.begin() + static_cast<long>(n)), 0);
        auto it = m_commands.find(candidate);
        if (it != m_commands.end()) {
            nameWords = n;
            name = candidate;
            return &it->second;
        }
    }
    return nullptr;
}

// The name that "print scene" and "expect scene" use. During a transition it is already that of
// the incoming scene, so callers that need a settled stage must ask inTransition() as well.
std::string ScriptRunner::sceneName()
{
    Scene* scene = Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(scene))
        scene = transition->getInScene();
    if (!scene)
        return {};
    // A screen whose main layer is not its first child names its scene instead.
    if (!scene->getName().empty())
        return scene->getName();
    if (scene->getChildren().empty())
        return {};
    Node* layer = scene->getChildren().front();
    const char* mangled = typeid(*layer).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence the free. If it fails, the raw type
    // name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drops the namespaces: "ke::menu::MainLayer" becomes "MainLayer".
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Counts a scene that is set as next but not yet running as well as a running transition; in both
// cases the running scene is about to be replaced.
bool ScriptRunner::inTransition()
{
    Director* d = Director::getInstance();
    return dynamic_cast<TransitionScene*>(d->getRunningScene()) != nullptr || d->getNextScene() != nullptr;
}

// Gives null without a running scene, because findFrom() passes a null root back.
Node* ScriptRunner::findNode(const std::string& path)
{
    return HeadlessDriver::findFrom(Director::getInstance()->getRunningScene(), path);
}

// Registers the commands for time, input, printing and expectations. Input goes through the
// ScriptDriver, so the same script works headless and in a window. The handlers read their words
// directly, so a changed word count needs a matching change in the checker.
void ScriptRunner::registerBuiltins()
{
    using R = Result;
    registerCommand(
        "wait",
        [](ScriptRunner& r, const Words& a, std::string&) {
            r.driver().wait(boundedSeconds(a[0]));
            return R::Ok;
        },
        numbers(1, true));
    registerCommand(
        "tap",
        [](ScriptRunner& r, const Words& a, std::string&) {
            r.driver().touchDown(point(a, 0));
            // The frame keeps press and release apart, so the game runs once with the finger down.
            r.driver().frame();
            r.driver().touchUp(point(a, 0));
            return R::Ok;
        },
        numbers(2));
    registerCommand(
        "down", [](ScriptRunner& r, const Words& a, std::string&) { r.driver().touchDown(point(a, 0)); return R::Ok; },
        numbers(2));
    registerCommand(
        "move", [](ScriptRunner& r, const Words& a, std::string&) { r.driver().touchMove(point(a, 0)); return R::Ok; },
        numbers(2));
    registerCommand(
        "up", [](ScriptRunner& r, const Words& a, std::string&) { r.driver().touchUp(point(a, 0)); return R::Ok; },
        numbers(2));
    registerCommand(
        "drag",
        [](ScriptRunner& r, const Words& a, std::string&) {
            Vec2 from = point(a, 0), to = point(a, 2);
            double seconds = boundedSeconds(a[4]);
            double interval = Director::getInstance()->getAnimationInterval();
            // One move per frame: half a second at an interval of 1/60 s makes 30 steps, and a
            // duration of 0 still makes one. The bound on the seconds keeps this count within an
            // int at usual frame rates.
            int steps = std::max(1, static_cast<int>(std::lround(seconds / interval)));
            r.driver().touchDown(from);
            for (int i = 1; i <= steps; ++i) {
                r.driver().frame();
                // The last step has a fraction of 1, so the final move is already at the end point
                // where the finger goes up.
                r.driver().touchMove(from.lerp(to, static_cast<float>(i) / static_cast<float>(steps)));
            }
            r.driver().touchUp(to);
            return R::Ok;
        },
        [](const Words& a, std::string& error) {
            if (!numbers(5)(a, error))
                return false;
            // Tested apart from numbers(5), because the four coordinates may be negative and the
            // duration may not.
            if (std::strtod(a[4].c_str(), nullptr) < 0) {
                error = "the duration is negative";
                return false;
            }
            return true;
        });
    registerCommand(
        "back", [](ScriptRunner& r, const Words&, std::string&) { r.driver().back(); return R::Ok; }, wordCount(0, 0));
    registerCommand(
        "wheel",
        [](ScriptRunner& r, const Words& a, std::string&) {
            r.driver().wheel(point(a, 0), static_cast<float>(std::strtod(a[2].c_str(), nullptr)));
            return R::Ok;
        },
        numbers(3));
    registerCommand(
        "pinch",
        [](ScriptRunner& r, const Words& a, std::string&) {
            r.driver().pinch(point(a, 0), static_cast<float>(std::strtod(a[2].c_str(), nullptr)));
            return R::Ok;
        },
        [](const Words& a, std::string& error) {
            if (!numbers(3)(a, error))
                return false;
            // The factor is a ratio of two distances, so 0 and negative values have no meaning;
            // 0.5 halves the distance.
            if (std::strtod(a[2].c_str(), nullptr) <= 0) {
                error = "the factor must be above 0";
                return false;
            }
            return true;
        });
    registerCommand(
        "shot",
        [](ScriptRunner& r, const Words& a, std::string& message) {
            return r.driver().screenshot(a[0], message) ? R::Ok : R::Failed;
        },
        wordCount(1, 1));
    registerCommand(
        "print scene",
        [](ScriptRunner&, const Words&, std::string& message) {
            // A handler that succeeds leaves its output in the message, and runLine() prints it.
            message = "scene " + sceneName();
            return R::Ok;
        },
        wordCount(0, 0));
    registerCommand(
        "draw",
        [](ScriptRunner&, const Words&, std::string&) {
            // The current frame drawn now, as a window draws every frame (headless draws only when
            // asked): a start-up measurement ends at the first frame on screen.
            Director::getInstance()->renderFrame();
            return R::Ok;
        },
        wordCount(0, 0));
    registerCommand(
        "print memory",
        [](ScriptRunner&, const Words&, std::string& message) {
            message = memoryLine();
            return R::Ok;
        },
        wordCount(0, 0));
    registerCommand(
        "print textures",
        [](ScriptRunner&, const Words&, std::string& message) {
            // One line per texture the cache holds: `texture KEY WxH refs=N` (N counts the cache's own).
            TextureCache* cache = TextureCache::getInstance();
            for (const std::string& key : cache->keys()) {
                const Texture2D* t = cache->getTextureForKey(key);
                // The lines are joined into one message without a final line break, which
                // runLine() adds. An empty cache leaves the message empty and prints nothing.
                message += (message.empty() ? "" : "\n") + std::string("texture ") + key + " " +
                           std::to_string(t->getPixelsWide()) + "x" + std::to_string(t->getPixelsHigh()) +
                           " refs=" + std::to_string(t->getReferenceCount());
            }
            return R::Ok;
        },
        wordCount(0, 0));
    registerCommand(
        "print text",
        [](ScriptRunner&, const Words& a, std::string& message) {
            Node* node = findNode(a[0]);
            if (!node) {
                message = "no node at " + a[0];
                return R::Failed;
            }
            message = "text " + node->getString();
            return R::Ok;
        },
        wordCount(1, 1));
    registerCommand(
        "expect scene",
        [](ScriptRunner&, const Words& a, std::string& message) {
            std::string name = sceneName();
            if (name == a[0])
                return R::Ok;
            message = "expected scene " + a[0] + ", the scene is " + (name.empty() ? "(none)" : name);
            return R::Failed;
        },
        wordCount(1, 1));
    registerCommand(
        "expect text",
        [](ScriptRunner&, const Words& a, std::string& message) {
            Node* node = findNode(a[0]);
            // The expected text is the rest of the line. Several blanks in a row must be quoted to
            // be kept, and a path with nothing after it expects an empty text.
            std::string expected = joinFrom(a, 1);
            if (!node) {
                message = "expected text \"" + expected + "\" at " + a[0] + ", but there is no node there";
                return R::Failed;
            }
            std::string text = node->getString();
            if (text == expected)
                return R::Ok;
            message = "expected text \"" + expected + "\" at " + a[0] + ", found \"" + text + "\"";
            return R::Failed;
        },
        wordCount(1, 1000));
    registerCommand(
        "quit",
        [](ScriptRunner& r, const Words&, std::string&) {
            // Sets a flag that the run loops test before the next line. Lines after this one are
            // skipped, and a failure recorded earlier still decides the status.
            r.m_quit = true;
            return R::Ok;
        },
        wordCount(0, 0));
}

void ScriptRunner::registerPictureCommands()
{
    using R = Result;
    // press PICTURE [N]: a tap at the centre of the N-th visible node showing PICTURE, through the
    // touch path, so whatever lies over it (a dialog) takes the touch as it would take a finger.
    registerCommand(
        "press",
        [](ScriptRunner& r, const Words& a, std::string& message) {
            std::size_t wanted = a.size() > 1 ? std::strtoul(a[1].c_str(), nullptr, 10) : 1;
            std::vector<VisiblePicture> shown = VisiblePictures::list();
            std::size_t seen = 0;
            for (const VisiblePicture& p : shown) {
                // The count rises only for a match, because the first test short-circuits. With N
                // = 2 the first match brings it to 1 and is passed over, the second brings it to 2
                // and is pressed.
                if (!VisiblePictures::matches(p.picture, a[0]) || ++seen < wanted)
                    continue;
                // Tested once the picture is found, so a picture that is not there is reported as
                // such even while the scene changes.
                if (inTransition()) {
                    message = "the scene is changing, a touch now would be lost (wait until scene NAME first)";
                    return R::Failed;
                }
                r.driver().touchDown(p.centre);
                r.driver().frame();
                r.driver().touchUp(p.centre);
                return R::Ok;
            }
            if (seen == 0)
                message = "no visible node shows \"" + a[0] + "\"; visible pictures: " + VisiblePictures::names(shown);
            else
                message = "only " + std::to_string(seen) + " visible node" + (seen == 1 ? "" : "s") + " show \"" +
                          a[0] + "\", not " + std::to_string(wanted);
            return R::Failed;
        },
        [](const Words& a, std::string& error) {
            if (a.empty() || a.size() > 2) {
                error = "usage: press PICTURE [N]";
                return false;
            }
            char* end = nullptr;
            // The parse comes first because it sets `end` for the test after it. "0", "-1", "2x",
            // "+2" and an empty word are all refused.
            if (a.size() == 2 && (std::strtol(a[1].c_str(), &end, 10) < 1 || *end != '\0' || a[1][0] == '+')) {
                error = "\"" + a[1] + "\" is not a whole number from 1";
                return false;
            }
            return true;
        });
    registerCommand(
        "print nodes",
        [](ScriptRunner&, const Words& a, std::string& message) {
            std::vector<VisiblePicture> shown = VisiblePictures::list();
            std::string lines;
            for (const VisiblePicture& p : shown) {
                if (!a.empty() && !VisiblePictures::matches(p.picture, a[0]))
                    continue;
                if (!lines.empty())
                    lines += '\n';
                lines += VisiblePictures::line(p);
            }
            // Finding nothing is a failure only when a picture was asked for; a plain listing of
            // an empty screen succeeds and prints nothing.
            if (lines.empty() && !a.empty()) {
                message = "no visible node shows \"" + a[0] + "\"; visible pictures: " + VisiblePictures::names(shown);
                return R::Failed;
            }
            message = std::move(lines);
            return R::Ok;
        },
        wordCount(0, 1));
}

// Sets up the conditions "scene", "shown" and "gone" and the command that waits for them. Each
// condition answers for the present moment and, when it does not hold, describes in `now` what it
// saw, for the failure message.
void ScriptRunner::registerWaitUntil()
{
    using R = Result;
    WaitCondition scene;
    scene.holds = [](const Words& a, std::string& now) {
        std::string name = sceneName();
        // Tested before the name, because sceneName() gives the incoming scene during a transition
        // and the wait would end while touches are still lost.
        if (inTransition()) {
            now = "the scene is changing";
            return false;
        }
        if (name == a[0])
            return true;
        now = "the scene is " + (name.empty() ? std::string("(none)") : name);
        return false;
    };
    registerWaitCondition("scene", std::move(scene));

    // A dialog's picture showing up, or gone once its closing animation is over.
    auto visibleCount = [](const std::string& wanted) {
        // Lists the visible pictures afresh on each call, as the wait asks again after every
        // frame.
        int count = 0;
        for (const VisiblePicture& p : VisiblePictures::list())
            count += VisiblePictures::matches(p.picture, wanted) ? 1 : 0;
        return count;
    };
    WaitCondition shown;
    shown.holds = [visibleCount](const Words& a, std::string& now) {
        if (visibleCount(a[0]) > 0)
            return true;
        now = "no visible node shows it";
        return false;
    };
    registerWaitCondition("shown", std::move(shown));
    WaitCondition gone;
    gone.holds = [visibleCount](const Words& a, std::string& now) {
        int count = visibleCount(a[0]);
        if (count == 0)
            return true;
        now = std::to_string(count) + " visible node" + (count == 1 ? " shows" : "s show") + " it";
        return false;
    };
    registerWaitCondition("gone", std::move(gone));

    registerCommand(
        "wait until",
        [](ScriptRunner& r, const Words& a, std::string& message) {
            // The checker has already found this name, so the lookup succeeds as long as
            // conditions are not removed in between.
            const WaitCondition& condition = r.m_conditions.at(a[0]);
            Words args(a.begin() + 1, a.begin() + 1 + static_cast<long>(condition.words));
            // A word beyond the condition's own is the time limit. For a condition of one word,
            // "scene Menu 5" has three words and waits up to 5 s, while "scene Menu" takes the
            // default.
            double limit = a.size() > condition.words + 1 ? boundedSeconds(a.back()) : kDefaultWaitLimit;
            double interval = Director::getInstance()->getAnimationInterval();
            std::string what = joinFrom(Words(a.begin(), a.begin() + 1 + static_cast<long>(condition.words)), 0);
            // Whole frames: the condition is looked at before each, and once more after the last.
            long frames = static_cast<long>(std::ceil(limit / interval - 1e-6));
            for (long i = 0;; ++i) {
                std::string now;
                // Comes before the tests for the end of the game and the time limit, so a
                // condition met by the very last frame still counts.
                if (condition.holds(args, now))
                    return R::Ok;
                if (r.driver().finished()) {
                    message = "the game ended before " + what + " held" + (now.empty() ? "" : " (" + now + ")");
                    return R::Failed;
                }
                if (i >= frames) {
                    char seconds[32];
                    std::snprintf(seconds, sizeof seconds, "%g", limit);
                    message = what + " did not hold within " + seconds + " s of game time" +
                              (now.empty() ? "" : " (" + now + ")");
                    return R::Failed;
                }
                r.driver().frame();
            }
        },
        [this](const Words& a, std::string& error) {
            if (a.empty()) {
                error = "usage: wait until CONDITION ... [S]";
                return false;
            }
            // The map is searched when a line is checked, so conditions registered after the
            // constructor are known here and appear in the list of the error message.
            auto it = m_conditions.find(a[0]);
            if (it == m_conditions.end()) {
                std::string known;
                for (const auto& [name, c] : m_conditions)
                    known += (known.empty() ? "" : ", ") + name;
                error = "knows no condition \"" + a[0] + "\" (known: " + known + ")";
                return false;
            }
            const WaitCondition& condition = it->second;
            // The name and the condition's words, with or without a limit. This count is what lets
            // the handler cut the words without testing them again.
            if (a.size() != condition.words + 1 && a.size() != condition.words + 2) {
                error = a[0] + " takes " + std::to_string(condition.words) + (condition.words == 1 ? " word" : " words") +
                        " and an optional time limit in seconds";
                return false;
            }
            if (a.size() == condition.words + 2) {
                double limit = 0;
                if (!number(a.back(), limit) || limit < 0) {
                    error = "the time limit \"" + a.back() + "\" is not a number of seconds";
                    return false;
                }
            }
            // The condition's own checker sees neither the condition's name nor the time limit.
            Words args(a.begin() + 1, a.begin() + 1 + static_cast<long>(condition.words));
            return !condition.checker || condition.checker(args, error);
        });
}

// Turns one line into a command with its arguments, or writes the reason to the error stream and
// returns false. The line must hold at least one word, since the message for an unknown command
// quotes the first; both callers skip empty lines before.
bool ScriptRunner::parseLine(const std::string& raw, int number, const std::string& source, Line& line)
{
    Words words = split(raw);
    std::size_t nameWords = 0;
    std::string name;
    const Command* command = match(words, nameWords, name);
    if (!command) {
        m_err << source << ":" << number << ": unknown command \"" << words[0] << "\"\n";
        return false;
    }
    Words args(words.begin() + static_cast<long>(nameWords), words.end());
    std::string error;
    if (command->checker && !command->checker(args, error)) {
        m_err << source << ":" << number << ": " << name << " " << error << "\n";
        return false;
    }
    // The line keeps a pointer to the registered command, not a copy, so that entry must stay in
    // place until the line has run.
    line = Line{number, command, name, std::move(args)};
    return true;
}

// Output of a successful command goes to the output stream, a failure with its source and line
// number to the error stream. Both are flushed at once, so a program reading them sees each result
// before the next command runs.
ScriptRunner::Result ScriptRunner::runLine(const Line& line, const std::string& source, std::string& message)
{
    Result result = line.command->handler(*this, line.args, message);
    if (result == Result::Ok) {
        if (!message.empty())
            m_out << message << "\n" << std::flush;
    } else {
        m_err << source << ":" << line.number << ": " << line.name << ": " << (message.empty() ? "failed" : message)
              << "\n"
              << std::flush;
    }
    return result;
}

// Works in two passes: one bad line anywhere stops the script before its first command. An empty
// script succeeds.
int ScriptRunner::run(const std::string& text, const std::string& source)
{
    // Check every line before running any.
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool malformed = false;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the numbers in messages match the file.
        ++number;
        if (split(raw).empty())
            continue;
        Line line;
        if (parseLine(raw, number, source, line))
            lines.push_back(std::move(line));
        else
            malformed = true;
    }
    if (malformed)
        return kMalformed;

    int status = kOk;
    // Cleared for each run, so a runner that was told to quit can be used again.
    m_quit = false;
    for (const Line& line : lines) {
        if (m_quit || m_driver.finished())
            break;
        std::string message;
        Result result = runLine(line, source, message);
        // A malformed result ends the script here, whereas a failed one is remembered and the
        // remaining lines still run.
        if (result == Result::Malformed)
            return kMalformed;
        if (result == Result::Failed)
            status = kFailed;
    }
    return status;
}

// Checks and runs one line at a time, so earlier commands have taken effect before a later mistake
// is met. A bad line is answered and counted as a failure, but does not end the session.
int ScriptRunner::runInteractive(std::istream& in, const std::string& source)
{
    int status = kOk;
    m_quit = false;
    std::string raw;
    int number = 0;
    // Reading comes last in this test, so after a quit or the end of the game the loop does not
    // block waiting for more input.
    while (!m_quit && !m_driver.finished() && std::getline(in, raw)) {
        ++number;
        if (split(raw).empty())
            continue;
        Line line;
        if (!parseLine(raw, number, source, line)) {
            // The reason went to the error stream in parseLine(); this answer keeps the steering
            // program in step, with one reply for each command line.
            m_out << kReplyMalformed << "\n" << std::flush;
            status = std::max(status, kFailed);
            continue;
        }
        std::string message;
        const Result result = runLine(line, source, message);
        if (result == Result::Ok) {
            // Follows any output of the command, so a reader can collect lines until this reply
            // arrives.
            m_out << kReplyOk << "\n" << std::flush;
        } else {
            // The message is repeated in the reply, so the steering program learns the cause
            // without reading the error stream.
            m_out << kReplyFailed << " " << (message.empty() ? "failed" : message) << "\n" << std::flush;
            status = std::max(status, kFailed);
        }
    }
    return status;
}

int ScriptRunner::runFile(const std::string& path)
{
    // A folder opens as a stream on some systems and reads as nothing: it is no script.
    std::error_code ec;
    // The form with an error code does not throw; for a path that does not exist it gives false,
    // and opening the file below reports the problem.
    if (std::filesystem::is_directory(path, ec)) {
        m_err << path << ": cannot read the script (it is a folder)\n";
        return kMalformed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_err << path << ": cannot read the script\n";
        return kMalformed;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        m_err << path << ": cannot read the script\n";
        return kMalformed;
    }
    // The path serves as the source name in front of each error's line number.
    return run(text.str(), path);
}

} // namespace ke
