// Window main loop over SDL events.
#include "engine/app/WindowLoop.h"

#include "engine/scene/Application.h"
#include "engine/scene/Director.h"
#include "engine/render/FrameRenderer.h"
#include "engine/input/GestureDispatcher.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/input/TouchDispatcher.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include "engine/app/WebPage.h"
#endif

#include <cmath>
#include <iterator>

namespace ke {

// Runs the game in a window: each pump() turns the queued SDL events into touches, gestures and
// back presses, lets the director run a frame and then waits until the next one is due. run()
// repeats that until finished(), and wait() does it for a number of frames, so a script steps
// through the same loop as a player. Mouse, wheel and finger positions are converted to design
// points by the renderer before they are dispatched, while a script's touches are passed on as
// given, under their own id.
void WindowLoop::run()
{
    while (!finished())
        pump();
}

void WindowLoop::handleEvents()
{
    Director* d = Director::getInstance();
    Renderer& r = m_frames.renderer();
#ifdef __EMSCRIPTEN__
    // The browser's back button.
    if (web::takeBackPress())
        d->getKeypadDispatcher()->dispatchBackClicked();
#endif
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // Makes finished() true by itself, whatever state the director is in.
            m_quit = true;
            d->end();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // m_mouseDown keeps downs and ups of the mouse touch in pairs: a second press without
            // a release is ignored, and so is a release with no press before it.
            if (e.button.button == SDL_BUTTON_LEFT && !m_mouseDown) {
                m_mouseDown = true;
                d->getTouchDispatcher()->handleTouchDown(kMouseTouch, r.windowToDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // Moving the pointer with no button held is not a touch, so nothing is sent.
            if (m_mouseDown)
                d->getTouchDispatcher()->handleTouchMove(kMouseTouch, r.windowToDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
                m_mouseDown = false;
                d->getTouchDispatcher()->handleTouchUp(kMouseTouch, r.windowToDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0;
            int y = 0;
            // The notches come from the event, but the place to zoom around is the pointer's
            // current position, asked for separately.
            SDL_GetMouseState(&x, &y);
            float steps = e.wheel.preciseY;
            // A flipped wheel reports the opposite sign; turning it back keeps positive as zoom
            // in.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                steps = -steps;
            d->getGestureDispatcher()->handleWheel(
                r.windowToDesign(static_cast<float>(x), static_cast<float>(y)), steps);
            break;
        }
        case SDL_FINGERDOWN:
            // Fingers are only remembered here, in SDL's normalised window coordinates, for
            // fingerMoved() to work out pinches; these cases send no touches themselves.
            m_fingers[e.tfinger.fingerId] = {e.tfinger.x, e.tfinger.y};
            break;
        case SDL_FINGERMOTION:
            fingerMoved(e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
            break;
        case SDL_FINGERUP:
            m_fingers.erase(e.tfinger.fingerId);
            break;
        case SDL_KEYDOWN:
            // Key repeats are skipped, so holding the key down goes back once and not through
            // several screens.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                  e.key.keysym.sym == SDLK_AC_BACK))
                d->getKeypadDispatcher()->dispatchBackClicked();
            break;
        case SDL_WINDOWEVENT:
            // A stopped animation makes pump() skip the frame, but events are still read, which is
            // how the restore that starts it again gets noticed.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                if (m_application)
                    m_application->enterBackground();
                d->stopAnimation();
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
                if (m_application)
                    m_application->enterForeground();
                d->startAnimation();
            }
            break;
        default:
            break;
        }
    }
}

void WindowLoop::fingerMoved(std::int64_t finger, float x, float y)
{
    auto moved = m_fingers.find(finger);
    // A move from a finger whose down was not seen, or which has already been lifted, has no
    // earlier point to compare with.
    if (moved == m_fingers.end())
        return;
    // With one finger, or three and more, the position is still stored, so that when exactly two
    // remain the first pinch is measured from where they are now and does not jump.
    if (m_fingers.size() != 2) {
        moved->second = {x, y};
        return;
    }
    const FingerPoint other = std::next(m_fingers.begin())->first == finger
                                  ? m_fingers.begin()->second
                                  : std::next(m_fingers.begin())->second;
    // Saved before the stored point is overwritten, as the old distance needs it.
    const FingerPoint before = moved->second;
    moved->second = {x, y};
    Renderer& r = m_frames.renderer();
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(r.window(), &w, &h);
    // Distances in window pixels: normalised coordinates stretch differently across and down.
    auto distance = [w, h](const FingerPoint& a, const FingerPoint& b) {
        // In a 1000 by 500 window a difference of 0.1 is 100 pixels across but only 50 down.
        return std::hypot((a.x - b.x) * static_cast<float>(w), (a.y - b.y) * static_cast<float>(h));
    };
    const float was = distance(before, other);
    const float now = distance(moved->second, other);
    // Fingers less than a pixel apart would give a huge or undefined ratio. The new point is
    // already stored, so the next move continues from it.
    if (was < 1.0f || now < 1.0f)
        return;
    const Vec2 centre = r.windowToDesign((x + other.x) / 2 * static_cast<float>(w),
                                         (y + other.y) / 2 * static_cast<float>(h));
    // The factor is relative to the previous event, not to the start of the pinch: going from 200
    // to 210 pixels sends 1.05, and successive factors multiply up.
    Director::getInstance()->getGestureDispatcher()->handlePinch(centre, now / was);
}

void WindowLoop::pump()
{
    Director* d = Director::getInstance();
    handleEvents();
    if (d->isAnimating() || d->isEnded())
        d->mainLoop();
#ifdef __EMSCRIPTEN__
    // In the browser the display paces the frames: the page gets its turn (events, fetches,
    // drawing) and the loop goes on at the next animation frame.
    web::frameEnded();
    // Asked again because the frame just run may have ended the game, and then there is no next
    // frame to wait for.
    if (!finished())
        web::nextAnimationFrame();
    return;
#endif
    // Pace to the animation interval (the present may already wait for the display).
    std::uint64_t interval = static_cast<std::uint64_t>(std::llround(d->getAnimationInterval() * 1000.0));
    // Taken after the frame's work, so the time already spent shortens the delay.
    std::uint64_t now = SDL_GetTicks64();
    if (m_nextFrame == 0 || now > m_nextFrame + 250)
        m_nextFrame = now;
    // Counts on from the time that was due, not from now, so a late frame is made up for: due at
    // 1000, now 1010, interval 17 gives 1017 and a delay of 7 ms. On the first pass, or more than
    // 250 ms behind, the count restarts from now, so a long pause is not followed by a burst of
    // frames.
    m_nextFrame += interval;
    if (m_nextFrame > now)
        SDL_Delay(static_cast<Uint32>(m_nextFrame - now));
}

void WindowLoop::wait(double seconds)
{
    double interval = Director::getInstance()->getAnimationInterval();
    // Rounds to the nearest frame and keeps no remainder: at 1/60 s, 0.5 s is 30 frames and 0.005
    // s is none. The wait is cut short when the game finishes.
    long frames = std::lround(seconds / interval);
    for (long i = 0; i < frames && !finished(); ++i)
        pump();
}

void WindowLoop::touchDown(const Vec2& location)
{
    // The script's touch has its own id and leaves m_mouseDown alone, so a real mouse moving over
    // the window does not drag it.
    Director::getInstance()->getTouchDispatcher()->handleTouchDown(kScriptTouch, location);
}

void WindowLoop::touchMove(const Vec2& location)
{
    Director::getInstance()->getTouchDispatcher()->handleTouchMove(kScriptTouch, location);
}

void WindowLoop::touchUp(const Vec2& location)
{
    Director::getInstance()->getTouchDispatcher()->handleTouchUp(kScriptTouch, location);
}

void WindowLoop::back() { Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked(); }

bool WindowLoop::screenshot(const std::string& path, std::string& error)
{
    // In a window the picture is what the window shows.
    Image image = m_frames.captureScreen();
    // A failed capture and a failed write end in the same message; on success the error text is
    // left as it was.
    if (!image.empty() && image.savePNG(path, false))
        return true;
    error = "cannot save the screenshot to " + path;
    return false;
}

bool WindowLoop::finished() const { return m_quit || Director::getInstance()->isEnded(); }

} // namespace ke
