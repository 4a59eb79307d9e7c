// Reading script lines: what each command takes, and what is refused with a reason.

#include "Script.hpp"

#include <gtest/gtest.h>

using host::ParsedLine;
using host::ScriptCommand;
using Kind = ScriptCommand::Kind;
using Subject = ScriptCommand::Subject;

namespace {

ScriptCommand parsed(const std::string& line, const host::ScriptVariables& vars = {})
{
    ParsedLine p = host::parseScriptLine(line, 7, vars);
    EXPECT_TRUE(p.ok()) << line << ": " << p.error;
    EXPECT_TRUE(p.command.has_value()) << line;
    return p.command.value_or(ScriptCommand{});
}

} // namespace

TEST(ScriptParse, BlankLinesAndCommentsAreNoCommands)
{
    for (const char* line : {"", "   ", "\t", "# the logo", "   # indented comment", "\r"}) {
        ParsedLine p = host::parseScriptLine(line, 1);
        EXPECT_TRUE(p.ok()) << line;
        EXPECT_FALSE(p.command.has_value()) << line;
    }
}

TEST(ScriptParse, EachCommandTakesItsArguments)
{
    struct Case {
        const char* line;
        Kind kind;
        const char* target;
        const char* text;
        double seconds;
        bool hasSeconds;
    };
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
        {"back", Kind::Back, "", "", 0, false},
        {"dump", Kind::Dump, "", "", 0, false},
        {"  quit  ", Kind::Quit, "", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptCommand cmd = parsed(c.line);
        EXPECT_EQ(cmd.kind, c.kind);
        EXPECT_EQ(cmd.target, c.target);
        EXPECT_EQ(cmd.text, c.text);
        EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds);
        EXPECT_EQ(cmd.hasSeconds, c.hasSeconds);
        EXPECT_EQ(cmd.line, 7);
    }
}

TEST(ScriptParse, SubjectsAndPoints)
{
    EXPECT_EQ(parsed("until toast x").subject, Subject::Toast);
    EXPECT_EQ(parsed("until text x").subject, Subject::Text);
    EXPECT_EQ(parsed("expect image x.png").subject, Subject::Image);

    ScriptCommand at = parsed("tap @400,240");
    EXPECT_EQ(at.kind, Kind::TapAt);
    EXPECT_FLOAT_EQ(at.point.x, 400);
    EXPECT_FLOAT_EQ(at.point.y, 240);
    ScriptCommand spaced = parsed("tap @ 12.5 , -3");
    EXPECT_FLOAT_EQ(spaced.point.x, 12.5f);
    EXPECT_FLOAT_EQ(spaced.point.y, -3);
}

TEST(ScriptParse, VariablesAreReplacedAndTheSourceKeepsTheResult)
{
    const host::ScriptVariables vars{{"ID", "u1234567"}, {"NAME", "선장님"}};
    ScriptCommand c = parsed("type idBox ${ID}  # fresh id", vars);
    EXPECT_EQ(c.text, "u1234567");
    EXPECT_EQ(c.source, "type idBox u1234567");
    EXPECT_EQ(parsed("until toast ${NAME} 환영", vars).target, "선장님 환영");
}

TEST(ScriptParse, AHashInsideAWordOrQuotesIsNoComment)
{
    EXPECT_EQ(parsed("until text 1#2").target, "1#2");
    EXPECT_EQ(parsed("until text \"a # b\"").target, "a # b");
    EXPECT_EQ(parsed("until text \"say \\\"hi\\\"\"").target, "say \"hi\"");
}

TEST(ScriptParse, MalformedLinesSayWhy)
{
    struct Case {
        const char* line;
        const char* reason;   // part of the message
    };
    const Case cases[] = {
        {"press button.png", "unknown command"},
        {"tap", "tap needs"},
        {"tap @400", "two numbers"},
        {"tap @a,b", "two numbers"},
        {"type", "type needs a box"},
        {"wait", "wait needs a number"},
        {"wait -1", "wait needs a number"},
        {"wait soon", "wait needs a number"},
        {"until", "toast, text or image"},
        {"until sound x", "toast, text or image"},
        {"until text", "needs a value"},
        {"until text \"open", "missing closing quote"},
        {"until text \"a\" b", "unexpected text"},
        {"expect text \"a\" 5", "unexpected text"},
        {"back now", "takes nothing"},
        {"type idBox ${NOPE}", "unknown variable ${NOPE}"},
        {"type idBox ${ID", "unterminated"},
    };
    for (const Case& c : cases) {
        ParsedLine p = host::parseScriptLine(c.line, 3);
        EXPECT_FALSE(p.ok()) << c.line;
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << c.line << " -> " << p.error;
    }
}
