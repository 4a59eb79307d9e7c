#pragma once
// The engine's application class. The host (phone entry point, desktop runner, test harness)
// constructs exactly one derived object and calls run(), which calls the launch handler once;
// the host reports pause and resume through the background and foreground handlers.

namespace nv {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null when none exists.
    static Application* instance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Calls the launch handler once; later calls answer what the first launch answered.
    bool run();
    bool launched() const { return m_launched; }

private:
    bool m_launched = false;
    bool m_launchResult = false;
};

} // namespace nv
