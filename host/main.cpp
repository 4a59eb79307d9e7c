// novaren-client: the game on the desktop, against a game server, in real time or from a script.
//
//   novaren-client --server 127.0.0.1 --key-table var/keytable.bin --script scripts/play.script
//   novaren-client --interactive --events json
//   novaren-client --server 127.0.0.1 --key-table var/keytable.bin --window
//   novaren-client --script join.script --explore 500 --seed 3 --server-db var/novaren.db
//
// Exit status: 0 when the run went through, 1 when a script command failed, 2 when the client
// could not start, 130 when interrupted.

#include "Client.hpp"
#include "Events.hpp"
#include "Explorer.hpp"
#include "Replay.hpp"

#include "record/SessionFormat.hpp"
#include "record/SessionRecords.hpp"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// Runs in signal context, where few calls are allowed, so it only passes the request on. The run
// then ends by returning to main, which still does its closing work, and a run that returns 130 is
// recorded as "interrupted".
extern "C" void onSignal(int)
{
    host::Client::requestStop();
}

} // namespace

// Works in three stages: declare and parse the options, turn the raw strings into ClientOptions,
// then run exactly one mode. A replay is a branch of its own that returns early, with its own
// client and data folder. The other modes share one client and end in finishRecording(). Whatever
// is wrong with the arguments or input files is meant to end with 2 before a client exists.
int main(int argc, char** argv)
{
    CLI::App app{"novaren-client: the game on the desktop, in real time or from a script"};
    host::ClientOptions options;
    std::string script;
    bool interactive = false;
    std::string events = "text";
    std::vector<std::string> variables;
    std::uint64_t battleSeed = 0;

    // Options are bound by reference, so a variable holds just its default until parse() has run.
    // capture_default_str() copies the value of this moment into the help text, so a default must
    // be set before its option is declared.
    app.add_option("--server", options.server, "game server host (port 60015)")->capture_default_str();
    app.add_option("--port", options.port, "connect to this port instead of 60015 (local test servers)")
        ->check(CLI::Range(1, 65535));
    app.add_option("--data-dir", options.dataDir, "settings store, password key and logs")->capture_default_str();
    app.add_option("--assets", options.assetDir, "content folder (default: the repository's assets/)");
    app.add_option("--key-table", options.keyTable, "the 320-byte scramble table the server uses");
    // Goes into a local first, and the option pointer is kept, because 0 is a valid seed: count()
    // tells "--battle-seed 0" from no seed at all.
    auto* seed = app.add_option("--battle-seed", battleSeed, "seed of every battle's random draws (replays)");
    app.add_option("--script", script, "run the commands of FILE (- for standard input) in virtual time");
    app.add_flag("--interactive", interactive, "type the commands at a prompt; the screen is shown after each");
    app.add_flag("--real-time", options.realTime, "run a script in real time instead of virtual time");
    app.add_option("--events", events, "event stream format")->check(CLI::IsMember({"text", "json"}))->capture_default_str();
    app.add_option("--var", variables, "NAME=VALUE: replaces ${NAME} in script lines");
    app.add_option("--quiet", options.hiddenEvents,
                   "leave these events out of the stream: sound, effects (sound effects only), request, ...")
        ->check(CLI::IsMember(host::EventLog::hideableKinds()));
    app.add_option("--until-limit", options.untilSeconds, "seconds an until waits when the line gives none")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--net-wait", options.networkWaitSeconds,
                   "real seconds to wait for an answer before game time runs on (script mode)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--connect-timeout", options.connectTimeoutSeconds, "seconds a connection attempt may take")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_flag("--verbose", options.verbose, "also write the engine's log lines to standard error");
    bool window = false;
    app.add_flag("--window", window, "play in an 800 x 480 window: the mouse touches, Escape is the back key");
    app.add_option("--shots", options.shotsDir,
                   "save a numbered picture in DIR whenever the screen changes; `shot FILE` saves there too");
    app.add_option("--art", options.artDir, "draw the real pictures from DIR (image/... as the screens name them)");
    app.add_option("--contact-sheet", options.contactSheet, "at the end, the `shot` pictures in one grid (PNG)");
    std::string metrics = "font";
    app.add_option("--text-metrics", metrics, "measure labels with the real font (when installed) or the fixed metrics")
        ->check(CLI::IsMember({"font", "fixed"}))
        ->capture_default_str();
    host::ExploreOptions explore;
    auto* exploreOption = app.add_option("--explore", explore.actions,
                                         "play ACTIONS random actions a player could take (after --script, if given), "
                                         "checking after each; 1 on a finding")
                              ->check(CLI::PositiveNumber);
    app.add_option("--seed", explore.seed, "the explorer's seed")->capture_default_str();
    app.add_option("--server-db", explore.serverDb, "the explorer checks the top bar against this server database");
    app.add_option("--server-log", explore.serverLog, "the explorer reports the refusals this server log shows");
    app.add_option("--record", options.recordFile,
                   "record the session into FILE (written at the end, at a crash or a game loop error)");
    app.add_option("--record-minutes", options.recordMinutes, "the recorder keeps this many minutes of game time")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    // Accepts 65536 (64 KiB) to 17179869184 (16 GiB). The size_t{1} matters: shifting a plain
    // 32-bit int by 34 would be undefined.
    app.add_option("--record-bytes", options.recordBytes, "and at most this many bytes")
        ->check(CLI::Range(std::size_t{1} << 16, std::size_t{1} << 34))
        ->capture_default_str();
    std::string replay;
    std::uint32_t untilFrame = 0;
    bool anyBuild = false;
    bool dumpAtEnd = false;
    bool listRecords = false;
    // The options below name this one in needs(), which looks the name up at once and throws when
    // it is not registered yet, so --replay has to be declared before them.
    app.add_option("--replay", replay, "play the session FILE back: no server, no network, every sent packet compared");
    auto* until = app.add_option("--until-frame", untilFrame, "stop the replay after frame N")->needs("--replay");
    app.add_flag("--any-build", anyBuild, "replay a file another build recorded")->needs("--replay");
    app.add_flag("--dump", dumpAtEnd, "show the screen (as `dump` does) where the replay stops")->needs("--replay");
    app.add_flag("--replay-list", listRecords, "list the file's records instead of replaying them")->needs("--replay");
    // excludes() works in both directions, so each pair is stated once. What stays allowed is
    // deliberate in the dispatch below: --replay with --window, and --explore with --script.
    app.get_option("--replay")->excludes("--script")->excludes("--interactive")->excludes("--record");
    exploreOption->excludes("--replay");
    app.get_option("--script")->excludes("--interactive");
    exploreOption->excludes("--interactive")->excludes("--window");
    app.get_option("--window")->excludes("--interactive")->excludes("--script");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error and returns 0 for --help. CLI11's various error
        // codes are folded into 2, since 1 stands for a failed run.
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    // IsMember has already refused other words, so anything that is not "json" here is "text".
    options.events = events == "json" ? host::EventFormat::Json : host::EventFormat::Text;
    options.fontMetrics = metrics == "font";
    if (seed->count() > 0)
        options.battleSeed = battleSeed;
    for (const auto& v : variables) {
        // Splits at the first equals sign: "A=b=c" sets A to "b=c" and "A=" sets it to an empty
        // value, while "A" and "=b" are refused. A name given twice keeps its last value.
        const auto eq = v.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::cerr << "novaren-client: --var needs NAME=VALUE, got " << v << '\n';
            return 2;
        }
        options.variables[v.substr(0, eq)] = v.substr(eq + 1);
    }

    // Opened before any client starts, so an unreadable script fails without a connection being
    // tried. The stream lives at this level because runScript() reads from it much later.
    std::ifstream file;
    if (!script.empty() && script != "-") {
        file.open(script);
        if (!file) {
            std::cerr << "novaren-client: cannot read the script " << script << '\n';
            return 2;
        }
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    if (!replay.empty()) {
        rec::ReadResult read = rec::readSessionFile(replay);
        if (!read) {
            std::cerr << "novaren-client: " << replay << " cannot be read: " << read.error.message << " (at byte "
                      << read.error.offset << ")\n";
            return 2;
        }
        // Listing comes before the refusal() check, so a file from another build can be listed
        // without --any-build.
        if (listRecords) {
            const rec::SessionHeader& h = read.file->header;
            std::cout << "recorded by " << h.buildId << ", format version " << h.version << ", "
                      << read.file->records.size() << " records in " << read.file->blocks << " blocks\n";
            for (const rec::Fact& f : h.facts)
                std::cout << f.key << ": " << f.value << '\n';
            for (const rec::Record& r : read.file->records)
                std::cout << rec::describe(r.kind, r.frame, r.payload) << '\n';
            return 0;
        }
        // The session is moved out of read here; from now on its header must be reached through
        // replayer->file().
        auto replayer = std::make_shared<host::Replayer>(std::move(*read.file));
        if (std::string why = replayer->refusal(anyBuild); !why.empty()) {
            std::cerr << "novaren-client: " << replay << " cannot be replayed: " << why << '\n';
            return 2;
        }
        // The recorded metrics win over --text-metrics, which counts only when the file carries no
        // such fact.
        if (const rec::Fact* recorded = replayer->file().header.fact("text-metrics"))
            options.fontMetrics = recorded->value == "font";
        // A data folder of its own, gone afterwards: the player's settings, not the machine's.
        std::string folder = (std::filesystem::temp_directory_path() / "novaren-replay-XXXXXX").string();
        // mkdtemp creates the folder and overwrites the six X in the string's own buffer, so
        // afterwards folder holds the real name, used for dataDir and for the removal.
        if (!::mkdtemp(folder.data())) {
            std::cerr << "novaren-client: no temporary folder for the replay\n";
            return 2;
        }
        options.dataDir = folder;
        int status = 0;
        {
            // The inner scope destroys the client before the folder is removed, so it cannot still
            // be using files there.
            host::Client client(options, std::cout);
            client.setReplay(replayer);
            // count() again separates "--until-frame 0" from no limit, which is passed on as
            // nullopt.
            const auto stopAt = until->count() > 0 ? std::optional(untilFrame) : std::nullopt;
            if (!client.start())
                status = 2;
            else
                status = window ? client.runReplayWindow(stopAt) : client.runReplay(stopAt, dumpAtEnd);
        }
        std::error_code ec;
        // The error_code overload does not throw; a folder that cannot be removed leaves the
        // replay's status as it was.
        std::filesystem::remove_all(folder, ec);
        return status;
    }

    host::Client client(options, std::cout);
    if (!client.start())
        return 2;
    int status = 0;
    // --explore is tested before --script because the two may be combined. The other way round, a
    // run with both would play the script and never explore.
    if (window)
        status = client.runWindow();
    else if (interactive)
        status = client.runInteractive();
    else if (exploreOption->count() > 0) {
        if (!script.empty())
            status = script == "-" ? client.runScript(std::cin, "standard input") : client.runScript(file, script);
        // The explorer starts from where the script left the game, so a script that ends with 1 or
        // 130 skips it and that status stands.
        if (status == 0)
            status = client.runExplore(explore, std::cerr);
    } else if (script == "-")
        status = client.runScript(std::cin, "standard input");
    else if (!script.empty())
        status = client.runScript(file, script);
    else
        status = client.runRealTime();
    const std::string why = status == 0 ? "end of the session" : status == 130 ? "interrupted" : "the run failed";
    // finishRecording() stands left of && so that it runs for failed and interrupted runs too. Its
    // own failure turns only a 0 into 1; an earlier 1, 2 or 130 is kept.
    if (!client.finishRecording(why) && status == 0)
        status = 1;
    return status;
}
