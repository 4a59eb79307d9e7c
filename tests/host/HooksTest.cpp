// The runner's listening posts on a real GameApp: requests, responses, connects, disconnects,
// popups, toasts, sounds and scenes all reach the event log, and the network wait is kept up to
// date by the same hooks.

#include "Hooks.hpp"

#include "support/GameAppFixture.hpp"

#include "net/HVNetworkBrg.hpp"
#include "net/requests/Outbox.hpp"
#include "wire/Commands.hpp"
#include "platform/MainQueue.hpp"
#include "ui/GenericP.hpp"

#include <sstream>

namespace {

class HooksTest : public GameAppTest {
protected:
    void SetUp() override
    {
        GameAppTest::SetUp();
        wait = std::make_unique<host::NetworkWait>(std::chrono::milliseconds(0),
                                                   host::NetworkWait::Probe{{}, [] { return std::size_t{0}; }, {}, {}, {}});
        observing = std::make_shared<host::ObservingJavaSide>(side, events, wait.get());
        setJavaSide(observing);
        events.setClock([this] { return now(); });
        host::installEngineHooks(events);
    }

    void TearDown() override
    {
        host::removeEngineHooks();
        GameAppTest::TearDown();
    }

    // The application built, its bridge callbacks wrapped, the lobby running.
    MainMenu& start()
    {
        gameApp();
        host::wrapBridgeCallbacks(events, wait.get());
        return launch();
    }

    bool logged(const std::string& line) const { return out.str().find(line) != std::string::npos; }

    std::ostringstream out;
    host::EventLog events{host::EventFormat::Text, out};
    std::unique_ptr<host::NetworkWait> wait;
    std::shared_ptr<host::ObservingJavaSide> observing;
};

} // namespace

TEST_F(HooksTest, TheLaunchShowsTheLobbySceneAndItsMusic)
{
    start();
    EXPECT_TRUE(logged("scene run MainMenu")) << out.str();
    EXPECT_TRUE(logged("sound music play sound/bgm_title.mp3")) << out.str();
    EXPECT_EQ(host::sceneName(runningScene()), "MainMenu");
}

TEST_F(HooksTest, ConnectAndLoginRequestAreReported)
{
    MainMenu& lobby = start();
    lobby.loginRequested = true;   // as the login button leaves it
    ASSERT_TRUE(gameApp().m_pNetwork->connect());
    EXPECT_TRUE(logged("connect 127.0.0.1:60015 ok")) << out.str();
    // The connection's login: command 1 with its own header (nParam 1, 180 body bytes).
    EXPECT_TRUE(logged("request 1 CMD_LOGIN nParam=1 flag=0 body=180")) << out.str();
    EXPECT_EQ(wait->outstanding(), 1);

    side->deliverResponse(CMD_LOGIN, 0);
    EXPECT_TRUE(logged("response 1 CMD_LOGIN nParam=0 flag=0 body=0")) << out.str();
    EXPECT_EQ(wait->outstanding(), 0);
    // The response's own toast comes after it in the stream.
    const auto response = out.str().find("response 1 CMD_LOGIN");
    const auto toast = out.str().find("toast \"ID/PW 불일치\"");
    ASSERT_NE(toast, std::string::npos) << out.str();
    EXPECT_GT(toast, response);
}

TEST_F(HooksTest, RequestsCountTowardsTheWaitExceptThePushKey)
{
    start();
    ASSERT_TRUE(gameApp().outbox().send(CMD_STATUS));
    EXPECT_TRUE(logged("request 80 CMD_STATUS nParam=0 flag=0 body=0")) << out.str();
    EXPECT_EQ(wait->outstanding(), 1);

    unsigned char body[404] = {};
    ASSERT_TRUE(gameApp().outbox().sendBytes(CMD_PUSH_KEY, body, 404));
    EXPECT_TRUE(logged("request 4 CMD_PUSH_KEY nParam=0 flag=0 body=404")) << out.str();
    EXPECT_EQ(wait->outstanding(), 1);

    // A request the Java side refused never went out, so nothing waits for it.
    side->sendAnswer = false;
    gameApp().outbox().send(CMD_STATUS);
    EXPECT_EQ(wait->outstanding(), 1);

    side->deliverResponse(CMD_STATUS, 7, std::vector<unsigned char>(28, 0), 0);
    EXPECT_TRUE(logged("response 80 CMD_STATUS nParam=7 flag=0 body=28")) << out.str();
    EXPECT_EQ(wait->outstanding(), 0);
}

TEST_F(HooksTest, ADisconnectIsReportedWithTheNetworkErrorPopup)
{
    start();
    gameApp().outbox().send(CMD_STATUS);
    side->deliverDisconnect();
    EXPECT_TRUE(logged("disconnect")) << out.str();
    EXPECT_TRUE(logged("popup \"네트워크 에러\" \"네트워크 상태를 확인해 주세요.\" type=1")) << out.str();
    EXPECT_EQ(wait->outstanding(), 0);
}

TEST_F(HooksTest, ToastsOfAnyHelperAreReported)
{
    MainMenu& lobby = start();
    lobby.popup->showToast("약관동의를 체크해주세요!");
    EXPECT_TRUE(logged("toast \"약관동의를 체크해주세요!\"")) << out.str();

    host::removeEngineHooks();
    lobby.popup->showToast("not heard");
    EXPECT_FALSE(logged("not heard"));
}
