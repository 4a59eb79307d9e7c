// novaren-server: the reference game server, and the operator commands that act on its
// database file.

#include "Config.hpp"
#include "Database.hpp"
#include "Descriptors.hpp"
#include "HashHelper.hpp"
#include "Log.hpp"
#include "Network.hpp"
#include "Operator.hpp"
#include "Random.hpp"
#include "Server.hpp"
#include "Workers.hpp"
#include "wire/KeyTable.hpp"

#include <CLI/CLI.hpp>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Result lines go to stdout on success and to stderr on failure, and the return value becomes the
// exit code of the process, so scripts can tell the two apart.
int printResult(const srv::op::Result& r)
{
    for (const auto& line : r.lines)
        std::fprintf(r.ok ? stdout : stderr, "%s\n", line.c_str());
    return r.ok ? 0 : 1;
}

// Hashes per second at the configured limits, for sizing password_workers: on one thread, then
// on every worker at once as the server hashes (each through a helper process) and, to compare,
// as threads of one process, where each hash's unmapping of its memory holds the others up.
int measureHashRate(const srv::Config& config, const std::vector<std::string>& helper)
{
    using Clock = std::chrono::steady_clock;
    const double seconds = 3.0;
    // Does one measurement and prints one line. With helpers false the hasher gets an empty
    // command, which selects hashing inside this process.
    auto run = [&](int threads, bool helpers, const char* how) {
        std::atomic<long> done{0};
        std::atomic<bool> failed{false};
        auto start = Clock::now();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                // Each thread makes its own hasher, so the threads do not queue for a shared one.
                std::unique_ptr<srv::PasswordHasher> hasher = srv::makeHasher(helpers ? helper : std::vector<std::string>{});
                // The clock is checked between hashes, so a hash begun just before the limit still
                // finishes and counts. That is why the rate is divided by the time measured after
                // the joins and not by the nominal 3 seconds.
                while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
                    try {
                        hasher->hash("measure", config.security.opsLimit, config.security.memLimitKiB);
                    } catch (const std::exception&) {
                        // An exception leaving a thread function would end the whole process, so
                        // it is turned into a flag. The other threads run on to the time limit,
                        // and the rate is then replaced by the failure message.
                        failed = true;
                        return;
                    }
                    ++done;
                }
            });
        for (auto& t : pool)
            t.join();
        // For example 32 hashes by 4 threads in 3.2 seconds print as 10.0 hashes/s and 2.5 per
        // worker-second. A per-worker figure well below the single-thread one shows how much the
        // workers hold each other up.
        double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (failed)
            std::printf("%3d %s: hashing failed (not enough memory?)\n", threads, how);
        else
            std::printf("%3d %s: %6.1f hashes/s (%.1f per worker-second)\n", threads, how,
                        static_cast<double>(done) / took, static_cast<double>(done) / took / threads);
    };
    // Zero or less in the configuration means the worker pool's own default, so the measurement
    // uses the number the pool would pick.
    int workers = config.server.passwordWorkers > 0 ? config.server.passwordWorkers : srv::WorkerPool::defaultThreads();
    std::printf("argon2id, opslimit %lld, memlimit %lld KiB\n", static_cast<long long>(config.security.opsLimit),
                static_cast<long long>(config.security.memLimitKiB));
    run(1, false, "thread                    ");
    if (workers > 1) {
        run(workers, true, "workers, helper processes ");
        run(workers, false, "workers, threads of one   ");
    }
    return 0;
}

// The command that starts a password helper: this very program, found again through /proc.
std::vector<std::string> hashHelperCommand()
{
    std::error_code ec;
    // The link gives the full path of the running program, whatever name or directory it was
    // started from. The error code overload does not throw; on failure the command is empty, which
    // makeHasher takes as hashing in this process.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return {self.string(), "--hash-helper"};
}

// An unknown name returns false and leaves out as it was, so the caller's default survives.
bool parseLevel(const std::string& name, srv::LogLevel& out)
{
    if (name == "debug")
        out = srv::LogLevel::Debug;
    else if (name == "info")
        out = srv::LogLevel::Info;
    else if (name == "warn")
        out = srv::LogLevel::Warn;
    else if (name == "error")
        out = srv::LogLevel::Error;
    else
        return false;
    return true;
}

} // namespace

// The stages run from the least to the most they need: the helper mode, logging and libsodium, a
// new key table, the configuration, the hash rate, the database, an operator command, and last the
// server. Each earlier mode returns before the later ones are set up. Exit code 2 mostly marks a
// failure to set up and 1 a command or a run that failed.
int main(int argc, char** argv)
{
    CLI::App app{"novaren-server: the reference game server"};
    std::string configPath;
    std::string dbPath;
    std::string keyTablePath;
    std::string listen;
    // -1 means the option was not given. 0 can't serve for that, because it is a valid request for
    // a free port; loops uses -1 for the same reason, with 0 meaning one per core.
    int port = -1;
    // Optional, so that a seed of 0 can be told from no seed at all.
    std::optional<uint64_t> seed;
    std::string logLevel = "info";
    std::string logFile;
    int loops = -1;
    app.add_option("--config", configPath, "rules and settings (TOML); the built-in defaults otherwise")->check(CLI::ExistingFile);
    app.add_option("--database,--db", dbPath,
                   "where the data is: sqlite:PATH (or a bare PATH) or a postgresql://... address (default: "
                   "server.database of the configuration, var/novaren.db)");
    app.add_option("--key-table", keyTablePath, "the 320-byte scramble table shared with the client");
    app.add_option("--listen", listen, "listen address (default 127.0.0.1)");
    app.add_option("--port", port, "listen port (default 60015; 0 picks a free one)")->check(CLI::Range(0, 65535));
    app.add_option("--seed", seed, "seed of the random choices (default: a random seed, which is logged)");
    app.add_option("--log-level", logLevel, "debug, info, warn or error")->check(CLI::IsMember({"debug", "info", "warn", "error"}));
    app.add_option("--loops", loops, "event loops that run the connections (default: server.event_loops; 0 one per core)")
        ->check(CLI::Range(0, 256));
    app.add_option("--log-file", logFile, "append the log to FILE (readable by the server's user only) instead of stderr");

    auto* ops = app.add_option_group("operator commands", "act on the database and exit");
    std::vector<std::string> addGift;
    bool listAccounts = false;
    std::string setNotice;
    std::vector<std::string> noticeEntry;
    std::string ban;
    std::string unban;
    bool settleSeason = false;
    std::string newKeyTable;
    bool hashRate = false;
    ops->add_option("--add-gift", addGift, "ACCOUNT KIND VALUE: a gift for ACCOUNT (login id or #key); kind 1 minerals, "
                                           "2 gold, 5 fuel cans (VALUE = amount), 3 a card (VALUE = tier of "
                                           "gifts.card_tiers), 4 a ship (VALUE = ship type)")
        ->expected(3);
    ops->add_flag("--list-accounts", listAccounts, "print every account");
    ops->add_option("--set-notice", setNotice, "on or off: show the notice board after login")->check(CLI::IsMember({"on", "off"}));
    // One value of three parts rather than three values: an empty LINK ("", a picture without a
    // link) would otherwise end the option's values early.
    ops->add_option("--notice-entry", noticeEntry, "N LINK PICTURE: entry 1 to 3 of the notice board (\"\" for none)")
        ->type_size(3)
        ->expected(1);
    ops->add_option("--ban", ban, "ACCOUNT: refuse its logins");
    ops->add_option("--unban", unban, "ACCOUNT: allow its logins again");
    ops->add_flag("--settle-season", settleSeason, "reward the first ten of every league and reset the scores");
    ops->add_option("--new-key-table", newKeyTable, "FILE: write a fresh random scramble table (for a new installation)");
    bool hashHelper = false;
    // The empty group name keeps the flag out of the help text.
    app.add_flag("--hash-helper", hashHelper)->group("");   // started by the server itself
    ops->add_flag("--hash-rate", hashRate, "measure password hashes per second at the configured limits, on one thread and "
                                           "on the password workers");

    CLI11_PARSE(app, argc, argv);
    // The helper talks over descriptors 0 and 1, its standard input and output, so this branch
    // comes before anything that could print to stdout.
    if (hashHelper) {
        srv::becomeHashHelper();
        return srv::runHashHelper(0, 1);
    }

    srv::LogLevel level = srv::LogLevel::Info;
    // The result can be ignored because the option's check has already limited the names. A new
    // level must be added both there and in parseLevel.
    parseLevel(logLevel, level);
    srv::setLogLevel(level);
    if (!logFile.empty()) {
        std::string error = srv::logToFile(logFile);
        if (!error.empty()) {
            std::fprintf(stderr, "novaren-server: %s\n", error.c_str());
            return 2;
        }
    }
    // libsodium must be started before the random bytes and password hashes used below. It returns
    // 1 when it is already running, so only a negative value is a failure.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "novaren-server: libsodium cannot start\n");
        return 2;
    }

    // Handled before the configuration is loaded, so a new installation can make its table with
    // neither settings nor a database.
    if (!newKeyTable.empty()) {
        std::string error = wire::KeyTable::generate(newKeyTable, [](unsigned char* out, std::size_t n) { randombytes_buf(out, n); });
        if (!error.empty()) {
            std::fprintf(stderr, "novaren-server: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote a new scramble table to %s\n", newKeyTable.c_str());
        return 0;
    }

    srv::ConfigLoad loaded = srv::loadConfig(configPath);
    if (!loaded) {
        std::fprintf(stderr, "novaren-server: %s\n", loaded.error.c_str());
        return 2;
    }
    srv::Config config = std::move(*loaded.config);
    // Options given on the command line win over the configuration, and those not given leave it
    // as loaded. With --port 0 the test port >= 0 holds and the 0 is taken over; without the
    // option port is -1 and the configured port stays.
    if (!dbPath.empty())
        config.server.database = dbPath;
    if (!listen.empty())
        config.server.listen = listen;
    if (port >= 0)
        config.server.port = port;
    if (loops >= 0)
        config.server.eventLoops = loops;

    // Comes after the overrides, but before the key table and database, because it needs just the
    // hash limits and the number of workers.
    if (hashRate)
        return measureHashRate(config, hashHelperCommand());

    // These commands work on the database alone and need no key table. A new database command must
    // be added to this list as well, or it will be refused without --key-table.
    bool operatorCommand = !addGift.empty() || listAccounts || !setNotice.empty() || !noticeEntry.empty() ||
                           !ban.empty() || !unban.empty() || settleSeason;
    wire::KeyTableLoad keys;
    if (!operatorCommand) {
        if (keyTablePath.empty()) {
            std::fprintf(stderr, "novaren-server: --key-table FILE is required to serve (the client's scramble table)\n");
            return 2;
        }
        keys = wire::KeyTable::load(keyTablePath);
        if (!keys) {
            std::fprintf(stderr, "novaren-server: %s\n", keys.error.c_str());
            return 2;
        }
    }

    std::unique_ptr<srv::Database> db;
    try {
        // SQLite creates a missing file but not its directory, so the directory is made first.
        // sqlite:var/novaren.db loses its 7-character prefix and leads to the directory var; a
        // bare novaren.db has no parent and needs nothing. The address itself goes to openDatabase
        // unchanged.
        if (!srv::isPostgresAddress(config.server.database)) {
            std::string file = config.server.database;
            if (file.starts_with("sqlite:"))
                file = file.substr(7);
            std::filesystem::path parent = std::filesystem::path(file).parent_path();
            if (!parent.empty() && file != ":memory:")
                std::filesystem::create_directories(parent);
        }
        db = srv::openDatabase(config.server.database);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "novaren-server: %s\n", e.what());
        return 2;
    }

    try {
        // One command runs per start: each branch returns, so when several are given the first in
        // this order is carried out. Falling out of the block means that none was given and the
        // server should start.
        std::time_t now = std::time(nullptr);
        if (!addGift.empty()) {
            int kind = 0;
            int value = 0;
            // stoi throws on text that is not a number and on one too large for an int; both end
            // in the usage message. The option demands three values, so indexes 0 to 2 exist.
            try {
                kind = std::stoi(addGift[1]);
                value = std::stoi(addGift[2]);
            } catch (const std::exception&) {
                std::fprintf(stderr, "novaren-server: --add-gift takes ACCOUNT KIND VALUE with numbers for KIND and VALUE\n");
                return 1;
            }
            return printResult(srv::op::addGift(*db, config, addGift[0], kind, value, now));
        }
        if (listAccounts)
            return printResult(srv::op::listAccounts(*db));
        if (!setNotice.empty())
            return printResult(srv::op::setNotice(*db, setNotice == "on"));
        if (!noticeEntry.empty()) {
            // A number that can't be read leaves 0, which lies outside the entries 1 to 3 and is
            // passed on like any other value.
            int entry = 0;
            try {
                entry = std::stoi(noticeEntry[0]);
            } catch (const std::exception&) {
            }
            return printResult(srv::op::setNoticeEntry(*db, entry, noticeEntry[1], noticeEntry[2]));
        }
        if (!ban.empty())
            return printResult(srv::op::setBanned(*db, ban, true));
        if (!unban.empty())
            return printResult(srv::op::setBanned(*db, unban, false));
        if (settleSeason)
            return printResult(srv::op::settleSeason(*db, config, now));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "novaren-server: %s\n", e.what());
        return 1;
    }

    // The seed is logged whether given or drawn, so the random choices of a run can be started
    // from the same seed again with --seed.
    if (!seed) {
        uint64_t s = 0;
        randombytes_buf(&s, sizeof s);
        seed = s;
    }
    srv::logf(srv::LogLevel::Info, "random seed %llu", static_cast<unsigned long long>(*seed));

    // The limit should exceed the connections by 64: with 1000 connections the warning appears
    // below 1064. It is only a warning, and the server starts anyway.
    if (uint64_t limit = srv::raiseDescriptorLimit(config.server.maxConnections);
        limit < static_cast<uint64_t>(config.server.maxConnections) + 64)
        srv::logf(srv::LogLevel::Warn, "only %llu file descriptors for %d connections (raise ulimit -n)",
                  static_cast<unsigned long long>(limit), config.server.maxConnections);
    try {
        // The order of these declarations matters. The server is built on the database, generator
        // and clock, and the network on the server, so leaving the block destroys the network
        // first and what it stands on afterwards.
        srv::Random rng(*seed);
        srv::SystemClock clock;
        db->checkpointInBackground();
        // The table is present here, because without an operator command it was loaded above, and
        // every operator command has already returned.
        srv::Server core(*db, config, *keys.table, rng, clock);
        srv::NetworkServer network(core, config.server, hashHelperCommand());
        // The main thread only waits for the signal that stops the server; the event loops
        // and the database thread are the network server's own.
        asio::io_context signalsLoop(1);
        asio::signal_set signals(signalsLoop, SIGINT, SIGTERM);
        // The signals are claimed before listening starts, so one that arrives during startup is
        // held for this handler and does not kill the process.
        signals.async_wait([&](const asio::error_code& ec, int signo) {
            if (!ec)
                srv::logf(srv::LogLevel::Info, "signal %d: stopping", signo);
        });
        std::string error = network.listen(config.server.listen, static_cast<uint16_t>(config.server.port));
        if (!error.empty()) {
            std::fprintf(stderr, "novaren-server: %s\n", error.c_str());
            return 2;
        }
        // Blocks until a signal arrives. The wait is this loop's only work, so run returns once
        // its handler has finished, and the network is then stopped while the server and database
        // still exist.
        signalsLoop.run();
        network.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "novaren-server: %s\n", e.what());
        return 1;
    }
    srv::logLine(srv::LogLevel::Info, "stopped");
    return 0;
}
