// The browser page around the game; the page's own half is web/pre.js.
#ifdef __EMSCRIPTEN__

#include "engine/app/WebPage.h"

#include "engine/io/UserDefault.h"
#include "engine/io/WebPackage.h"
#include "engine/io/WritableChanges.h"

#include <emscripten/emscripten.h>

#include <chrono>

namespace {

bool g_backPressed = false;

// clang-format off
EM_ASYNC_JS(void, kelvane_await_animation_frame, (), {
    await new Promise(function (resolve) { requestAnimationFrame(function () { resolve(); }); });
});

EM_JS(void, kelvane_persist_data, (), {
    if (Module.kelvanePersist) Module.kelvanePersist();
});
// clang-format on

} // namespace

/** Called by the page when the browser's back button is pressed. */
extern "C" EMSCRIPTEN_KEEPALIVE void kelvane_web_back() { g_backPressed = true; }

namespace ke::web {

void nextAnimationFrame() { kelvane_await_animation_frame(); }

void sleep(unsigned ms) { emscripten_sleep(ms); }

void frameEnded()
{
    runWhenPackageHere();
    // A commit of the settings store is a write to the folder, and so is a change the game notes
    // (a pack installed); whatever else it writes there (save slots) a copy every few seconds catches.
    using Clock = std::chrono::steady_clock;
    static unsigned long long seenCommits = 0;
    static Clock::time_point lastCopy = Clock::now();
    const unsigned long long commits = UserDefault::totalCommits() + WritableChanges::count();
    const Clock::time_point now = Clock::now();
    if (commits != seenCommits || now - lastCopy > std::chrono::seconds(5)) {
        seenCommits = commits;
        lastCopy = now;
        kelvane_persist_data();
    }
}

bool takeBackPress()
{
    const bool pressed = g_backPressed;
    g_backPressed = false;
    return pressed;
}

} // namespace ke::web

#endif
