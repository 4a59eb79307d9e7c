#include "platform/Application.hpp"

#include "platform/Log.hpp"

namespace nv {

namespace {
Application* g_application = nullptr;
} // namespace

Application::Application()
{
    if (g_application)
        log("Application: a second application object replaces the first");
    g_application = this;
}

Application::~Application()
{
    if (g_application == this)
        g_application = nullptr;
}

Application* Application::instance()
{
    return g_application;
}

bool Application::run()
{
    if (!m_launched) {
        m_launched = true;   // set first: a launch handler that calls run() again must not recurse
        m_launchResult = applicationDidFinishLaunching();
    }
    return m_launchResult;
}

} // namespace nv
