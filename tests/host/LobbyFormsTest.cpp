// Script commands against the game's own title forms: the lobby's boxes by name, their limits,
// and a form that is still sliding in.

#include "Hooks.hpp"
#include "Script.hpp"

#include "support/GameAppFixture.hpp"

#include <sstream>

namespace {

class LobbyFormsTest : public GameAppTest, public host::ScriptHost {
protected:
    void step() override { frame(); }
    double now() const override { return const_cast<LobbyFormsTest*>(this)->EngineTest::now(); }
    bool ended() const override { return false; }

    host::ScriptOutcome run(const std::string& line)
    {
        host::ParsedLine p = host::parseScriptLine(line, 1);
        EXPECT_TRUE(p.ok() && p.command) << line << ": " << p.error;
        return p.command ? runner.run(*p.command) : host::ScriptOutcome{host::ScriptOutcome::Status::Failed, "unparsed"};
    }
    bool ok(const host::ScriptOutcome& o) { return o.status == host::ScriptOutcome::Status::Done; }

    std::ostringstream out;
    host::EventLog events{host::EventFormat::Text, out};
    host::ScriptRunner runner{*this, events};
};

} // namespace

TEST_F(LobbyFormsTest, TheJoinFormsBoxesByNameKeepTheirLimits)
{
    MainMenu& lobby = launch();
    lobby.showLogin(2);
    advance(0.5);   // the form slides up into place

    ASSERT_TRUE(ok(run("type idBox abcdefghijk")));
    ASSERT_TRUE(ok(run("type passwordBox pw12345678")));
    ASSERT_TRUE(ok(run("type nameBox pw12345678")));
    ASSERT_TRUE(lobby.idBox && lobby.passwordBox && lobby.nameBox);
    EXPECT_EQ(lobby.idBox->getText(), "abcdefgh");
    EXPECT_EQ(lobby.passwordBox->getText(), "pw123456");
    EXPECT_EQ(lobby.nameBox->getText(), "pw123456");
    // The two masked boxes never show their text in the transcript.
    EXPECT_EQ(out.str().find("pw1234"), std::string::npos) << out.str();

    // The same boxes by their placeholders.
    ASSERT_TRUE(ok(run("type \"비밀번호 확인\" other")));
    EXPECT_EQ(lobby.nameBox->getText(), "other");
}

TEST_F(LobbyFormsTest, TheNamingFormTakesFiveCharacters)
{
    MainMenu& lobby = launch();
    lobby.showLogin(6);
    advance(0.5);
    ASSERT_TRUE(ok(run("type idBox 바다의선장님")));
    EXPECT_EQ(lobby.idBox->getText(), "바다의선장");
    EXPECT_NE(out.str().find("the box took 5 of 6 characters"), std::string::npos) << out.str();
}

TEST_F(LobbyFormsTest, ABoxParkedWhileARequestRunsCannotBeTyped)
{
    MainMenu& lobby = launch();
    lobby.showLogin(1);
    advance(0.5);
    ASSERT_TRUE(lobby.idBox);
    lobby.idBox->setPosition({-500, -500});   // where the forms put them while a request runs
    host::ScriptOutcome o = run("type idBox abc");
    EXPECT_EQ(o.status, host::ScriptOutcome::Status::Failed);
    EXPECT_EQ(lobby.idBox->getText(), "");
}
