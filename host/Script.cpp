// Running script commands against the live game.

#include "Script.hpp"

#include "Screen.hpp"

#include "platform/Director.hpp"
#include "platform/Inspector.hpp"
#include "platform/Utf8.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

namespace {

// "%g" drops trailing zeros, so messages read 30 or 0.5 rather than 30.000000.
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

// The fact as the messages word it: `text "OK" #2 colour 255,0,0`.
std::string factText(const ScriptCommand& c)
{
    using Subject = ScriptCommand::Subject;
    const ScriptSelector& s = c.selector;
    auto selector = [&s] {
        // Tags are printed as numbers, pictures and texts in quotes. The index is added only when
        // one was given, since 0 stands for none.
        std::string out = s.by == ScriptSelector::By::Tag ? std::to_string(s.tag) : EventLog::quote(s.value);
        if (s.index > 0)
            out += " #" + std::to_string(s.index);
        return out;
    };
    switch (c.subject) {
    case Subject::Toast:
        return "toast " + EventLog::quote(c.target);
    case Subject::Text:
        return "text " + selector() + (c.colour ? " colour " + colourText(*c.colour) : "");
    case Subject::Image:
        return "image " + selector();
    case Subject::Tag:
        return "tag " + selector();
    case Subject::Node: {
        // Indexed by the enumerator's value, so the words must stay in the order of NodeState. The
        // same goes for kBy below and ScriptSelector::By.
        static const char* kStates[] = {"visible", "hidden", "selected", "disabled"};
        return "node tag " + selector() + " " + kStates[static_cast<int>(c.state)];
    }
    case Subject::Count: {
        static const char* kBy[] = {"image", "tag", "text"};
        return "count " + std::string(kBy[static_cast<int>(s.by)]) + " " + selector() + " " + std::to_string(c.count);
    }
    }
    return "?";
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
    // A target with blanks or quotes is quoted again, so that the echoed line still reads as one
    // name followed by the text.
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
    // Remembers where the previous command began in the event log, so a toast logged during that
    // command still counts for this one. If the last two commands started at events 10 and 14,
    // holds() searches from 10. Both marks are taken before this command is logged.
    m_previousStart = m_currentStart;
    m_currentStart = m_events.lastSeq();
    m_events.command(echoOf(c));
    // Once the application has ended, the commands that need a running game are refused here,
    // which spares each of them its own check at the start.
    if (m_host.ended() && c.kind != ScriptCommand::Kind::Quit && c.kind != ScriptCommand::Kind::Dump &&
        c.kind != ScriptCommand::Kind::Restart)
        return failed("the application has ended");

    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
    case Kind::Tap:
        return tap(c);
    case Kind::TapAt:
        return tapAt(c);
    case Kind::Drag:
        return drag(c);
    case Kind::Hold:
        return hold(c);
    case Kind::Scroll:
        return scroll(c);
    case Kind::Restart:
        return restart(c);
    case Kind::Type:
        return type(c);
    case Kind::Wait:
        return wait(c);
    case Kind::Until:
        return until(c);
    case Kind::Expect:
        return expect(c);
    case Kind::Shot:
        // An empty string from shot() means success; anything else is the reason it failed.
        if (std::string error = m_host.shot(c.target); !error.empty())
            return failed("shot " + c.target + ": " + error);
        return done();
    case Kind::Back:
        nv::Director::instance().getKeypadDispatcher().dispatchBackClicked();
        return done();
    case Kind::Dump:
        dumpScreen();
        return done();
    case Kind::Quit:
        // Nothing is shut down here; the status tells the caller to stop.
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
    const ScriptSelector& s = c.selector;
    nv::Node* node = selectorPick(s, SelectFor::Tap);
    if (!node) {
        // The matches are counted again to tell "none at all" from "too few": with index 3 and two
        // matches the message says that #3 was asked but only 2 are on screen.
        const std::size_t found = selectorMatches(s, SelectFor::Tap).size();
        std::string what = s.by == ScriptSelector::By::Image ? "no visible, enabled button shows " + s.value
                           : s.by == ScriptSelector::By::Tag ? "nothing with tag " + std::to_string(s.tag) + " is on screen"
                                                             : "no text " + EventLog::quote(s.value) + " is on screen";
        if (s.index > 0 && found > 0)
            what = "#" + std::to_string(s.index) + " asked, but only " + std::to_string(found) + " on screen (" +
                   (s.by == ScriptSelector::By::Tag ? "tag " + std::to_string(s.tag) : s.value) + ")";
        return failed("tap: " + what);
    }
    const nv::Vec2 at = touchPointOf(*node, s);
    // A tap that no button took is noted in the log but does not fail the command.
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
    // The reference is held for the whole command, because the touch and the return key can run
    // game code that removes the box from its scene.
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
    // The touch itself reports nothing useful about the box, so whether it is now editing decides
    // if it was really reached.
    if (!box->isEditing())
        return failed("type: the text box " + c.target + " did not take the keyboard (covered or off screen)");
    // The old text is erased first, so the command replaces the content instead of adding to it.
    // Characters go one at a time, as with a keyboard's delete key.
    while (!box->getText().empty())
        box->deleteBackward();
    const std::size_t taken = box->insertText(c.text);
    const std::size_t given = nv::utf8::length(c.text);
    // A box may take fewer characters than given. With 8 of 12 taken the command still succeeds
    // and leaves a note.
    if (taken < given)
        m_events.note("the box took " + std::to_string(taken) + " of " + std::to_string(given) + " characters");
    box->pressReturn();
    return done();
}

// Advances game time by whole frames, so it may run past the end by part of a frame. Zero or
// negative seconds run no frame at all.
void ScriptRunner::runFor(double secondsToRun)
{
    const double end = m_host.now() + secondsToRun;
    // A hair of slack: the clock adds up float frame lengths.
    while (m_host.now() + 1e-6 < end) {
        if (m_host.ended())
            return;
        m_host.step();
    }
}

ScriptOutcome ScriptRunner::wait(const ScriptCommand& c)
{
    runFor(c.seconds);
    return done();
}

// Presses, moves in a straight line with one move per frame, then lifts. The drag and the list
// scroll both go through here, and game time runs while the finger is down.
void ScriptRunner::moveFinger(nv::Vec2 from, nv::Vec2 to, double secondsToTake)
{
    nv::TouchDispatcher& touches = nv::Director::instance().getTouchDispatcher();
    touches.touchBegan(0, from);
    const double start = m_host.now();
    // A duration of zero or less skips the loop, which also keeps the division below from dividing
    // by zero; the finger then jumps straight to the end.
    while (secondsToTake > 0 && m_host.now() + 1e-6 < start + secondsToTake) {
        m_host.step();
        if (m_host.ended())
            return;   // the dispatcher went with the engine
        // The position follows the time that really passed: 0.1 s into a 0.3 s move from x = 0 to
        // 90 the finger is at 30. The cap at 1 keeps a long last frame from overshooting.
        const double t = std::min(1.0, (m_host.now() - start) / secondsToTake);
        nv::Director::instance().getTouchDispatcher().touchMoved(0, from + (to - from) * static_cast<float>(t));
    }
    // The dispatcher is asked for anew after stepping instead of using the reference from the
    // start. The last move lands exactly on the target before the finger lifts there.
    nv::TouchDispatcher& now = nv::Director::instance().getTouchDispatcher();
    now.touchMoved(0, to);
    now.touchEnded(0, to);
}

ScriptOutcome ScriptRunner::drag(const ScriptCommand& c)
{
    moveFinger(c.point, c.to, c.seconds);
    return done();
}

// Sends no moves between press and lift, so the finger rests on one point. The lift is left out
// when the application ended meanwhile.
ScriptOutcome ScriptRunner::hold(const ScriptCommand& c)
{
    nv::Director::instance().getTouchDispatcher().touchBegan(0, c.point);
    runFor(c.seconds);
    if (!m_host.ended())
        nv::Director::instance().getTouchDispatcher().touchEnded(0, c.point);
    return done();
}

ScriptOutcome ScriptRunner::scroll(const ScriptCommand& c)
{
    std::vector<nv::TableView*> tables = tableViewsOnScreen();
    if (c.listTag)
        std::erase_if(tables, [&](nv::TableView* t) { return t->getTag() != *c.listTag; });
    const std::string named = c.listTag ? "with tag " + std::to_string(*c.listTag) + " " : "";
    if (tables.empty())
        return failed("scroll: no list " + named + "is on screen");
    // Without a tag the choice must be unambiguous. With one, the topmost list carrying that tag
    // is taken.
    if (tables.size() > 1 && !c.listTag)
        return failed("scroll: " + std::to_string(tables.size()) +
                      " lists are on screen; name one by its tag (scroll tag N ROWS)");
    // Scrolling can trigger game code that removes the list, so a reference keeps it alive for the
    // checks after the strokes.
    nv::RefPtr<nv::TableView> table(tables.front());
    const std::vector<nv::TableViewCell*> shown = table->getVisibleCells();
    const std::size_t count = table->getNumberOfCells();
    if (shown.empty() || count == 0)
        return failed("scroll: the list shows no rows");

    // Whole rows: the distance from the first row in view to the row that is to take its place.
    const auto first = static_cast<long>(shown.front()->getIdx());
    // Negative rows scroll back. The target stays within the list: from row 18 of 20, five rows on
    // would be 23 and becomes 19, the last index.
    const long target = std::clamp(first + c.rows, 0L, static_cast<long>(count) - 1);
    const bool vertical = table->getDirection() != nv::ScrollDirection::Horizontal;
    float distance = 0;
    // Row sizes may differ, so they are added up one by one. The row at the far end is not
    // counted: from 2 to 5 the sizes of rows 2, 3 and 4 are summed.
    for (long i = std::min(first, target); i < std::max(first, target); ++i) {
        const nv::Size size = table->cellSizeAt(static_cast<std::size_t>(i));
        distance += vertical ? size.height : size.width;
    }
    // Nothing to travel, for instance when the list is at row 0 and is asked to go back, counts as
    // success.
    if (distance <= 0)
        return done();
    // Which way the finger goes: later rows lie below (top-down lists), above (bottom-up) or to
    // the right; the finger pulls them in.
    float sign = target > first ? 1.0f : -1.0f;
    if (!vertical || table->getVerticalFillOrder() == nv::TableViewFillOrder::BottomUp)
        sign = -sign;

    // A finger stays inside the list's window, so a long way takes several strokes, each
    // starting where no button would take the touch.
    const nv::Rect view = table->getViewRect();
    const float extent = vertical ? view.size.height : view.size.width;
    const float margin = std::min(10.0f, extent / 10.0f);
    // A stroke must exceed the tap slop, or the list would take it for a tap. In a window 300 high
    // the margin is 10 and a stroke covers 280, provided that is above the slop; a way of 700 then
    // takes strokes of 280, 280 and 140.
    const float stroke = std::max(extent - 2 * margin, nv::ScrollView::kTapSlop + 1);
    const float across[] = {0.5f, 0.1f, 0.9f, 0.3f, 0.7f, 0.03f, 0.97f};
    const nv::Vec2 before = table->getContentOffset();
    float left = distance;
    while (left > 0.01f && !m_host.ended()) {
        const float piece = std::min(left, stroke);
        // The finger starts at the end it moves away from, so that the full stroke fits inside the
        // window.
        const float startAlong = sign > 0 ? margin : extent - margin;
        nv::Vec2 from, to;
        // The middle is tried first, then places nearer the sides. If a button lies under every
        // one of them, the last place tried is used.
        for (float f : across) {
            const float cross = vertical ? view.minX() + view.size.width * f : view.minY() + view.size.height * f;
            from = vertical ? nv::Vec2{cross, view.minY() + startAlong} : nv::Vec2{view.minX() + startAlong, cross};
            if (!buttonAt(from))
                break;
        }
        to = vertical ? nv::Vec2{from.x, from.y + sign * piece} : nv::Vec2{from.x + sign * piece, from.y};
        const nv::Vec2 offset = table->getContentOffset();
        moveFinger(from, to, 0.3);
        left -= piece;
        const nv::Vec2 after = table->getContentOffset();
        if (after.x == offset.x && after.y == offset.y)
            break;   // at its end, or the stroke was taken by something else
    }
    if (!table->getParent() || m_host.ended())
        return done();   // the list went away while it scrolled (a row's action)
    const nv::Vec2 after = table->getContentOffset();
    if (after.x == before.x && after.y == before.y)
        return failed("scroll: the list did not move (at its end already, or the touch went to something else)");
    const std::vector<nv::TableViewCell*> now = table->getVisibleCells();
    // A list can stop before the target row reaches the front: with 20 rows and 5 in view, row 15
    // is the furthest that can come first. That is worth a note, not a failure.
    if (!now.empty() && static_cast<long>(now.front()->getIdx()) != target)
        m_events.note("the list stopped with row " + std::to_string(now.front()->getIdx()) + " first, not row " +
                      std::to_string(target));
    return done();
}

ScriptOutcome ScriptRunner::restart(const ScriptCommand&)
{
    std::string error;
    if (!m_host.restart(error))
        return failed("restart: " + error);
    return done();
}

// Judges the fact as it stands now and lets no time pass, so until() can repeat it every frame and
// expect() can ask once. `why` may be null and is written only when the answer is false.
bool ScriptRunner::holds(const ScriptCommand& c, std::string* why) const
{
    using Subject = ScriptCommand::Subject;
    // Returning false lets a reason be given at the end of an "or" chain: it is reached only when
    // everything before it failed.
    auto say = [why](std::string text) {
        if (why)
            *why = std::move(text);
        return false;
    };
    switch (c.subject) {
    case Subject::Toast:
        // A toast may be gone again by the time it is asked about, so one logged since the
        // previous command began counts as well.
        return toastOnScreen(c.target) || m_events.seenSince(m_previousStart, "toast", c.target) || say("not shown");
    case Subject::Text:
    case Subject::Image:
    case Subject::Tag: {
        // Without an index, any match in the right colour will do, and on failure the colours
        // found are listed in reading order. With an index, the one node it picks must have the
        // colour.
        if (c.colour && c.selector.index == 0) {
            // Any of the texts may be the one in that colour.
            std::vector<std::string> colours;
            for (nv::Node* n : inReadingOrder(selectorMatches(c.selector, SelectFor::Look))) {
                if (drawnColour(*n) == *c.colour)
                    return true;
                colours.push_back(colourText(drawnColour(*n)));
            }
            if (colours.empty())
                return say("not shown");
            std::string list;
            for (const auto& col : colours)
                list += (list.empty() ? "" : "; ") + col;
            return say("shown in " + list);
        }
        nv::Node* n = selectorPick(c.selector, SelectFor::Look);
        if (!n) {
            const std::size_t found = c.selector.index > 0 ? selectorMatches(c.selector, SelectFor::Look).size() : 0;
            return say(found > 0 ? "only " + std::to_string(found) + " shown" : "not shown");
        }
        if (c.colour && !(drawnColour(*n) == *c.colour))
            return say("shown in " + colourText(drawnColour(*n)));
        return true;
    }
    case Subject::Node: {
        using State = ScriptCommand::NodeState;
        // Picked as something to look at, so a node faded to nothing counts as hidden, and so does
        // one that does not exist.
        nv::Node* n = selectorPick(c.selector, SelectFor::Look);
        switch (c.state) {
        case State::Visible:
            return n != nullptr || say("not on screen");
        case State::Hidden:
            return n == nullptr || say("on screen");
        case State::Selected:
            return (n && nodeSelected(*n)) || say(n ? "not selected" : "not on screen");
        case State::Disabled:
            return (n && nodeDisabled(*n)) || say(n ? "enabled" : "not on screen");
        }
        return false;
    }
    case Subject::Count: {
        // The number must be met exactly, and an index in the selector plays no part in it.
        const std::size_t found = selectorMatches(c.selector, SelectFor::Look).size();
        return found == static_cast<std::size_t>(c.count) || say(std::to_string(found) + " on screen");
    }
    }
    return false;
}

ScriptOutcome ScriptRunner::until(const ScriptCommand& c)
{
    // hasSeconds tells an explicit 0 from no limit given, so "0" means a single check instead of
    // the default wait.
    const double limit = c.hasSeconds ? c.seconds : m_options.untilSeconds;
    const double end = m_host.now() + limit;
    std::string why;
    for (;;) {
        // The fact is checked before the clock, so it is tested at least once even with no time,
        // and once more after the last frame.
        if (holds(c, &why))
            return done();
        if (m_host.ended())
            return failed("until " + factText(c) + ": the application ended first");
        // A plain "not shown" is folded into "not shown within 5 s"; other reasons keep their
        // wording, as in "2 on screen after 5 s".
        if (m_host.now() + 1e-6 >= end)
            return failed("until " + factText(c) + ": " + (why == "not shown" ? "not shown within " + seconds(limit) + " s"
                                                                              : why + " after " + seconds(limit) + " s"));
        m_host.step();
    }
}

// Looks once without running a frame, so whatever needs time to appear has to be waited for
// beforehand.
ScriptOutcome ScriptRunner::expect(const ScriptCommand& c)
{
    std::string why;
    if (holds(c, &why))
        return done();
    return failed("expect " + factText(c) + ": " + why);
}

// The dump follows the format of the event log, so that a JSON stream is not broken up by plain
// text.
void ScriptRunner::dumpScreen()
{
    nv::InspectOptions options;
    if (m_events.format() == EventFormat::Json)
        m_events.dumpJson(nv::Inspector::dumpJson(options));
    else
        m_events.dumpText(nv::Inspector::dumpText(options));
}

} // namespace host
