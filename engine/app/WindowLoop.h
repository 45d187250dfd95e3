// The main loop in a window: SDL events to touches and the back key, frames in real time.
#pragma once

#include "engine/app/ScriptDriver.h"

#include <cstdint>
#include <map>

namespace ke {

class Application;
class FrameRenderer;

/**
 * The mouse is touch 0 (held left button), Escape, Backspace and the Android back key are the
 * back key, closing the window ends the director. The mouse wheel and two fingers on a touch
 * screen (their distance changing) are the zoom gestures, at the pointer and midway between the
 * fingers. Hiding or minimising the window sends the application to the background (frames stop)
 * and showing it brings it back. Script touches use their own touch id, so they never mix with the
 * mouse. Frames are paced to the animation interval.
 */
class WindowLoop final : public ScriptDriver {
public:
    WindowLoop(FrameRenderer& frames, Application* application) : m_frames(frames), m_application(application) {}

    /** Runs frames until the window is closed or the game ends. */
    void run();
    /** One frame: events, a director frame (unless in the background), pacing. */
    void pump();

    void wait(double seconds) override;
    void frame() override { pump(); }
    void touchDown(const Vec2& location) override;
    void touchMove(const Vec2& location) override;
    void touchUp(const Vec2& location) override;
    void back() override;
    bool screenshot(const std::string& path, std::string& error) override;
    bool finished() const override;

private:
    static constexpr int kMouseTouch = 0;
    static constexpr int kScriptTouch = 1;
    void handleEvents();
    /** A finger of a touch screen moved: with exactly two down, a pinch event from their distance. */
    void fingerMoved(std::int64_t finger, float x, float y);

    FrameRenderer& m_frames;
    Application* m_application;
    bool m_quit = false;
    bool m_mouseDown = false;
    std::uint64_t m_nextFrame = 0;
    // Fingers down on a touch screen (normalised window coordinates), for the pinch.
    struct FingerPoint {
        float x;
        float y;
    };
    std::map<std::int64_t, FingerPoint> m_fingers;
};

} // namespace ke
