// Reading script lines: what each command takes, and what is refused with a reason.

#include "Script.hpp"

#include <gtest/gtest.h>

using host::ParsedLine;
using host::ScriptCommand;
using Kind = ScriptCommand::Kind;
using Subject = ScriptCommand::Subject;

namespace {

// The checks are EXPECT, since a gtest ASSERT returns without a value and cannot stand in a
// function that returns one. A line that fails to parse is therefore reported here, and the caller
// goes on with a default command instead of reading an empty optional. Line number 7 is fixed so
// that a caller can check it arrives in the command.
ScriptCommand parsed(const std::string& line, const host::ScriptVariables& vars = {})
{
    ParsedLine p = host::parseScriptLine(line, 7, vars);
    EXPECT_TRUE(p.ok()) << line << ": " << p.error;
    EXPECT_TRUE(p.command.has_value()) << line;
    return p.command.value_or(ScriptCommand{});
}

} // namespace

// A parse has three outcomes: a command, an error, or neither. Blank and comment lines are the
// third, so a caller that tests ok() alone may still hold no command.
TEST(ScriptParse, BlankLinesAndCommentsAreNoCommands)
{
    // The lone carriage return is what remains of an empty line when a file with CRLF endings is
    // split at the line feeds.
    for (const char* line : {"", "   ", "\t", "# the logo", "   # indented comment", "\r"}) {
        ParsedLine p = host::parseScriptLine(line, 1);
        EXPECT_TRUE(p.ok()) << line;
        EXPECT_FALSE(p.command.has_value()) << line;
    }
}

// Words after the command end up in different fields: what is typed goes to text, while the value
// that until and expect look for goes to target.
TEST(ScriptParse, EachCommandTakesItsArguments)
{
    struct Case {
        const char* line;
        Kind kind;
        const char* target;
        const char* text;
        double seconds;
        // Tells a written 0 from no number at all: "wait 0" gives seconds 0 with true, "until text
        // 60" gives seconds 0 with false. The runner falls back to its default limit when an until
        // line has none.
        bool hasSeconds;
    };
    // A trailing number is a limit for until, provided a value is left before it: "ID/PW 불일치 5"
    // splits into text and 5 seconds, but a lone 60 is the text itself. Quotes settle the doubtful
    // case, so "level 3" in quotes keeps its 3. Expect does not wait, so "100 5" stays whole.
    // Blanks inside quotes survive, those around an unquoted value do not.
    const Case cases[] = {
        {"tap image/log_in/btn_login_off.png", Kind::Tap, "image/log_in/btn_login_off.png", "", 0, false},
        {"tap btn_join_off.png   # the join button", Kind::Tap, "btn_join_off.png", "", 0, false},
        {"tap \"image/a b.png\"", Kind::Tap, "image/a b.png", "", 0, false},
        {"type idBox abc123", Kind::Type, "idBox", "abc123", 0, false},
        {"type \"아이디 입력\" 새 계정", Kind::Type, "아이디 입력", "새 계정", 0, false},
        {"type passwordBox \"  two blanks  \"", Kind::Type, "passwordBox", "  two blanks  ", 0, false},
        {"type nameBox", Kind::Type, "nameBox", "", 0, false},
        {"wait 2.5", Kind::Wait, "", "", 2.5, true},
        {"wait 0", Kind::Wait, "", "", 0, true},
        {"until toast 환영합니다.", Kind::Until, "환영합니다.", "", 0, false},
        {"until text ID/PW 불일치 5", Kind::Until, "ID/PW 불일치", "", 5, true},
        {"until text 60", Kind::Until, "60", "", 0, false},
        {"until text \"level 3\"", Kind::Until, "level 3", "", 0, false},
        {"until text \"level 3\" 12", Kind::Until, "level 3", "", 12, true},
        {"until image image/story/skip_off.png 20", Kind::Until, "image/story/skip_off.png", "", 20, true},
        {"expect toast 함선 생성 완료", Kind::Expect, "함선 생성 완료", "", 0, false},
        {"expect text 100 5", Kind::Expect, "100 5", "", 0, false},
        {"shot var/shots/01-title.png", Kind::Shot, "var/shots/01-title.png", "", 0, false},
        {"shot \"my shots/a.png\"", Kind::Shot, "my shots/a.png", "", 0, false},
        {"back", Kind::Back, "", "", 0, false},
        {"dump", Kind::Dump, "", "", 0, false},
        {"  quit  ", Kind::Quit, "", "", 0, false},
    };
    for (const Case& c : cases) {
        // The comparisons below print values but not the script line, so the trace tells which row
        // failed.
        SCOPED_TRACE(c.line);
        ScriptCommand cmd = parsed(c.line);
        EXPECT_EQ(cmd.kind, c.kind);
        EXPECT_EQ(cmd.target, c.target);
        EXPECT_EQ(cmd.text, c.text);
        EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds);
        EXPECT_EQ(cmd.hasSeconds, c.hasSeconds);
        // The 7 is the line number that parsed() hands to the parser.
        EXPECT_EQ(cmd.line, 7);
    }
}

TEST(ScriptParse, SubjectsAndPoints)
{
    EXPECT_EQ(parsed("until toast x").subject, Subject::Toast);
    EXPECT_EQ(parsed("until text x").subject, Subject::Text);
    EXPECT_EQ(parsed("expect image x.png").subject, Subject::Image);

    // The @ turns a tap into a kind of its own, which carries a point and looks for no button.
    ScriptCommand at = parsed("tap @400,240");
    EXPECT_EQ(at.kind, Kind::TapAt);
    EXPECT_FLOAT_EQ(at.point.x, 400);
    EXPECT_FLOAT_EQ(at.point.y, 240);
    // Blanks around the numbers are allowed, and so is a negative coordinate: parsing does not
    // hold points to the screen.
    ScriptCommand spaced = parsed("tap @ 12.5 , -3");
    EXPECT_FLOAT_EQ(spaced.point.x, 12.5f);
    EXPECT_FLOAT_EQ(spaced.point.y, -3);
}

TEST(ScriptParse, VariablesAreReplacedAndTheSourceKeepsTheResult)
{
    const host::ScriptVariables vars{{"ID", "u1234567"}, {"NAME", "선장님"}};
    ScriptCommand c = parsed("type idBox ${ID}  # fresh id", vars);
    EXPECT_EQ(c.text, "u1234567");
    // The source is the line after replacement, with the comment and the blanks before it cut off,
    // so a log that prints it shows the value really used.
    EXPECT_EQ(c.source, "type idBox u1234567");
    EXPECT_EQ(parsed("until toast ${NAME} 환영", vars).target, "선장님 환영");
}

// A hash begins a comment when a blank comes before it and it is outside quotes; in 1#2 it is an
// ordinary character.
TEST(ScriptParse, AHashInsideAWordOrQuotesIsNoComment)
{
    EXPECT_EQ(parsed("until text 1#2").target, "1#2");
    EXPECT_EQ(parsed("until text \"a # b\"").target, "a # b");
    // Without the C++ escapes the script line reads until text "say \"hi\"": a backslash keeps a
    // quote from closing the value, and is itself dropped.
    EXPECT_EQ(parsed("until text \"say \\\"hi\\\"\"").target, "say \"hi\"");
}

// A refused line must give a reason and no command, so that a half-read command can never reach
// the runner.
TEST(ScriptParse, MalformedLinesSayWhy)
{
    struct Case {
        const char* line;
        const char* reason;   // part of the message
    };
    // Some rows differ by one word from a valid line. "scroll tag 7" fails because the 7 is taken
    // as the tag and no rows are left. A 5 after a quoted value is a limit for until but surplus
    // for expect. In "expect text colour 1,2,3" the word colour already starts the colour part,
    // which leaves the text without a value.
    const Case cases[] = {
        {"press button.png", "unknown command"},
        {"tap", "tap needs"},
        {"tap @400", "two numbers"},
        {"tap @a,b", "two numbers"},
        {"type", "type needs a box"},
        {"wait", "wait needs a number"},
        {"wait -1", "wait needs a number"},
        {"wait soon", "wait needs a number"},
        {"until", "toast, text, image, tag, node or count"},
        {"until sound x", "toast, text, image, tag, node or count"},
        {"until text", "needs a value"},
        {"until text \"open", "missing closing quote"},
        {"until text \"a\" b", "unexpected text"},
        {"expect text \"a\" 5", "unexpected text"},
        {"back now", "takes nothing"},
        {"shot", "shot needs a picture file"},
        {"shot title.jpg", "shot needs a picture file ending in .png"},
        {"type idBox ${NOPE}", "unknown variable ${NOPE}"},
        {"type idBox ${ID", "unterminated"},
        // Selectors, gestures, facts.
        {"tap tag", "tag needs a number"},
        {"tap tag x", "tag needs a number"},
        {"tap tag 3 4", "tag needs a number (and then only #N)"},
        {"tap text \"a\" b", "unexpected text after the quoted value: b"},
        {"tap image #2", "image needs a value"},
        {"drag 1,2", "drag needs two points"},
        {"drag 1,2 3", "drag needs two points"},
        {"drag 1,2 3,4 soon", "drag needs two points"},
        {"drag 1,2 3,4 -1", "drag needs two points"},
        {"drag 1,2 3,4 0.5 more", "drag needs two points"},
        {"hold 400,240", "hold needs a point and seconds"},
        {"hold 400 2", "hold needs a point and seconds"},
        {"scroll", "scroll needs rows"},
        {"scroll list", "scroll needs rows"},
        {"scroll 0", "other than 0"},
        {"scroll 2.5", "scroll needs rows"},
        {"scroll tag", "scroll tag needs the table view's tag"},
        {"scroll tag 7", "scroll needs rows"},
        {"scroll rows 3", "scroll needs rows"},
        {"restart now", "takes nothing"},
        {"expect text x colour 256,0,0", "colour needs R,G,B"},
        {"expect text x colour 1,2", "colour needs R,G,B"},
        {"expect text colour 1,2,3", "text needs a value"},
        {"expect node tag 3", "node needs tag N and visible, hidden, selected or disabled"},
        {"expect node 3 visible", "node needs tag N"},
        {"expect node tag 3 shiny", "visible, hidden, selected or disabled"},
        {"expect node tag x visible", "tag needs a number"},
        {"expect count image a.png", "count needs image, text or tag"},
        {"expect count sprite a.png 2", "count needs image, text or tag"},
        {"expect count image a.png -1", "count needs image, text or tag"},
        {"expect count image a.png #2 1", "count takes no #N"},
        {"expect tag x", "tag needs a number"},
    };
    for (const Case& c : cases) {
        ParsedLine p = host::parseScriptLine(c.line, 3);
        EXPECT_FALSE(p.ok()) << c.line;
        EXPECT_FALSE(p.command.has_value()) << c.line;
        // Matching a part of the message leaves its other wording free to change.
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << c.line << " -> " << p.error;
    }
}

// A picture name without a keyword selects by image, the same as "tap image". Tag and text need
// their keyword.
TEST(ScriptParse, SelectorsPickByPictureTagOrTextAndAnIndex)
{
    using By = host::ScriptSelector::By;
    struct Case {
        const char* line;
        Kind kind;
        By by;
        const char* value;
        int tag;
        // 0 means that no #N was written; the runner then takes the topmost match for a button
        // tap, while #1 is the first in reading order.
        int index;
    };
    // An index is split off the end of an unquoted text too, blanks and all, but a quoted "#2" is
    // the text to look for. Tags may be negative, so 0 in the tag column just marks rows that
    // select by something else.
    const Case cases[] = {
        {"tap btn_ok_off.png", Kind::Tap, By::Image, "btn_ok_off.png", 0, 0},
        {"tap btn_ok_off.png #2", Kind::Tap, By::Image, "btn_ok_off.png", 0, 2},
        {"tap image image/game/box_selectcircle.png #3", Kind::Tap, By::Image, "image/game/box_selectcircle.png", 0, 3},
        {"tap image \"a b.png\" #12   # the twelfth", Kind::Tap, By::Image, "a b.png", 0, 12},
        {"tap tag 4", Kind::Tap, By::Tag, "", 4, 0},
        {"tap tag -1 #2", Kind::Tap, By::Tag, "", -1, 2},
        {"tap text 확인", Kind::Tap, By::Text, "확인", 0, 0},
        {"tap text 다시 시도해 주세요. #2", Kind::Tap, By::Text, "다시 시도해 주세요.", 0, 2},
        {"tap text \"#2\"", Kind::Tap, By::Text, "#2", 0, 0},
        {"expect image box.png #2", Kind::Expect, By::Image, "box.png", 0, 2},
        {"until image box.png #2 5", Kind::Until, By::Image, "box.png", 0, 2},
        {"until tag 9 3", Kind::Until, By::Tag, "", 9, 0},
        {"expect text \"Lv 3\" #1", Kind::Expect, By::Text, "Lv 3", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptCommand cmd = parsed(c.line);
        EXPECT_EQ(cmd.kind, c.kind);
        EXPECT_EQ(cmd.selector.by, c.by);
        EXPECT_EQ(cmd.selector.value, c.value);
        EXPECT_EQ(cmd.selector.tag, c.tag);
        EXPECT_EQ(cmd.selector.index, c.index);
    }
    // The limit comes after the index: #2 picks the second picture and 5 is the seconds.
    EXPECT_DOUBLE_EQ(parsed("until image box.png #2 5").seconds, 5);
    // A hash before a digit is an index, before anything else a comment.
    EXPECT_EQ(parsed("tap btn.png # 2 of them").selector.index, 0);
    EXPECT_EQ(parsed("tap btn.png # 2 of them").selector.value, "btn.png");
}

TEST(ScriptParse, GesturesTakePointsSecondsAndRows)
{
    ScriptCommand d = parsed("drag 400,300 400,100");
    EXPECT_EQ(d.kind, Kind::Drag);
    EXPECT_FLOAT_EQ(d.point.y, 300);
    EXPECT_FLOAT_EQ(d.to.y, 100);
    EXPECT_DOUBLE_EQ(d.seconds, 0.3);   // a quick swipe unless told otherwise
    // The @ before a drag point is optional, and the time follows both points.
    ScriptCommand slow = parsed("drag @10.5,-2 @700,20 1.5");
    EXPECT_FLOAT_EQ(slow.point.x, 10.5f);
    EXPECT_FLOAT_EQ(slow.point.y, -2);
    EXPECT_FLOAT_EQ(slow.to.x, 700);
    EXPECT_DOUBLE_EQ(slow.seconds, 1.5);

    // Unlike drag, hold has no default time: "hold 400,240" is refused above.
    ScriptCommand h = parsed("hold 400,240 2");
    EXPECT_EQ(h.kind, Kind::Hold);
    EXPECT_FLOAT_EQ(h.point.x, 400);
    EXPECT_DOUBLE_EQ(h.seconds, 2);

    struct Case {
        const char* line;
        // The sign gives the direction: a positive count goes towards the last row, a negative one
        // back towards the first.
        int rows;
        bool hasTag;
        int tag;
    };
    // The word list adds nothing to a plain count. Both forms leave the tag empty, and the runner
    // then refuses to choose when two lists are on screen.
    const Case cases[] = {{"scroll 5", 5, false, 0}, {"scroll list -3", -3, false, 0}, {"scroll tag 7 400", 400, true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptCommand s = parsed(c.line);
        EXPECT_EQ(s.kind, Kind::Scroll);
        EXPECT_EQ(s.rows, c.rows);
        // Checked apart from the value, because value_or(0) below cannot tell a missing tag from
        // tag 0.
        EXPECT_EQ(s.listTag.has_value(), c.hasTag);
        EXPECT_EQ(s.listTag.value_or(0), c.tag);
    }
    EXPECT_EQ(parsed("restart").kind, Kind::Restart);
}

TEST(ScriptParse, FactsOnColoursStatesAndCounts)
{
    ScriptCommand red = parsed("expect text 120 colour 255,0,0");
    EXPECT_EQ(red.subject, Subject::Text);
    EXPECT_EQ(red.target, "120");
    // ASSERT, because the next check dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(red.colour.has_value());
    EXPECT_EQ(*red.colour, nv::Color3B(255, 0, 0));
    // Both spellings of the word are accepted. The parts come in a fixed order: value, index,
    // colour, limit, here "Lv 3", #2, 255,255,102 and 4 seconds.
    ScriptCommand waited = parsed("until text \"Lv 3\" #2 color 255,255,102 4");
    EXPECT_EQ(waited.target, "Lv 3");
    EXPECT_EQ(waited.selector.index, 2);
    EXPECT_EQ(waited.colour.value_or(nv::Color3B{}), nv::Color3B(255, 255, 102));
    EXPECT_DOUBLE_EQ(waited.seconds, 4);
    // Without the word, a colour-like value is just text.
    EXPECT_EQ(parsed("expect text 255,0,0").target, "255,0,0");
    EXPECT_FALSE(parsed("expect text 255,0,0").colour.has_value());

    using State = ScriptCommand::NodeState;
    // The state word follows the tag and its optional index, and a limit for until comes after the
    // state.
    const std::pair<const char*, State> states[] = {{"expect node tag 3 visible", State::Visible},
                                                    {"expect node tag 3 hidden", State::Hidden},
                                                    {"expect node tag 3 #2 selected", State::Selected},
                                                    {"until node tag 3 disabled 2", State::Disabled}};
    for (const auto& [line, state] : states) {
        SCOPED_TRACE(line);
        ScriptCommand c = parsed(line);
        EXPECT_EQ(c.subject, Subject::Node);
        EXPECT_EQ(c.state, state);
        EXPECT_EQ(c.selector.tag, 3);
    }
    EXPECT_EQ(parsed("expect node tag 3 #2 selected").selector.index, 2);
    EXPECT_DOUBLE_EQ(parsed("until node tag 3 disabled 2").seconds, 2);

    ScriptCommand count = parsed("expect count image box_selectcircle.png 3");
    EXPECT_EQ(count.subject, Subject::Count);
    EXPECT_EQ(count.selector.value, "box_selectcircle.png");
    EXPECT_EQ(count.count, 3);
    // With until, the last two numbers are the count and then the limit: 0 on screen within 10
    // seconds, and the text keeps its inner blank. A count of 0 is valid and is how a script waits
    // for something to disappear.
    ScriptCommand later = parsed("until count text 준비 완료 0 10");
    EXPECT_EQ(later.selector.by, host::ScriptSelector::By::Text);
    EXPECT_EQ(later.selector.value, "준비 완료");
    EXPECT_EQ(later.count, 0);
    EXPECT_DOUBLE_EQ(later.seconds, 10);
    // Here the first number is the tag and the second the count.
    EXPECT_EQ(parsed("expect count tag 5 2").selector.tag, 5);
}
