#pragma once
// The desktop runner's client: the game library with the desktop Java side, driven frame by
// frame in real time (60 frames a second) or in virtual time for scripts.
//
//   Client client(options, std::cout);
//   if (!client.start()) return 2;        // paths, settings, Java side, the application
//   return client.runScript(file);         // or runInteractive(), runRealTime()
//
// Engine log lines go to "logs/client.log" in the data folder (and to standard error with
// `verbose`); standard output carries only the event stream.

#include "Events.hpp"
#include "NetworkWait.hpp"
#include "Script.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DesktopJavaSide;
union SDL_Event;
namespace rec {
class Recorder;
}

namespace host {

class ObservingJavaSide;
class Replayer;
class Shots;
struct ExploreOptions;

struct ClientOptions {
    std::string server = "127.0.0.1";
    int port = 0;                        // 0: the game's port (60015)
    std::string dataDir = "novaren-data";
    std::string assetDir;                // empty: the repository's assets/
    std::string keyTable;                // empty: the settings file's
    std::optional<std::uint64_t> battleSeed;   // every battle's seed instead of the clock
    EventFormat events = EventFormat::Text;
    bool realTime = false;               // scripts in real time too
    bool verbose = false;                // log lines also to standard error
    double untilSeconds = 15.0;          // default limit of `until`
    double networkWaitSeconds = 10.0;    // real time to wait for an answer before game time runs on
    double connectTimeoutSeconds = 5.0;
    ScriptVariables variables;
    std::vector<std::string> hiddenEvents;   // kinds left out of the stream (EventLog::hide)
    // Pictures (Shots.hpp): the automatic pictures' folder, the art, the contact sheet.
    std::string shotsDir;
    std::string artDir;
    std::string contactSheet;
    // Labels measured with the real font (when installed) instead of the fixed metrics.
    bool fontMetrics = false;
    // The flight recorder (--record FILE): the session file written at the end, at a crash and
    // after an error in the game loop; the ring's minutes and bytes.
    std::string recordFile;
    double recordMinutes = 30;
    std::size_t recordBytes = std::size_t{64} << 20;
};

class Client : public ScriptHost {
public:
    Client(ClientOptions options, std::ostream& events);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sets everything up and launches the application; false (with the reason on standard
    // error) when it cannot start.
    bool start();

    // Runs a script to its end; the exit status: 0 when it ran through (or quit), 1 when a
    // command failed or a line is malformed.
    int runScript(std::istream& script, const std::string& name);
    // Commands from standard input at a prompt, the game running in real time meanwhile.
    int runInteractive();
    // Waits for the pictures handed to the writer's thread; the failure, if one was not written.
    std::string finishPictures();
    // No script: the game runs in real time until it ends or the runner is interrupted.
    int runRealTime();
    // The game in an 800 x 480 window, in real time: the mouse touches, Escape is the back key,
    // the keyboard types into the focused text box (Window.cpp).
    int runWindow();
    // The explorer (Explorer.hpp) from the screen as it is: after a script's prelude, or from
    // the start.
    int runExplore(const ExploreOptions& options, std::ostream& report);

    // ScriptHost
    void step() override;
    double now() const override;
    bool ended() const override;
    bool restart(std::string& error) override;
    std::string shot(const std::string& file) override;

    // Asks the loops to stop at the next frame (signal handlers).
    static void requestStop();

    // Writes the recording (--record) with why it ends; false with the reason on standard error.
    bool finishRecording(const std::string& reason);

    // Replays a session file instead of playing against a server (set before start(); the data
    // folder then starts with the recording's settings). runReplay() answers 0 when the replay
    // matched the recording to its end (or to `untilFrame`), 1 at the first difference.
    void setReplay(std::shared_ptr<Replayer> replayer) { m_replayer = std::move(replayer); }
    int runReplay(std::optional<std::uint32_t> untilFrame, bool dumpAtEnd);
    // The replay in the window, at its recorded speed (Space pauses, the right arrow steps).
    int runReplayWindow(std::optional<std::uint32_t> untilFrame) { return runWindowLoop(&untilFrame); }
    rec::Recorder* recorder() const { return m_recorder.get(); }

private:
    int fail(const ScriptCommand* command, const std::string& reason);
    void stepRealTime();
    void stepVirtual();
    void shutdown();
    // The window's loop; with `replayUntil` it shows the replay instead of taking input.
    int runWindowLoop(const std::optional<std::uint32_t>* replayUntil);
    bool replayWindowEvent(const SDL_Event& e, bool& paused, bool& stepOne);
    // One recorded frame step, with the automatic pictures.
    void replayStep(double dt);

    ClientOptions m_options;
    EventLog m_events;
    std::unique_ptr<NetworkWait> m_wait;
    std::shared_ptr<DesktopJavaSide> m_desktop;
    std::shared_ptr<ObservingJavaSide> m_side;
    std::unique_ptr<ScriptRunner> m_runner;
    std::unique_ptr<Shots> m_shots;
    std::unique_ptr<rec::Recorder> m_recorder;
    std::shared_ptr<Replayer> m_replayer;
    bool m_replaySettingsSeeded = false;
    std::ofstream m_logFile;
    std::mutex m_logMutex;
    bool m_realTime = false;
    bool m_started = false;
    bool m_logSinkSet = false;
    std::chrono::steady_clock::time_point m_lastFrame;
    static std::atomic<bool> s_stop;
};

} // namespace host
