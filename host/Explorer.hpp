#pragma once
// The explorer: plays the game as a curious, careless player would. Again and again it lists
// what a player could touch on the screen as it is (a visible, enabled button the finger would
// reach, a list row, a drag on a list, a text box to type a number into, the back key, a pause),
// picks one with a seeded generator and does it, then checks that nothing went wrong: no
// exception, no disconnect it did not cause, no request the server refused, no answer that never
// came, no waiting dialog that outstays the answers, and the top bar showing what the server's
// account holds. Every action is a script line, so the last ones of a finding can be played again
// with --script, and the same seed against a fresh server takes the same actions.
//
//   Explorer explorer(host, runner, events, [&] { return wait().outstanding(); }, options, std::cerr);
//   int status = explorer.run();   // 0: no finding; 1: a finding (printed with the last actions)

#include "Events.hpp"
#include "Script.hpp"

#include "platform/Geometry.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace host {

class ServerWatch;

// A small, fully specified generator (splitmix64): the same seed picks the same actions with
// every compiler and standard library.
class ExploreRandom {
public:
    explicit ExploreRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // Uniform in [0, n); 0 when n is 0.
    std::uint64_t below(std::uint64_t n);
    // Uniform in [0, 1).
    double unit();

private:
    std::uint64_t m_state;
};

struct ExploreAction {
    enum class Kind { Button, Row, Drag, Type, Back, Wait, Anywhere, Restart };
    Kind kind = Kind::Wait;
    double weight = 1;
    std::string what;        // what it touches, for the log: a picture, a text, a list's row
    nv::Vec2 at;             // Button, Row, Type, Drag: where the finger goes down
    nv::Rect area;           // Drag: the list's window
    std::string box;         // Type: the box's name for the script's type command
};

// Every action a player could take on the screen as it is, in the screen's drawing order (so the
// same screen gives the same list). Pictures, texts and tags name the buttons in `what`.
std::vector<ExploreAction> actionsOnScreen();

// The script line that does an action; what it needs by chance (the number typed, the length
// of a drag, the point of a tap anywhere) comes from `random`.
// A typed text may be ${ID} or ${PW} when `variables` has them.
std::string scriptLineFor(const ExploreAction& action, ExploreRandom& random, const ScriptVariables& variables = {});

struct ExploreOptions {
    long actions = 1000;
    std::uint64_t seed = 1;
    std::string serverDb;    // the server's database file: the account the top bar is checked against
    std::string serverLog;   // the server's log file: refusals
    double dialogLimit = 5;  // game seconds the waiting dialog may stay up while the explorer waits
    double settleLimit = 40; // game seconds an action may take to settle before the next one
    // The player's own id and password (the script's ${ID} and ${PW}): what a player types into
    // the login form after a restart as often as anything else.
    ScriptVariables variables;
};

class Explorer {
public:
    // `outstanding` counts the requests still unanswered (asked anew each time: a restart
    // builds the application's network side again).
    Explorer(ScriptHost& host, ScriptRunner& runner, EventLog& events, std::function<int()> outstanding,
             ExploreOptions options, std::ostream& report);
    ~Explorer();

    int run();

    // Asked before each action: a runner told to stop (a signal) ends the run there.
    std::function<bool()> interrupted;

private:
    struct Done {
        long number;
        std::string line;
    };
    // Runs frames until the game has answered the action (nothing outstanding, no waiting dialog);
    // a finding's reason when something went wrong meanwhile, else empty.
    std::string settle();
    std::string checkAfter(std::uint64_t eventsBefore, bool causedDisconnect);
    std::string checkTopBar();
    int finding(long number, const std::string& reason);

    ScriptHost& m_host;
    ScriptRunner& m_runner;
    EventLog& m_events;
    std::function<int()> m_outstanding;
    ExploreOptions m_options;
    std::ostream& m_report;
    ExploreRandom m_random;
    std::unique_ptr<ServerWatch> m_server;
    std::deque<Done> m_last;   // the last 20 actions
    long m_topBarChecks = 0;
    std::map<std::string, long> m_touched;   // how often each button or row was picked
};

} // namespace host
