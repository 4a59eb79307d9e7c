#pragma once
// The runner's script language: one command a line, `#` starts a comment (at the start of a line
// or after a blank, outside quotes, unless a digit follows it: `#2` picks the second match),
// blank lines are skipped. Points are design points, origin bottom-left.
//
//   tap IMAGE [#N]                the topmost visible, enabled menu item whose normal image is IMAGE
//   tap image IMAGE [#N]          (or the N-th of them in reading order), touched at its centre
//   tap tag TAG [#N]              the topmost node with that tag on screen (menu items first)
//   tap text VALUE [#N]           the line of a label that shows VALUE, touched where it is drawn
//   tap @X,Y                      a touch at a point
//   drag X1,Y1 X2,Y2 [SECONDS]    a finger from one point to the other (default 0.3 s), one move
//                                 a frame, so scroll and table views follow it
//   hold X,Y SECONDS              a long press
//   scroll [list | tag TAG] ROWS  drags the list on screen (or the table view with that tag) by
//                                 whole rows: positive brings later rows into view, negative earlier
//   type BOX TEXT                 BOX: idBox, passwordBox, nameBox or a box's placeholder; the box is
//                                 tapped, emptied and TEXT typed as a keyboard would, then return
//   wait SECONDS                  let the game run
//   until FACT [SECONDS]          run until FACT holds (default limit: Options::untilSeconds)
//   expect FACT                   FACT holds now
//   shot FILE.png                 a picture of the screen as it is now (a relative FILE goes into
//                                 the runner's --shots folder, else the current folder)
//   back                          the phone's back key
//   dump                          the inspector's view of the screen
//   restart                       closes the application as a player would and starts it again
//   quit                          end the run
//
// A FACT is one of
//   toast VALUE                   a toast shows VALUE (or did since the previous command began)
//   text VALUE [#N] [colour R,G,B]  a label shows VALUE (the N-th in reading order; in that colour)
//   image IMAGE [#N]              a sprite or button shows IMAGE
//   tag TAG [#N]                  a node with that tag is on screen
//   node tag TAG [#N] visible|hidden|selected|disabled
//   count image|text|tag VALUE N  exactly N such are on screen
//
// A VALUE (and a BOX) may be written in double quotes, with \" and \\ inside; that is the way to
// give a BOX with blanks or a VALUE that ends in a number. Unquoted, a VALUE is the rest of the
// line up to what may follow it (#N, colour, N, a limit). ${NAME} is replaced by the value of a
// variable given to the parser (the runner's --var NAME=VALUE).
//
// A toast counts as shown when it is on screen or was shown since the previous command began:
// toasts replace each other quickly, and a tap may bring one up before the script asks for it.

#include "Events.hpp"

#include "platform/Geometry.hpp"

#include <map>
#include <optional>
#include <string>

namespace host {

// What a tap or a fact picks on the screen: pictures, tags or texts; `index` 0 means the topmost
// one, N the N-th in reading order (rows from the top, each from the left).
struct ScriptSelector {
    enum class By { Image, Tag, Text };
    By by = By::Image;
    std::string value;   // Image, Text
    int tag = 0;         // Tag
    int index = 0;
};

struct ScriptCommand {
    enum class Kind { Tap, TapAt, Drag, Hold, Scroll, Type, Wait, Until, Expect, Shot, Back, Dump, Restart, Quit };
    enum class Subject { Toast, Text, Image, Tag, Node, Count };
    enum class NodeState { Visible, Hidden, Selected, Disabled };

    Kind kind = Kind::Dump;
    int line = 0;             // line number in its script; 0 when typed at the prompt
    std::string source;       // the line as it was run (variables replaced, comment removed)
    std::string target;       // Tap, Until/Expect: the selector's value (image or text); Type: the box; Shot: the file
    std::string text;         // Type: the text to type
    nv::Vec2 point;           // TapAt, Hold; Drag: where it starts
    nv::Vec2 to;              // Drag: where it ends
    double seconds = 0;       // Wait, Hold, Drag; Until when hasSeconds
    bool hasSeconds = false;
    Subject subject = Subject::Text;
    ScriptSelector selector;  // Tap; Until/Expect of text, image, tag, node and count
    std::optional<nv::Color3B> colour;   // Until/Expect text: the colour it must be drawn in
    NodeState state = NodeState::Visible;
    int count = 0;            // Until/Expect count
    int rows = 0;             // Scroll
    std::optional<int> listTag;   // Scroll: the table view's tag (else the one on screen)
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
    // Closes the application as a player would (settings stored) and starts it again with the
    // same data and server; false, with the reason, when it cannot.
    virtual bool restart(std::string& error)
    {
        error = "this runner cannot restart the application";
        return false;
    }
    // Saves a picture of the screen; the reason when it cannot, else empty.
    virtual std::string shot(const std::string& file)
    {
        (void)file;
        return "this runner draws no pictures";
    }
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

    // Whether the fact of an until or expect holds now (for toasts: or since the previous
    // command began); `why` says what was found instead when it does not.
    bool holds(const ScriptCommand& c, std::string* why = nullptr) const;

private:
    ScriptOutcome tap(const ScriptCommand& c);
    ScriptOutcome tapAt(const ScriptCommand& c);
    ScriptOutcome drag(const ScriptCommand& c);
    ScriptOutcome hold(const ScriptCommand& c);
    ScriptOutcome scroll(const ScriptCommand& c);
    ScriptOutcome restart(const ScriptCommand& c);
    ScriptOutcome type(const ScriptCommand& c);
    ScriptOutcome wait(const ScriptCommand& c);
    ScriptOutcome until(const ScriptCommand& c);
    ScriptOutcome expect(const ScriptCommand& c);
    bool touch(nv::Vec2 point);
    // A finger moved from `from` to `to` over `seconds` of game time, one move a frame.
    void moveFinger(nv::Vec2 from, nv::Vec2 to, double seconds);
    // Runs frames until `seconds` of game time have passed (or the application ended).
    void runFor(double seconds);

    ScriptHost& m_host;
    EventLog& m_events;
    Options m_options;
    std::uint64_t m_previousStart = 0;   // event sequence when the previous command began
    std::uint64_t m_currentStart = 0;
};

} // namespace host
