#pragma once
// The runner's script language: one command a line, `#` starts a comment (at the start of a line
// or after a blank, outside quotes), blank lines are skipped.
//
//   tap IMAGE                     the topmost visible, enabled menu item whose normal image is IMAGE,
//                                 touched at its centre through the touch dispatcher
//   tap @X,Y                      a touch at design point (X, Y), origin bottom-left
//   type BOX TEXT                 BOX: idBox, passwordBox, nameBox or a box's placeholder; the box is
//                                 tapped, emptied and TEXT typed as a keyboard would, then return
//   wait SECONDS                  let the game run
//   until toast|text|image VALUE [SECONDS]
//                                 run until VALUE is shown (default limit: Options::untilSeconds)
//   expect toast|text|image VALUE it is shown now
//   back                          the phone's back key
//   dump                          the inspector's view of the screen
//   quit                          end the run
//
// A VALUE (and a BOX) may be written in double quotes, with \" and \\ inside; that is the way to
// give a BOX with blanks or a VALUE that ends in a number. Unquoted, a VALUE is the rest of the
// line, and a trailing number after it is the limit of `until`. ${NAME} is replaced by the value
// of a variable given to the parser (the runner's --var NAME=VALUE).
//
// A toast counts as shown when it is on screen or was shown since the previous command began:
// toasts replace each other quickly, and a tap may bring one up before the script asks for it.

#include "Events.hpp"

#include "platform/Geometry.hpp"

#include <map>
#include <optional>
#include <string>

namespace host {

struct ScriptCommand {
    enum class Kind { Tap, TapAt, Type, Wait, Until, Expect, Back, Dump, Quit };
    enum class Subject { Toast, Text, Image };

    Kind kind = Kind::Dump;
    int line = 0;             // line number in its script; 0 when typed at the prompt
    std::string source;       // the line as it was run (variables replaced, comment removed)
    std::string target;       // Tap: the image; Type: the box; Until/Expect: the value
    std::string text;         // Type: the text to type
    nv::Vec2 point;           // TapAt
    double seconds = 0;       // Wait; Until when hasSeconds
    bool hasSeconds = false;
    Subject subject = Subject::Text;
};

const char* subjectName(ScriptCommand::Subject subject);

using ScriptVariables = std::map<std::string, std::string>;

struct ParsedLine {
    std::optional<ScriptCommand> command;   // empty for blank lines and comments
    std::string error;                      // set when the line cannot be run
    bool ok() const { return error.empty(); }
};

ParsedLine parseScriptLine(const std::string& line, int lineNumber, const ScriptVariables& variables = {});

// What the interpreter drives: the game's frame loop and clock.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Runs one frame of the game (virtual or real time, the host decides).
    virtual void step() = 0;
    // The engine clock, in seconds.
    virtual double now() const = 0;
    // The application has ended; no frame will change anything any more.
    virtual bool ended() const = 0;
};

struct ScriptOutcome {
    enum class Status { Done, Quit, Failed };
    Status status = Status::Done;
    std::string message;   // why it failed: "until text \"x\": not shown within 15 s"
};

class ScriptRunner {
public:
    struct Options {
        double untilSeconds = 15.0;
    };

    ScriptRunner(ScriptHost& host, EventLog& events);
    ScriptRunner(ScriptHost& host, EventLog& events, Options options);

    // Runs one command to its end (echoing it to the event log first).
    ScriptOutcome run(const ScriptCommand& command);

    // Writes the inspector's view of the screen to the event log.
    void dumpScreen();

    // Whether the subject is shown now (for toasts: or since the previous command began).
    bool isShown(ScriptCommand::Subject subject, const std::string& value) const;

private:
    ScriptOutcome tap(const ScriptCommand& c);
    ScriptOutcome tapAt(const ScriptCommand& c);
    ScriptOutcome type(const ScriptCommand& c);
    ScriptOutcome wait(const ScriptCommand& c);
    ScriptOutcome until(const ScriptCommand& c);
    ScriptOutcome expect(const ScriptCommand& c);
    bool touch(nv::Vec2 point);

    ScriptHost& m_host;
    EventLog& m_events;
    Options m_options;
    std::uint64_t m_previousStart = 0;   // event sequence when the previous command began
    std::uint64_t m_currentStart = 0;
};

} // namespace host
