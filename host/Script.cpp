// Running script commands against the live game.

#include "Script.hpp"

#include "Screen.hpp"

#include "platform/Director.hpp"
#include "platform/Inspector.hpp"
#include "platform/Utf8.hpp"

#include <cstdio>

namespace host {

namespace {

std::string seconds(double s)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

std::string point(nv::Vec2 p)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}

ScriptOutcome failed(std::string message)
{
    return {ScriptOutcome::Status::Failed, std::move(message)};
}

ScriptOutcome done()
{
    return {};
}

// The line as the transcript shows it: what goes into a masked box is masked there too, so a
// password never reaches the event stream.
std::string echoOf(const ScriptCommand& c)
{
    if (c.kind != ScriptCommand::Kind::Type)
        return c.source;
    nv::EditBox* box = findEditBox(c.target);
    if (!box || !box->isMasked())
        return c.source;
    const bool quoted = c.target.find_first_of(" \t\"") != std::string::npos;
    return "type " + (quoted ? EventLog::quote(c.target) : c.target) + " " +
           std::string(nv::utf8::length(c.text), '*');
}

} // namespace

ScriptRunner::ScriptRunner(ScriptHost& host, EventLog& events) : ScriptRunner(host, events, Options{}) {}

ScriptRunner::ScriptRunner(ScriptHost& host, EventLog& events, Options options)
    : m_host(host), m_events(events), m_options(options)
{
}

ScriptOutcome ScriptRunner::run(const ScriptCommand& c)
{
    m_previousStart = m_currentStart;
    m_currentStart = m_events.lastSeq();
    m_events.command(echoOf(c));
    if (m_host.ended() && c.kind != ScriptCommand::Kind::Quit && c.kind != ScriptCommand::Kind::Dump)
        return failed("the application has ended");

    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
    case Kind::Tap:
        return tap(c);
    case Kind::TapAt:
        return tapAt(c);
    case Kind::Type:
        return type(c);
    case Kind::Wait:
        return wait(c);
    case Kind::Until:
        return until(c);
    case Kind::Expect:
        return expect(c);
    case Kind::Back:
        nv::Director::instance().getKeypadDispatcher().dispatchBackClicked();
        return done();
    case Kind::Dump:
        dumpScreen();
        return done();
    case Kind::Quit:
        return {ScriptOutcome::Status::Quit, {}};
    }
    return done();
}

bool ScriptRunner::touch(nv::Vec2 at)
{
    return nv::Director::instance().getTouchDispatcher().tap(at);
}

ScriptOutcome ScriptRunner::tap(const ScriptCommand& c)
{
    nv::MenuItem* item = findTappableItem(c.target);
    if (!item)
        return failed("tap: no visible, enabled button shows " + c.target);
    const nv::Vec2 at = centreOf(*item);
    if (!touch(at))
        m_events.note("the tap at " + point(at) + " reached no button");
    return done();
}

ScriptOutcome ScriptRunner::tapAt(const ScriptCommand& c)
{
    // A tap on a point is often meant for a layer (the battle's start popup), not a button.
    touch(c.point);
    return done();
}

ScriptOutcome ScriptRunner::type(const ScriptCommand& c)
{
    nv::RefPtr<nv::EditBox> box(findEditBox(c.target));
    if (!box)
        return failed("type: no text box " + c.target + " on the screen");
    // Through the touch dispatcher, as a finger would: a covered box does not focus, and a box
    // parked off the screen cannot be reached at all.
    const nv::Vec2 at = centreOf(*box);
    const nv::Size win = nv::Director::instance().getWinSize();
    if (!box->isVisibleInTree() || at.x < 0 || at.y < 0 || at.x > win.width || at.y > win.height)
        return failed("type: the text box " + c.target + " is not on the screen");
    touch(at);
    if (!box->isEditing())
        return failed("type: the text box " + c.target + " did not take the keyboard (covered or off screen)");
    while (!box->getText().empty())
        box->deleteBackward();
    const std::size_t taken = box->insertText(c.text);
    const std::size_t given = nv::utf8::length(c.text);
    if (taken < given)
        m_events.note("the box took " + std::to_string(taken) + " of " + std::to_string(given) + " characters");
    box->pressReturn();
    return done();
}

ScriptOutcome ScriptRunner::wait(const ScriptCommand& c)
{
    const double end = m_host.now() + c.seconds;
    // A hair of slack: the clock adds up float frame lengths.
    while (m_host.now() + 1e-6 < end) {
        if (m_host.ended())
            return done();
        m_host.step();
    }
    return done();
}

bool ScriptRunner::isShown(ScriptCommand::Subject subject, const std::string& value) const
{
    switch (subject) {
    case ScriptCommand::Subject::Toast:
        return toastOnScreen(value) || m_events.seenSince(m_previousStart, "toast", value);
    case ScriptCommand::Subject::Text:
        return findText(value) != nullptr;
    case ScriptCommand::Subject::Image:
        return findImage(value) != nullptr;
    }
    return false;
}

ScriptOutcome ScriptRunner::until(const ScriptCommand& c)
{
    const double limit = c.hasSeconds ? c.seconds : m_options.untilSeconds;
    const double end = m_host.now() + limit;
    for (;;) {
        if (isShown(c.subject, c.target))
            return done();
        if (m_host.ended())
            return failed("until " + std::string(subjectName(c.subject)) + " " + EventLog::quote(c.target) +
                          ": the application ended first");
        if (m_host.now() + 1e-6 >= end)
            return failed("until " + std::string(subjectName(c.subject)) + " " + EventLog::quote(c.target) +
                          ": not shown within " + seconds(limit) + " s");
        m_host.step();
    }
}

ScriptOutcome ScriptRunner::expect(const ScriptCommand& c)
{
    if (isShown(c.subject, c.target))
        return done();
    return failed("expect " + std::string(subjectName(c.subject)) + " " + EventLog::quote(c.target) +
                  ": not shown");
}

void ScriptRunner::dumpScreen()
{
    nv::InspectOptions options;
    if (m_events.format() == EventFormat::Json)
        m_events.dumpJson(nv::Inspector::dumpJson(options));
    else
        m_events.dumpText(nv::Inspector::dumpText(options));
}

} // namespace host
