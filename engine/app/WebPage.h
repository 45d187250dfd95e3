// The browser page around the game (docs/web.md): the animation frame the loop waits for, the back
// button, and the writable folder kept in IndexedDB. Only in the web build.
#pragma once

#ifdef __EMSCRIPTEN__

namespace ke::web {

/** Gives the browser its turn and returns at its next animation frame (requestAnimationFrame). */
void nextAnimationFrame();
/** Gives the browser its turn for about `ms` milliseconds (its fetches and timers run meanwhile). */
void sleep(unsigned ms);
/** The end of a frame: copies the writable folder to IndexedDB when the frame wrote to it. */
void frameEnded();
/** Whether the browser's back button was pressed since the last call. */
bool takeBackPress();

} // namespace ke::web

#endif
