#include "Client.hpp"

#include "Explorer.hpp"

#include "Hooks.hpp"
#include "Replay.hpp"
#include "Shots.hpp"

#include "app/AppConfig.hpp"
#include "app/GameApp.hpp"
#include "app/SessionRecording.hpp"
#include "game/Startup.hpp"
#include "battle/Rand48.hpp"
#include "DesktopJavaSide.hpp"
#include "net/JavaSide.hpp"
#include "platform/Content.hpp"
#include "platform/Director.hpp"
#include "platform/Http.hpp"
#include "platform/Inspector.hpp"
#include "platform/Log.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Paths.hpp"
#include "platform/PrivateFiles.hpp"
#include "platform/SessionTap.hpp"
#include "platform/SettingsStore.hpp"
#include "platform/SoundEngine.hpp"
#include "platform/TextMetrics.hpp"
#include "platform/render/Fonts.hpp"
#include "record/Recorder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <thread>

#ifndef NOVAREN_SOURCE_DIR
#define NOVAREN_SOURCE_DIR "."
#endif

namespace host {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// A frame that took longer than this (a debugger stop, a suspended terminal) counts as this
// long, so the game does not jump ahead by minutes.
constexpr double kLongestFrame = 0.25;
constexpr int kInterrupted = 130;

std::string defaultAssetDir()
{
    return (std::filesystem::path(NOVAREN_SOURCE_DIR) / "assets").string();
}

// Lines typed at the prompt, read on their own thread so the game keeps running meanwhile.
struct PromptInput {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool closed = false;
};

} // namespace

std::atomic<bool> Client::s_stop{false};

void Client::requestStop()
{
    s_stop = true;
}

Client::Client(ClientOptions options, std::ostream& events)
    : m_options(std::move(options)), m_events(m_options.events, events)
{
    for (const auto& kind : m_options.hiddenEvents)
        m_events.hide(kind);
}

Client::~Client()
{
    if (m_shots) {
        if (std::string error = m_shots->finish(); !error.empty())
            std::cerr << "novaren-client: no contact sheet: " << error << '\n';
        m_shots.reset();
    }
    shutdown();
    if (m_recorder)
        stopSessionRecording(*m_recorder);
}

bool Client::start()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The folder holds the saved login: owner-only when this creates it.
    if (!nv::makePrivateDir(m_options.dataDir, ec)) {
        std::cerr << "novaren-client: cannot create the data folder " << m_options.dataDir << ": " << ec.message()
                  << '\n';
        return false;
    }
    nv::Paths::setDataDir(m_options.dataDir);
    nv::Paths::setAssetDir(m_options.assetDir.empty() ? defaultAssetDir() : m_options.assetDir);
    if (!fs::is_directory(nv::Paths::assetDir())) {
        std::cerr << "novaren-client: no asset folder at " << nv::Paths::assetDir() << '\n';
        return false;
    }

    // Engine lines go to a file: standard output is the event stream, standard error the
    // runner's own complaints.
    // The log tells what the player did: it is the player's alone, and an older log that others
    // could read loses those rights.
    nv::makePrivateDir((fs::path(m_options.dataDir) / "logs").string(), ec);
    const fs::path logPath = fs::path(m_options.dataDir) / "logs" / "client.log";
    if (!nv::makePrivateFile(logPath.string())) {
        std::cerr << "novaren-client: cannot create the log " << logPath.string() << ": " << std::strerror(errno) << '\n';
        return false;
    }
    m_logFile.open(logPath, std::ios::app);
    const bool verbose = m_options.verbose;
    nv::setLogSink([this, verbose](const std::string& line) {
        std::lock_guard lock(m_logMutex);
        if (m_logFile)
            m_logFile << line << '\n' << std::flush;
        if (verbose)
            std::cerr << line << '\n';
    });
    m_logSinkSet = true;

    AppConfig::destroyInstance();
    AppConfig& config = AppConfig::instance();
    config.serverHost = m_options.server;
    if (!m_options.keyTable.empty())
        config.keyTableFile = fs::absolute(m_options.keyTable, ec).string();
    if (wire::KeyTableLoad keys = config.loadKeyTable(); !keys) {
        std::cerr << "novaren-client: " << keys.error << " (give the server's table with --key-table FILE)\n";
        return false;
    }

    m_realTime = m_options.realTime;
    m_wait = std::make_unique<NetworkWait>(
        std::chrono::milliseconds(static_cast<long long>(m_options.networkWaitSeconds * 1000.0)),
        NetworkWait::Probe{[] {
                               GameApp* app = GameApp::shared();
                               return app && app->isNetworkDialogShown();
                           },
                           [] { return nv::MainQueue::instance().pending(); },
                           [] {
                               nv::HttpClient* http = nv::HttpClient::existing();
                               return http ? http->inFlight() : std::size_t{0};
                           },
                           // The socket's reader posts what arrives: wake on that, not on a poll.
                           [](std::chrono::milliseconds d) { nv::MainQueue::instance().waitForWork(d); },
                           {}});

    if (m_replayer) {
        if (std::string why = m_replayer->keyTableRefusal(); !why.empty()) {
            std::cerr << "novaren-client: the session cannot be replayed: " << why << '\n';
            return false;
        }
        // No network: the file answers. The data folder starts with the recording's settings.
        if (!m_replaySettingsSeeded) {
            m_replaySettingsSeeded = true;
            nv::SettingsStore& store = nv::SettingsStore::instance();
            for (const rec::Setting& s : m_replayer->settings()) {
                if (const auto* n = std::get_if<std::int32_t>(&s.value))
                    store.setIntegerForKey(s.key, *n);
                else
                    store.setStringForKey(s.key, std::get<std::string>(s.value));
            }
            store.flush();
        }
        m_side = std::make_shared<ObservingJavaSide>(m_replayer->javaSide(), m_events, m_wait.get());
        setJavaSide(m_side);
        m_replayer->install();
    } else {
        DesktopJavaSide::Options sideOptions{
            DesktopDevice::fromConfig(config),
            std::chrono::milliseconds(static_cast<long long>(m_options.connectTimeoutSeconds * 1000.0)),
            m_options.port};
        m_desktop = std::make_shared<DesktopJavaSide>(sideOptions);
        m_desktop->setServiceListener([this](const std::string& service, const std::string& argument) {
            if (service == "kakaoRun")
                m_events.kakaoInvite(std::atoi(argument.c_str()));
            else
                m_events.openUrl(argument);
        });
        m_side = std::make_shared<ObservingJavaSide>(m_desktop, m_events, m_wait.get());
        m_side->setReportedPort(m_options.port);
        setJavaSide(m_side);
    }

    // The recorder wraps the Java side the runner reports through and hears every input from
    // the start on; a restart keeps it and its ring.
    if (!m_options.recordFile.empty() && !m_replayer) {
        if (!m_recorder) {
            SessionRecordingOptions recording;
            recording.ring.minutes = m_options.recordMinutes;
            recording.ring.byteCap = m_options.recordBytes;
            recording.facts = {{"text-metrics", m_options.fontMetrics ? "font" : "fixed"},
                               {"server", m_options.server}};
            recording.crashPath = m_options.recordFile;
            m_recorder = startSessionRecording(recording);
            rec::Recorder::installCrashHandlers();
        } else {
            attachSessionRecording(*m_recorder);
        }
    }

    nv::Director& director = nv::Director::instance();
    m_events.setClock([] {
        nv::Director* d = nv::Director::existing();
        return d ? d->getTotalTime() : 0.0;
    });
    installEngineHooks(m_events);

    // A restart keeps the runner: it is the one asking for it.
    if (!m_runner)
        m_runner = std::make_unique<ScriptRunner>(*this, m_events, ScriptRunner::Options{m_options.untilSeconds});
    if (m_options.battleSeed)
        setBattleSeedOverride(*m_options.battleSeed);

    if (m_options.fontMetrics) {
        // Before the first label: every label measures itself when its text is set.
        std::string fontError;
        const std::string font = nv::render::findKoreanFont();
        if (auto fonts = font.empty() ? nullptr : nv::render::Fonts::open(font, fontError))
            nv::setTextMetrics(std::make_shared<nv::render::FontMetrics>(std::move(fonts)));
    }
    // Kept over a restart, like the runner: the pictures go on being numbered.
    if (!m_shots && (!m_options.shotsDir.empty() || !m_options.contactSheet.empty()))
        m_shots = std::make_unique<Shots>(Shots::Options{m_options.shotsDir, m_options.artDir, m_options.contactSheet});

    novarenStartApplication(800, 480);
    if (!GameApp::shared()) {
        std::cerr << "novaren-client: the application did not start\n";
        return false;
    }
    wrapBridgeCallbacks(m_events, m_wait.get());
    m_started = true;
    // The first frame applies the launch's scene change, so the game is on screen at time 0.
    director.mainLoop(0.0f);
    m_lastFrame = std::chrono::steady_clock::now();
    return true;
}

bool Client::finishRecording(const std::string& reason)
{
    if (!m_recorder)
        return true;
    std::string error;
    const bool ok = m_recorder->writeTo(m_options.recordFile, reason, error);
    if (!ok)
        std::cerr << "novaren-client: the session file was not written: " << error << '\n';
    else
        m_events.note("session recorded in " + m_options.recordFile);
    return ok;
}

void Client::shutdown()
{
    // Also after a start that stopped half-way: every step is safe when its part never began.
    if (m_started) {
        m_started = false;
        novarenShutdownApplication();
    }
    setBattleSeedOverride(std::nullopt);
    if (nv::Director::existing()) {
        removeEngineHooks();
        nv::Director::destroyInstance();
        nv::SoundEngine::destroyInstance();
        nv::SettingsStore::destroyInstance();
        // Fetches still in flight are cancelled; their answers go with the queue, not to the
        // next start's screens.
        nv::HttpClient::destroyInstance();
        nv::MainQueue::destroyInstance();
    }
    if (m_side) {
        setJavaSide(nullptr);
        m_side.reset();
    }
    if (m_desktop) {
        m_desktop->close();
        m_desktop.reset();
    }
    AppConfig::destroyInstance();
    if (m_options.fontMetrics)
        nv::setTextMetrics(nullptr);
    if (m_logSinkSet) {
        // The sink points into this object.
        nv::setLogSink({});
        m_logSinkSet = false;
    }
    if (m_logFile.is_open())
        m_logFile.close();
}

bool Client::restart(std::string& error)
{
    if (!m_started || !nv::Director::existing()) {
        error = "the application is not running";
        return false;
    }
    // Also after the game ended itself (its exit dialog): the player starts it again.
    // As a phone closes an app: it goes to the background, what the settings store holds is
    // written, then the process ends. The next start finds the same data folder.
    if (nv::SessionTap* tap = nv::sessionTap())
        tap->lifecycle(nv::TapLifecycle::Restart, 0, 0);
    novarenEnterBackground();
    if (!nv::SettingsStore::instance().flush())
        m_events.note("the settings store could not be written before the restart");
    m_events.note("restart: the application closes and starts again");
    const bool realTime = m_realTime;   // the prompt runs in real time whatever the options say
    shutdown();
    if (!start()) {
        error = "the application did not start again";
        return false;
    }
    m_realTime = realTime;
    return true;
}

// ---- Frames ------------------------------------------------------------------------------------

void Client::step()
{
    if (m_realTime)
        stepRealTime();
    else
        stepVirtual();
    if (m_shots)
        if (nv::Director* d = nv::Director::existing())
            m_shots->afterFrame(d->getTotalTime(), sceneName(d->getRunningScene()));
}

void Client::stepVirtual()
{
    if (m_wait->beforeFrame() == NetworkWait::Result::TimedOut)
        m_events.note("no answer from the server within " +
                      std::to_string(static_cast<int>(m_options.networkWaitSeconds)) +
                      " s of real time; the game clock runs on");
    novarenStepFrame(kFrame);
}

void Client::stepRealTime()
{
    using namespace std::chrono;
    const auto due = m_lastFrame + duration_cast<steady_clock::duration>(duration<double>(kFrame));
    std::this_thread::sleep_until(due);
    const auto t = steady_clock::now();
    const double dt = std::min(duration<double>(t - m_lastFrame).count(), kLongestFrame);
    m_lastFrame = t;
    novarenStepFrame(dt);
}

double Client::now() const
{
    nv::Director* d = nv::Director::existing();
    return d ? d->getTotalTime() : 0.0;
}

bool Client::ended() const
{
    nv::Director* d = nv::Director::existing();
    return s_stop || !d || d->hasEnded();
}

// ---- Modes -------------------------------------------------------------------------------------

int Client::fail(const ScriptCommand* command, const std::string& reason)
{
    std::string where = command && command->line > 0 ? "line " + std::to_string(command->line) + ": " : "";
    m_events.note("failed: " + where + reason);
    std::cerr << "novaren-client: " << where << reason << '\n';
    if (m_started) {
        std::cerr << "---- the screen at that moment ----\n" << nv::Inspector::dumpText();
    }
    return 1;
}

std::string Client::finishPictures()
{
    if (!m_shots)
        return {};
    std::string error = m_shots->flush();
    return error.empty() ? error : "a picture was not written: " + error;
}

int Client::runScript(std::istream& script, const std::string& name)
{
    // Pictures are written on their own thread. A program that feeds the script line by line
    // reads the pictures of the commands so far as soon as it sends the next: before each read
    // from standard input they are finished; a script file runs on without waiting.
    const bool fed = &script == &std::cin;
    std::string line;
    int number = 0;
    for (;;) {
        if (fed)
            if (std::string error = finishPictures(); !error.empty())
                return fail(nullptr, error);
        if (!std::getline(script, line))
            break;
        ++number;
        ParsedLine parsed = parseScriptLine(line, number, m_options.variables);
        if (!parsed.ok()) {
            ScriptCommand where;
            where.line = number;
            return fail(&where, name + ": " + parsed.error);
        }
        if (!parsed.command)
            continue;
        ScriptOutcome outcome = m_runner->run(*parsed.command);
        if (s_stop) {
            m_events.note("interrupted");
            return kInterrupted;
        }
        if (outcome.status == ScriptOutcome::Status::Failed)
            return fail(&*parsed.command, outcome.message);
        if (outcome.status == ScriptOutcome::Status::Quit)
            break;
    }
    if (std::string error = finishPictures(); !error.empty())
        return fail(nullptr, error);
    return 0;
}

int Client::runInteractive()
{
    m_realTime = true;
    auto input = std::make_shared<PromptInput>();
    // Detached: a blocked read of the terminal cannot be interrupted; the thread holds only the
    // shared input record.
    std::thread([input] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard lock(input->mutex);
            input->lines.push_back(line);
        }
        std::lock_guard lock(input->mutex);
        input->closed = true;
    }).detach();

    auto prompt = [] { std::cout << "novaren> " << std::flush; };
    prompt();
    while (!s_stop) {
        std::optional<std::string> line;
        bool closed = false;
        {
            std::lock_guard lock(input->mutex);
            if (!input->lines.empty()) {
                line = std::move(input->lines.front());
                input->lines.pop_front();
            }
            closed = input->closed && input->lines.empty();
        }
        if (!line) {
            if (closed)
                return 0;
            stepRealTime();
            continue;
        }
        ParsedLine parsed = parseScriptLine(*line, 0, m_options.variables);
        if (!parsed.ok()) {
            std::cerr << "novaren-client: " << parsed.error << '\n';
        } else if (parsed.command) {
            ScriptOutcome outcome = m_runner->run(*parsed.command);
            if (outcome.status == ScriptOutcome::Status::Quit)
                return 0;
            if (outcome.status == ScriptOutcome::Status::Failed)
                std::cerr << "novaren-client: " << outcome.message << '\n';
            if (std::string error = finishPictures(); !error.empty())
                std::cerr << "novaren-client: " << error << '\n';
            if (parsed.command->kind != ScriptCommand::Kind::Dump)
                m_runner->dumpScreen();
        }
        prompt();
    }
    return kInterrupted;
}

int Client::runExplore(const ExploreOptions& options, std::ostream& report)
{
    ExploreOptions withVariables = options;
    for (const char* name : {"ID", "PW"})
        if (auto it = m_options.variables.find(name); it != m_options.variables.end())
            withVariables.variables[name] = it->second;
    Explorer explorer(
        *this, *m_runner, m_events, [this] { return m_wait ? m_wait->outstanding() : 0; }, std::move(withVariables),
        report);
    explorer.interrupted = [] { return s_stop.load(); };
    const int status = explorer.run();
    return s_stop ? kInterrupted : status;
}

void Client::replayStep(double dt)
{
    novarenStepFrame(dt);
    if (m_shots)
        if (nv::Director* d = nv::Director::existing())
            m_shots->afterFrame(d->getTotalTime(), sceneName(d->getRunningScene()));
}

int Client::runReplay(std::optional<std::uint32_t> untilFrame, bool dumpAtEnd)
{
    Replayer::Host host;
    host.step = [this](double dt) { replayStep(dt); };
    host.restart = [this](std::string& error) { return restart(error); };
    while (!s_stop && m_replayer->advance(host, untilFrame) == Replayer::Outcome::Running) {
    }
    if (s_stop) {
        m_events.note("interrupted");
        return kInterrupted;
    }
    if (dumpAtEnd && m_started)
        m_runner->dumpScreen();
    if (m_replayer->outcome() == Replayer::Outcome::Diverged) {
        m_events.note("replay diverged: " + m_replayer->message());
        std::cerr << "novaren-client: the replay parted ways with the recording at " << m_replayer->message() << '\n';
        return 1;
    }
    m_events.note(m_replayer->message());
    return 0;
}

int Client::runRealTime()
{
    m_realTime = true;
    while (!ended())
        stepRealTime();
    return s_stop ? kInterrupted : 0;
}

} // namespace host
