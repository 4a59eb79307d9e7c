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
// crew and ship); "loading chain" the requests after each login.

#include "Descriptors.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/KeyTable.hpp"
#include "wire/PackHeader.hpp"
#include "wire/Utf16.hpp"
#include "wire/Xor.hpp"

#include <CLI/CLI.hpp>
// At -O2 and above g++ reports a null dereference inside asio's scheduler after inlining, where
// the system-header exemption no longer applies; the warning is off for asio's own lines only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif
#include <asio.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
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

enum Phase { FirstAnswer, SignIn, Captain, Chain, PhaseCount };
const char* const kPhaseNames[PhaseCount] = {"first answer", "sign-in", "captain", "loading chain"};

struct Stats {
    std::mutex mutex;
    std::vector<double> latencyMs[PhaseCount];
    std::map<int, std::vector<double>> byCommand;
    std::atomic<long> errors{0};
    std::atomic<long> clientsDone{0};

    void add(Phase p, int command, double ms)
    {
        std::lock_guard lock(mutex);
        latencyMs[p].push_back(ms);
        byCommand[command].push_back(ms);
    }
};

struct Options {
    std::string host = "127.0.0.1";
    uint16_t port = 60015;
    std::vector<int> clients{500};
    int rounds = 5;
    int threads = 1;
    bool detail = false;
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
    const char* failure;
};

std::vector<unsigned char> scrambledPair(const wire::KeyTable& keys, const std::string& id, const std::string& pw,
                                         std::size_t size)
{
    wire::BodyWriter b(size);
    for (auto [offset, text] : {std::pair<std::size_t, const std::string*>{0, &id}, {20, &pw}}) {
        std::vector<unsigned char> u = wire::utf8ToUtf16le(*text);
        u.resize(std::min<std::size_t>(u.size(), 20));
        wire::xorWithTable(u.data(), u.size(), keys);
        b.raw(offset, 20, u.data(), u.size());
    }
    return b.take();
}

// What one player sends: the sign-up as the join and naming forms send it, then logins, each
// followed by the loading chain of an existing account.
std::vector<Step> script(const Options& o, int index, const wire::KeyTable& keys)
{
    char id[16];
    std::snprintf(id, sizeof id, "%s%04d", o.tag.c_str(), index % 10000);
    std::string loginId = id;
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
    return steps;
}

// One client: runs its script step by step, each request waiting for its answer.
class LoadClient : public std::enable_shared_from_this<LoadClient> {
public:
    LoadClient(asio::io_context& io, const Options& o, int index, std::vector<Step> steps, Stats& stats)
        : m_socket(io), m_options(o), m_index(index), m_steps(std::move(steps)), m_stats(stats)
    {
    }

    void start()
    {
        auto self = shared_from_this();
        m_connectStarted = Clock::now();
        asio::ip::tcp::endpoint ep(asio::ip::make_address(m_options.host), m_options.port);
        m_socket.async_connect(ep, [self](const asio::error_code& ec) {
            if (ec)
                return self->fail("connect: " + ec.message());
            asio::error_code ignored;
            self->m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            self->next();
        });
    }

private:
    void next()
    {
        if (m_step == m_steps.size())
            return done();
        const Step& s = m_steps[m_step];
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
                return self->fail("write: " + ec.message());
            self->readHeader();
        });
    }
    void readHeader()
    {
        auto self = shared_from_this();
        asio::async_read(m_socket, asio::buffer(m_head), [self](const asio::error_code& ec, std::size_t) {
            if (ec)
                return self->fail("read: " + ec.message());
            self->m_answer.header = _PACK_HEADER::decode(self->m_head.data(), self->m_head.size());
            if (!wire::bodyLengthFits(self->m_answer.header.nLength))
                return self->fail("bad answer length");
            self->m_answer.body.assign(static_cast<std::size_t>(self->m_answer.header.nLength), 0);
            if (self->m_answer.body.empty())
                return self->answered();
            asio::async_read(self->m_socket, asio::buffer(self->m_answer.body), [self](const asio::error_code& e2, std::size_t) {
                if (e2)
                    return self->fail("read: " + e2.message());
                self->answered();
            });
        });
    }
    void answered()
    {
        const Step& s = m_steps[m_step];
        Clock::time_point from = s.phase == FirstAnswer ? m_connectStarted : m_sent;
        m_stats.add(s.phase, s.command, std::chrono::duration<double, std::milli>(Clock::now() - from).count());
        if (m_answer.header.nCommand != s.command)
            return fail(std::string("answer to ") + wire::commandName(s.command) + " came as " +
                        wire::commandName(m_answer.header.nCommand));
        if (!s.check(m_answer))
            return fail(s.failure);
        ++m_step;
        next();
    }
    void fail(const std::string& why)
    {
        if (m_stats.errors.fetch_add(1) < 5)
            std::fprintf(stderr, "client %d, step %zu: %s\n", m_index, m_step, why.c_str());
        done();
    }
    void done()
    {
        asio::error_code ignored;
        m_socket.close(ignored);
        m_stats.clientsDone.fetch_add(1);
    }

    asio::ip::tcp::socket m_socket;
    const Options& m_options;
    int m_index;
    std::vector<Step> m_steps;
    Stats& m_stats;
    std::size_t m_step = 0;
    std::vector<unsigned char> m_packet;
    std::array<unsigned char, wire::kHeaderSize> m_head{};
    Answer m_answer;
    Clock::time_point m_sent;
    Clock::time_point m_connectStarted;
};

double percentile(std::vector<double>& v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

struct WaveResult {
    int clients = 0;
    double seconds = 0;
    std::size_t requests = 0;
    long failed = 0;
    double p50[PhaseCount]{};
    double p99[PhaseCount]{};
    double max[PhaseCount]{};
    std::size_t count[PhaseCount]{};
};

WaveResult runWave(const Options& o, int clients, int firstIndex, const wire::KeyTable& keys)
{
    Stats stats;
    // One event loop per thread, the clients dealt out among them: threads sharing one loop
    // spent most of their time in the kernel waking each other.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (int t = 0; t < o.threads; ++t)
        loops.push_back(std::make_unique<asio::io_context>(1));
    auto started = Clock::now();
    for (int i = 0; i < clients; ++i)
        std::make_shared<LoadClient>(*loops[static_cast<std::size_t>(i % o.threads)], o, firstIndex + i,
                                     script(o, firstIndex + i, keys), stats)->start();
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
    std::printf("%-14s %10s %10s %10s %10s\n", "phase", "answers", "p50 ms", "p99 ms", "max ms");
    for (int p = 0; p < PhaseCount; ++p) {
        auto& v = stats.latencyMs[p];
        r.requests += v.size();
        r.count[p] = v.size();
        r.p50[p] = percentile(v, 0.50);
        r.p99[p] = percentile(v, 0.99);
        r.max[p] = v.empty() ? 0.0 : v.back();
        std::printf("%-14s %10zu %10.2f %10.2f %10.2f\n", kPhaseNames[p], v.size(), r.p50[p], r.p99[p], r.max[p]);
    }
    if (o.detail)
        for (auto& [command, v] : stats.byCommand) {
            double c50 = percentile(v, 0.50);
            double c99 = percentile(v, 0.99);
            std::printf("  %-20s %6zu %10.2f %10.2f %10.2f\n", wire::commandName(command), v.size(), c50, c99, v.back());
        }
    std::printf("%zu requests, %.0f requests/s, %.1f sign-ins/s, %ld failed clients\n\n", r.requests,
                static_cast<double>(r.requests) / r.seconds, static_cast<double>(r.count[SignIn]) / r.seconds, r.failed);
    std::fflush(stdout);   // a long run shows each wave as it ends, also into a file
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"novaren-load: many protocol clients against a running novaren-server"};
    Options o;
    std::string keyTable;
    double pause = 2.0;
    app.add_option("--host", o.host, "server address");
    app.add_option("--port", o.port, "server port");
    app.add_option("--key-table", keyTable, "the server's 320-byte scramble table")->required()->check(CLI::ExistingFile);
    app.add_option("--clients", o.clients, "clients at once; a list (100,500,2000) runs one wave per count")
        ->delimiter(',')
        ->check(CLI::Range(1, 9999));
    app.add_option("--rounds", o.rounds, "logins with the loading chain per client after its sign-up")->check(CLI::Range(0, 100000));
    app.add_option("--threads", o.threads, "threads running the clients")->check(CLI::Range(1, 64));
    app.add_option("--pause", pause, "seconds between waves")->check(CLI::Range(0.0, 600.0));
    app.add_flag("--detail", o.detail, "answer times by command as well");
    app.add_option("--tag", o.tag, "three letters that make this run's account ids unique (default: random)");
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
    if (total > 10000) {
        std::fprintf(stderr, "novaren-load: at most 10000 clients in one run (the account ids have four digits)\n");
        return 2;
    }
    const int most = *std::max_element(o.clients.begin(), o.clients.end());
    if (uint64_t limit = srv::raiseDescriptorLimit(most); limit < static_cast<uint64_t>(most) + 64)
        std::fprintf(stderr, "novaren-load: only %llu descriptors for %d clients (raise ulimit -n)\n",
                     static_cast<unsigned long long>(limit), most);

    std::vector<WaveResult> waves;
    int firstIndex = 0;
    for (std::size_t w = 0; w < o.clients.size(); ++w) {
        if (w > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        waves.push_back(runWave(o, o.clients[w], firstIndex, *keys.table));
        firstIndex += o.clients[w];
    }

    std::printf("%8s %9s %10s %10s %10s %10s %10s %8s\n", "clients", "seconds", "first p99", "sign-in p50", "sign-in p99",
                "captain p99", "chain p99", "failed");
    long failed = 0;
    for (const WaveResult& r : waves) {
        std::printf("%8d %9.2f %10.2f %11.2f %11.2f %11.2f %10.2f %8ld\n", r.clients, r.seconds, r.p99[FirstAnswer], r.p50[SignIn],
                    r.p99[SignIn], r.p99[Captain], r.p99[Chain], r.failed);
        failed += r.failed;
    }
    return failed == 0 ? 0 : 1;
}
