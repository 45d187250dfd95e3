// The application object: the game derives from it to get launch, background and foreground hooks.
#pragma once

namespace ke {

/**
 * One per process. The platform layer creates the game's subclass, calls
 * applicationDidFinishLaunching() once the window (or the headless backend) exists, and calls
 * enterBackground()/enterForeground() when the app is hidden or shown again.
 */
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /** The application object, or null before one is created. */
    static Application* getInstance();

    /** Builds the first scene; return false to quit. */
    virtual bool applicationDidFinishLaunching() = 0;
    /** The app went to the background (window hidden or minimised). */
    virtual void applicationDidEnterBackground() {}
    /** The app came back to the foreground. */
    virtual void applicationWillEnterForeground() {}

    /**
     * Called by the platform layer; forwards to the hooks (only on a real change of state). Going
     * to the background commits the settings store's pending changes after the hook ran.
     */
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return m_inBackground; }

private:
    bool m_inBackground = false;
};

} // namespace ke
