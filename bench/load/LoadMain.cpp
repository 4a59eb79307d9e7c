// novaren-load: runs many protocol clients at once against a running server. Each client signs
// up (the join's empty login, join, login, name check, captain, starter crew and ship), then logs
// in and runs the loading chain of an existing account (card list, ship list, notice board, gift
// check, battle constants, status, fuel countdown) again and again. Prints answer times per phase
// (p50, p99, the slowest) for each of a list of client counts, one wave after the other; every
// answer is checked, so a broken server shows up as errors, not as speed.
//
// Phases: "first answer" from the start of the connection to the answer of its first request
// (so waiting to be accepted counts); "sign-in" the requests that hash a password (join, and
// every login with credentials); "captain" the rest of the sign-up (name check, captain, starter
// crew and ship); "loading chain" the requests after each login; "pure read" `--reads` status
// requests per client, begun by all clients together once every one has finished the rest.
//
// With --reconnect a client whose connection ends after its sign-up connects again (through the
// same address: behind a balancer, to another server), logs in and goes on where it was; with
// --kill-pid-file the process named there is killed once every client has signed up, so a
// server dies in the middle of the logins and loading chains. --clients-file lists, per client,
// the logins answered and the connections lost, for a check against the database: every login
// answered must be stored (and one whose answer was lost may be).
//
// With --server and --echo it starts the servers itself, for each of a list of event-loop
// counts (--loops): the game server on a fresh database, then novaren-echo (the same framing
// and loops answering every packet with itself) sent the very same packets, so each figure
// of the server stands beside the echo's of the same run.

#include "Asio.hpp"
#include "Descriptors.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/KeyTable.hpp"
#include "wire/PackHeader.hpp"
#include "wire/Utf16.hpp"
#include "wire/Xor.hpp"

#include <CLI/CLI.hpp>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <array>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum Phase { FirstAnswer, SignIn, Captain, Chain, Read, PhaseCount };
const char* const kPhaseNames[PhaseCount] = {"first answer", "sign-in", "captain", "loading chain", "pure read"};

struct Stats {
    std::mutex mutex;
    std::vector<double> latencyMs[PhaseCount];
    // The first request sent and the last answer of each phase: its answers per second.
    Clock::time_point firstSent[PhaseCount];
    Clock::time_point lastAnswer[PhaseCount];
    std::map<int, std::vector<double>> byCommand;
    std::atomic<long> errors{0};
    std::atomic<long> clientsDone{0};
    std::atomic<long> signedUp{0};
    std::atomic<long> reconnects{0};
    long clients = 0;
    pid_t killPid = 0;           // killed once every client has signed up
    std::atomic<bool> killed{false};

    void add(Phase p, int command, Clock::time_point sent, Clock::time_point answered)
    {
        std::lock_guard lock(mutex);
        latencyMs[p].push_back(std::chrono::duration<double, std::milli>(answered - sent).count());
        byCommand[command].push_back(latencyMs[p].back());
        if (latencyMs[p].size() == 1 || sent < firstSent[p])
            firstSent[p] = sent;
        if (answered > lastAnswer[p])
            lastAnswer[p] = answered;
    }
};

struct Options {
    std::string host = "127.0.0.1";
    uint16_t port = 60015;
    std::vector<int> clients{500};
    int rounds = 5;
    int threads = 1;
    int reads = 0;
    bool detail = false;
    bool echo = false;   // the peer answers every packet with itself: nothing to check
    bool reconnect = false;
    std::string killPidFile;
    std::string clientsFile;
    std::string tag;
};

struct Answer {
    _PACK_HEADER header;
    std::vector<unsigned char> body;
};

// One request of a client's script and the check its answer must pass.
struct Step {
    Phase phase;
    int16_t command;
    int32_t param;
    std::vector<unsigned char> body;
    std::function<bool(const Answer&)> check;
    // Printed when the check returns false; steps that accept any answer leave it empty.
    const char* failure;
};

// Builds the body that joins and logins share: the id at offset 0 and the password at 20, each in
// a 20-byte field. The join asks for 40 bytes, the login for 180.
std::vector<unsigned char> scrambledPair(const wire::KeyTable& keys, const std::string& id, const std::string& pw,
                                         std::size_t size)
{
    wire::BodyWriter b(size);
    for (auto [offset, text] : {std::pair<std::size_t, const std::string*>{0, &id}, {20, &pw}}) {
        std::vector<unsigned char> u = wire::utf8ToUtf16le(*text);
        // 20 bytes hold ten UTF-16 units, and longer text is cut before scrambling. An id such as
        // "abc0007" takes 14 bytes; just those 14 are scrambled, not the rest of the field.
        u.resize(std::min<std::size_t>(u.size(), 20));
        wire::xorWithTable(u.data(), u.size(), keys);
        b.raw(offset, 20, u.data(), u.size());
    }
    return b.take();
}

// What one player sends: the sign-up as the join and naming forms send it, then logins, each
// followed by the loading chain of an existing account.
std::string loginIdOf(const Options& o, int index)
{
    char id[16];
    // Three letters and five digits: the longest login id (8) and captain name (10) there are.
    std::snprintf(id, sizeof id, "%s%05d", o.tag.c_str(), index % 100000);
    return id;
}

std::vector<Step> script(const Options& o, int index, const wire::KeyTable& keys)
{
    std::string loginId = loginIdOf(o, index);
    std::string password = "pw" + std::to_string(index);
    std::string captain = "C" + loginId;
    std::vector<unsigned char> login = scrambledPair(keys, loginId, password, 180);
    wire::BodyWriter name(20);
    name.textUtf8(0, 20, captain);
    wire::BodyWriter create(28);
    create.textUtf8(8, 20, captain);
    auto any = [](const Answer&) { return true; };
    auto param = [](int32_t want) { return [want](const Answer& a) { return a.header.nParam == want; }; };

    std::vector<Step> steps = {
        {FirstAnswer, CMD_LOGIN, 1, std::vector<unsigned char>(180, 0), any, ""},
        {SignIn, CMD_JOIN, 0, scrambledPair(keys, loginId, password, 40), param(0), "join refused (run again with another --tag?)"},
        {SignIn, CMD_LOGIN, 1, login, param(1), "login after the join refused"},
        {Captain, CMD_NAME_CHECK, 0, name.bytes(), param(0), "captain name taken"},
        {Captain, CMD_CAPTAIN_CREATE, 0, create.bytes(), any, ""},
        {Captain, CMD_STARTER_CARDS, 0, {}, [](const Answer& a) { return a.body.size() == 2100; }, "starter crew is not fifteen cards"},
        {Captain, CMD_STARTER_SHIP, 0, {}, [](const Answer& a) { return a.body.size() == 72; }, "no starter ship"},
    };
    for (int round = 0; round < o.rounds; ++round) {
        steps.push_back({SignIn, CMD_LOGIN, 1, login, param(1), "login refused"});
        steps.push_back({Chain, CMD_CARD_LIST, 0, {}, [](const Answer& a) { return a.header.nParam >= 15; }, "card list short"});
        steps.push_back({Chain, CMD_SHIP_LIST, 0, {}, [](const Answer& a) { return a.header.nParam >= 1; }, "no ships"});
        steps.push_back({Chain, CMD_NOTICE, 0, {}, [](const Answer& a) { return a.body.size() == 1204; }, "notice board size"});
        steps.push_back({Chain, CMD_GIFT_CHECK, 0, {}, param(0), "unexpected gift"});
        steps.push_back({Chain, CMD_GAME_CONSTANTS, 0, {}, [](const Answer& a) { return a.body.size() == 16; }, "constants size"});
        steps.push_back({Chain, CMD_STATUS, 0, {}, any, ""});
        steps.push_back({Chain, CMD_FUEL_TIMER, 0, {}, any, ""});
    }
    for (int i = 0; i < o.reads; ++i)
        steps.push_back({Read, CMD_STATUS, 0, {}, [](const Answer& a) { return a.body.size() == 28; }, "status size"});
    if (o.echo)
        for (Step& step : steps)
            step.check = any;
    return steps;
}

class LoadClient;

// Holds every client at its first pure read until all have come there (or failed).
struct Barrier {
    std::mutex mutex;
    long expected = 0;
    // A waiting client has nothing under way on its loop: the guard keeps the loop running.
    using Keep = asio::executor_work_guard<asio::io_context::executor_type>;
    std::vector<std::pair<Keep, std::shared_ptr<LoadClient>>> waiting;
    Clock::time_point released;

    void arrive(asio::io_context* loop, std::shared_ptr<LoadClient> client);
    void leave();

private:
    void releaseIfAllCame();
};

// One client: runs its script step by step, each request waiting for its answer.
class LoadClient : public std::enable_shared_from_this<LoadClient> {
public:
    LoadClient(asio::io_context& io, const Options& o, int index, std::vector<Step> steps, Stats& stats, Barrier& barrier)
        : m_io(io), m_socket(io), m_options(o), m_index(index), m_steps(std::move(steps)), m_stats(stats), m_barrier(barrier)
    {
        m_loginId = loginIdOf(o, index);
    }

    void resume() { next(); }

    void start()
    {
        auto self = shared_from_this();
        m_connectStarted = Clock::now();
        asio::ip::tcp::endpoint ep(asio::ip::make_address(m_options.host), m_options.port);
        m_socket.async_connect(ep, [self](const asio::error_code& ec) {
            if (ec)
                return self->lost("connect: " + ec.message());
            asio::error_code ignored;
            self->m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            self->next();
        });
    }

    const std::string& loginId() const { return m_loginId; }
    int loginsAnswered() const { return m_loginsAnswered; }
    int connectionsLost() const { return m_reconnects; }

private:
    // The step under way: the detour's after a reconnect, else the script's.
    const Step& current() const { return m_detour.empty() ? m_steps[m_step] : m_detour.front(); }

    void next()
    {
        if (m_detour.empty() && m_step == m_steps.size())
            return done();
        const Step& s = current();
        if (s.phase == Read && !m_pastBarrier) {
            m_pastBarrier = true;
            m_barrier.arrive(&m_io, shared_from_this());
            return;
        }
        _PACK_HEADER h;
        h.nLength = static_cast<int32_t>(s.body.size());
        h.nCommand = s.command;
        h.cVersion = wire::kProtocolVersion;
        h.nParam = s.param;
        m_packet.assign(wire::kHeaderSize, 0);
        h.encode(m_packet.data());
        m_packet.insert(m_packet.end(), s.body.begin(), s.body.end());
        m_sent = Clock::now();
        auto self = shared_from_this();
        asio::async_write(m_socket, asio::buffer(m_packet), [self](const asio::error_code& ec, std::size_t) {
            if (ec)
                return self->lost("write: " + ec.message());
            self->readHeader();
        });
    }
    void readHeader()
    {
        auto self = shared_from_this();
        asio::async_read(m_socket, asio::buffer(m_head), [self](const asio::error_code& ec, std::size_t) {
            if (ec)
                return self->lost("read: " + ec.message());
            self->m_answer.header = _PACK_HEADER::decode(self->m_head.data(), self->m_head.size());
            if (!wire::bodyLengthFits(self->m_answer.header.nLength))
                return self->fail("bad answer length");
            self->m_answer.body.assign(static_cast<std::size_t>(self->m_answer.header.nLength), 0);
            if (self->m_answer.body.empty())
                return self->answered();
            asio::async_read(self->m_socket, asio::buffer(self->m_answer.body), [self](const asio::error_code& e2, std::size_t) {
                if (e2)
                    return self->lost("read: " + e2.message());
                self->answered();
            });
        });
    }
    void answered()
    {
        const Step& s = current();
        Clock::time_point from = s.phase == FirstAnswer ? m_connectStarted : m_sent;
        m_stats.add(s.phase, s.command, from, Clock::now());
        if (m_answer.header.nCommand != s.command)
            return fail(std::string("answer to ") + wire::commandName(s.command) + " came as " +
                        wire::commandName(m_answer.header.nCommand));
        if (!s.check(m_answer))
            return fail(s.failure);
        if (s.command == CMD_LOGIN && s.phase == SignIn)
            ++m_loginsAnswered;
        if (!m_detour.empty()) {
            m_detour.erase(m_detour.begin());
            return next();
        }
        if (s.command == CMD_STARTER_SHIP) {
            m_signedUp = true;
            if (m_stats.signedUp.fetch_add(1) + 1 == m_stats.clients && m_stats.killPid > 0 && !m_stats.killed.exchange(true)) {
                ::kill(m_stats.killPid, SIGKILL);
                std::fprintf(stderr, "novaren-load: every client signed up; killed process %d\n", static_cast<int>(m_stats.killPid));
            }
        }
        ++m_step;
        next();
    }
    // The connection ended. After the sign-up, with --reconnect, the client connects again and
    // logs in, then repeats the step it lost (a login it lost is that login).
    void lost(const std::string& why)
    {
        if (!m_options.reconnect || !m_signedUp || m_reconnects >= kReconnects)
            return fail(why);
        ++m_reconnects;
        m_stats.reconnects.fetch_add(1);
        asio::error_code ignored;
        m_socket.close(ignored);
        if (m_detour.empty() && m_step < m_steps.size() && m_steps[m_step].command == CMD_LOGIN)
            ++m_step;
        m_detour = {m_steps[0], m_steps[2]};   // the empty login, and the account's login
        auto self = shared_from_this();
        m_timer.expires_after(std::chrono::milliseconds(100 * m_reconnects));
        m_timer.async_wait([self](const asio::error_code&) { self->start(); });
    }
    void fail(const std::string& why)
    {
        if (m_stats.errors.fetch_add(1) < 5)
            std::fprintf(stderr, "client %d, step %zu: %s\n", m_index, m_step, why.c_str());
        if (!m_pastBarrier && m_options.reads > 0)
            m_barrier.leave();
        m_pastBarrier = true;
        done();
    }
    void done()
    {
        asio::error_code ignored;
        m_socket.close(ignored);
        m_stats.clientsDone.fetch_add(1);
    }

    static constexpr int kReconnects = 20;

    asio::io_context& m_io;
    asio::ip::tcp::socket m_socket;
    asio::steady_timer m_timer{m_io};
    const Options& m_options;
    int m_index;
    std::vector<Step> m_steps;
    std::vector<Step> m_detour;
    std::string m_loginId;
    bool m_signedUp = false;
    int m_reconnects = 0;
    int m_loginsAnswered = 0;
    Stats& m_stats;
    Barrier& m_barrier;
    bool m_pastBarrier = false;
    std::size_t m_step = 0;
    std::vector<unsigned char> m_packet;
    std::array<unsigned char, wire::kHeaderSize> m_head{};
    Answer m_answer;
    Clock::time_point m_sent;
    Clock::time_point m_connectStarted;
};

void Barrier::arrive(asio::io_context* loop, std::shared_ptr<LoadClient> client)
{
    std::lock_guard lock(mutex);
    waiting.emplace_back(asio::make_work_guard(*loop), std::move(client));
    releaseIfAllCame();
}

void Barrier::leave()
{
    std::lock_guard lock(mutex);
    --expected;
    releaseIfAllCame();
}

void Barrier::releaseIfAllCame()
{
    if (static_cast<long>(waiting.size()) < expected || waiting.empty())
        return;
    released = Clock::now();
    for (auto& [keep, client] : waiting)
        asio::post(keep.get_executor(), [c = std::move(client)] { c->resume(); });
    waiting.clear();
}

// Nearest-rank percentile, 0 for an empty list. With 200 samples and p = 0.99, 0.99 * 199 + 0.5 =
// 197.51 picks index 197. It sorts the caller's vector in place, and callers rely on that to read
// the maximum from back().
double percentile(std::vector<double>& v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

struct WaveResult {
    std::string target;
    int loops = 0;
    int clients = 0;
    double seconds = 0;
    std::size_t requests = 0;
    long failed = 0;
    double p50[PhaseCount]{};
    double p99[PhaseCount]{};
    double max[PhaseCount]{};
    double perSecond[PhaseCount]{};
    std::size_t count[PhaseCount]{};
};

WaveResult runWave(const Options& o, int clients, int firstIndex, const wire::KeyTable& keys)
{
    Stats stats;
    stats.clients = clients;
    if (!o.killPidFile.empty()) {
        std::ifstream in(o.killPidFile);
        long pid = 0;
        if (in >> pid && pid > 1)
            stats.killPid = static_cast<pid_t>(pid);
        else
            std::fprintf(stderr, "novaren-load: no process number in %s\n", o.killPidFile.c_str());
    }
    Barrier barrier;
    barrier.expected = clients;
    // One event loop per thread, the clients dealt out among them: threads sharing one loop
    // spent most of their time in the kernel waking each other.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (int t = 0; t < o.threads; ++t)
        loops.push_back(std::make_unique<asio::io_context>(1));
    auto started = Clock::now();
    std::vector<std::shared_ptr<LoadClient>> all;
    for (int i = 0; i < clients; ++i) {
        all.push_back(std::make_shared<LoadClient>(*loops[static_cast<std::size_t>(i % o.threads)], o, firstIndex + i,
                                                   script(o, firstIndex + i, keys), stats, barrier));
        all.back()->start();
    }
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < loops.size(); ++t)
        threads.emplace_back([loop = loops[t].get()] { loop->run(); });
    loops.front()->run();
    for (auto& t : threads)
        t.join();

    WaveResult r;
    r.clients = clients;
    r.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    r.failed = stats.errors.load();
    std::printf("== %d clients, %d rounds: %.2f s\n", clients, o.rounds, r.seconds);
    std::printf("%-14s %10s %11s %10s %10s %10s\n", "phase", "answers", "answers/s", "p50 ms", "p99 ms", "max ms");
    for (int p = 0; p < PhaseCount; ++p) {
        auto& v = stats.latencyMs[p];
        r.requests += v.size();
        r.count[p] = v.size();
        r.p50[p] = percentile(v, 0.50);
        r.p99[p] = percentile(v, 0.99);
        r.max[p] = v.empty() ? 0.0 : v.back();
        // The pure reads all begin at the barrier; every other phase runs beside the others.
        Clock::time_point from = p == Read ? barrier.released : stats.firstSent[p];
        double span = std::chrono::duration<double>(stats.lastAnswer[p] - from).count();
        r.perSecond[p] = v.empty() || span <= 0 ? 0.0 : static_cast<double>(v.size()) / span;
        std::printf("%-14s %10zu %11.0f %10.2f %10.2f %10.2f\n", kPhaseNames[p], v.size(), r.perSecond[p], r.p50[p], r.p99[p],
                    r.max[p]);
    }
    if (o.detail)
        for (auto& [command, v] : stats.byCommand) {
            double c50 = percentile(v, 0.50);
            double c99 = percentile(v, 0.99);
            std::printf("  %-20s %6zu %10.2f %10.2f %10.2f\n", wire::commandName(command), v.size(), c50, c99, v.back());
        }
    std::printf("%zu requests, %.0f requests/s, %.1f sign-ins/s, %ld failed clients, %ld reconnects\n\n", r.requests,
                static_cast<double>(r.requests) / r.seconds, static_cast<double>(r.count[SignIn]) / r.seconds, r.failed,
                stats.reconnects.load());
    if (!o.clientsFile.empty()) {
        std::ofstream out(o.clientsFile, std::ios::app);
        for (const auto& c : all)
            out << c->loginId() << ' ' << c->loginsAnswered() << ' ' << c->connectionsLost() << '\n';
    }
    std::fflush(stdout);   // a long run shows each wave as it ends, also into a file
    return r;
}

// A server this tool started for one part of the run, and ends after it.
class Started {
public:
    Started(const std::vector<std::string>& args, const std::string& logPath)
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Started()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    bool ok() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

uint16_t freePort()
{
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

bool waitUntilListening(uint16_t port)
{
    for (int i = 0; i < 500; ++i) {
        asio::io_context io;
        asio::ip::tcp::socket s(io);
        asio::error_code ec;
        s.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
        if (!ec)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"novaren-load: many protocol clients against a running novaren-server"};
    Options o;
    std::string keyTable;
    double pause = 2.0;
    std::vector<int> loops;
    std::string serverBin;
    std::string echoBin;
    std::string serverConfig;
    std::string workDir = "var/load";
    app.add_option("--host", o.host, "server address");
    app.add_option("--port", o.port, "server port");
    app.add_option("--key-table", keyTable, "the server's 320-byte scramble table")->required()->check(CLI::ExistingFile);
    app.add_option("--clients", o.clients, "clients at once; a list (100,500,2000) runs one wave per count")
        ->delimiter(',')
        ->check(CLI::Range(1, 50000));
    app.add_option("--rounds", o.rounds, "logins with the loading chain per client after its sign-up")->check(CLI::Range(0, 100000));
    app.add_option("--reads", o.reads, "status requests per client after the rest, all clients beginning together")
        ->check(CLI::Range(0, 1000000));
    app.add_option("--threads", o.threads, "threads running the clients")->check(CLI::Range(1, 64));
    app.add_option("--pause", pause, "seconds between waves")->check(CLI::Range(0.0, 600.0));
    app.add_flag("--detail", o.detail, "answer times by command as well");
    app.add_flag("--reconnect", o.reconnect, "a client whose connection ends after its sign-up connects again and goes on");
    app.add_option("--kill-pid-file", o.killPidFile, "kill (SIGKILL) the process numbered in FILE once every client has signed up");
    app.add_option("--clients-file", o.clientsFile, "append per client: login id, logins answered, connections lost");
    app.add_option("--tag", o.tag, "three letters that make this run's account ids unique (default: random)");
    app.add_option("--server", serverBin, "start this novaren-server for each --loops count (on a fresh database)")
        ->check(CLI::ExistingFile);
    app.add_option("--echo", echoBin, "start this novaren-echo for each --loops count, after the server")->check(CLI::ExistingFile);
    app.add_option("--server-config", serverConfig, "--config for the started server")->check(CLI::ExistingFile);
    app.add_option("--loops", loops, "event loops of the started servers; a list (1,2,4) runs everything once per count")
        ->delimiter(',')
        ->check(CLI::Range(1, 256));
    app.add_option("--work-dir", workDir, "where the started server keeps its database and the logs");
    CLI11_PARSE(app, argc, argv);

    wire::KeyTableLoad keys = wire::KeyTable::load(keyTable);
    if (!keys) {
        std::fprintf(stderr, "novaren-load: %s\n", keys.error.c_str());
        return 2;
    }
    if (o.tag.empty()) {
        std::random_device rd;
        const char* letters = "abcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < 3; ++i)
            o.tag += letters[rd() % 26];
    }
    if (o.tag.size() != 3 || !std::all_of(o.tag.begin(), o.tag.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); })) {
        std::fprintf(stderr, "novaren-load: --tag takes three letters or digits\n");
        return 2;
    }
    long total = 0;
    for (int n : o.clients)
        total += n;
    if (total > 100000) {
        std::fprintf(stderr, "novaren-load: at most 100000 clients in one run (the account ids have five digits)\n");
        return 2;
    }
    const int most = *std::max_element(o.clients.begin(), o.clients.end());
    if (uint64_t limit = srv::raiseDescriptorLimit(most); limit < static_cast<uint64_t>(most) + 64)
        std::fprintf(stderr, "novaren-load: only %llu descriptors for %d clients (raise ulimit -n)\n",
                     static_cast<unsigned long long>(limit), most);

    // What runs against what: the given server, or for each loop count the started ones.
    struct Target {
        std::string name;
        int loops;
        bool echo;
    };
    std::vector<Target> targets;
    if (serverBin.empty() && echoBin.empty()) {
        targets.push_back({"server", 0, false});
    } else {
        if (loops.empty())
            loops.push_back(1);
        for (int n : loops) {
            if (!serverBin.empty())
                targets.push_back({"server", n, false});
            if (!echoBin.empty())
                targets.push_back({"echo", n, true});
        }
        std::filesystem::create_directories(workDir);
    }

    std::vector<WaveResult> waves;
    for (const Target& t : targets) {
        Options run = o;
        run.echo = t.echo;
        std::unique_ptr<Started> started;
        if (t.loops > 0) {
            run.host = "127.0.0.1";
            run.port = freePort();
            const std::string db = workDir + "/load-" + std::to_string(t.loops) + ".db";
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(db + suffix);
            std::vector<std::string> args;
            if (t.echo) {
                args = {echoBin, "--loops", std::to_string(t.loops), "--port", std::to_string(run.port)};
            } else {
                args = {serverBin, "--db", db, "--key-table", keyTable, "--port", std::to_string(run.port), "--loops",
                        std::to_string(t.loops), "--log-level", "warn"};
                if (!serverConfig.empty()) {
                    args.push_back("--config");
                    args.push_back(serverConfig);
                }
            }
            started = std::make_unique<Started>(args, workDir + "/" + t.name + ".log");
            if (!started->ok() || !waitUntilListening(run.port)) {
                std::fprintf(stderr, "novaren-load: %s with %d loops did not start (see %s/%s.log)\n", t.name.c_str(), t.loops,
                             workDir.c_str(), t.name.c_str());
                return 2;
            }
            std::printf("#### %s, %d event loops\n", t.name.c_str(), t.loops);
        }
        int firstIndex = 0;
        for (std::size_t w = 0; w < o.clients.size(); ++w) {
            if (w > 0 || !waves.empty())
                std::this_thread::sleep_for(std::chrono::duration<double>(pause));
            WaveResult r = runWave(run, o.clients[w], firstIndex, *keys.table);
            r.target = t.name;
            r.loops = t.loops;
            waves.push_back(r);
            firstIndex += o.clients[w];
        }
    }

    std::printf("%-7s %5s %7s %8s %10s %10s %10s %10s %10s %11s %9s %7s\n", "", "loops", "clients", "seconds", "answers/s",
                "first p99", "sign-in p99", "chain p50", "chain p99", "reads/s", "read p99", "failed");
    long failed = 0;
    for (const WaveResult& r : waves) {
        std::printf("%-7s %5d %7d %8.2f %10.0f %10.2f %11.2f %10.2f %10.2f %11.0f %9.2f %7ld\n", r.target.c_str(), r.loops,
                    r.clients, r.seconds, static_cast<double>(r.requests) / r.seconds, r.p99[FirstAnswer], r.p99[SignIn],
                    r.p50[Chain], r.p99[Chain], r.perSecond[Read], r.p99[Read], r.failed);
        failed += r.failed;
    }
    return failed == 0 ? 0 : 1;
}
