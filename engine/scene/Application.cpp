// The application object and its lifecycle hooks.
#include "engine/scene/Application.h"

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

namespace ke {

namespace {
Application* g_instance = nullptr;
}

Application::Application()
{
    if (g_instance) {
        Log::warning("Application: a second application object replaces the first");
    }
    g_instance = this;
}

Application::~Application()
{
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

Application* Application::getInstance()
{
    return g_instance;
}

void Application::enterBackground()
{
    if (!m_inBackground) {
        m_inBackground = true;
        applicationDidEnterBackground();
        // A process in the background may be ended without another frame.
        UserDefault::commitNow();
    }
}

void Application::enterForeground()
{
    if (m_inBackground) {
        m_inBackground = false;
        applicationWillEnterForeground();
    }
}

} // namespace ke
