#pragma once
// The harness with the game on top: a scripted Java side, a scramble table in the data folder,
// and the one GameApp (destroyed after each test, before the engine).
//
//   class LoginTest : public GameAppTest {};
//   TEST_F(LoginTest, WrongPassword) {
//       MainMenu& lobby = launch();                 // GameApp launch: the lobby scene runs
//       side->deliverResponse(CMD_LOGIN, 0);        // a response through NativeCReadCB
//       EXPECT_NE(findText("ID/PW 불일치"), nullptr);
//       const auto* sent = side->lastSent(CMD_CARD_LIST);   // requests as they went out
//   }

#include "support/EngineTest.hpp"

#include "app/AppConfig.hpp"
#include "app/GameApp.hpp"
#include "game/Startup.hpp"
#include "lobby/GameScreens.hpp"
#include "lobby/MainMenu.hpp"
#include "net/JavaSide.hpp"
#include "support/ScriptedJavaSide.hpp"
#include "wire/KeyTable.hpp"

#include <array>
#include <fstream>
#include <memory>
#include <string>

class GameAppTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        AppConfig::destroyInstance();
        for (std::size_t i = 0; i < keyBytes.size(); ++i)
            keyBytes[i] = static_cast<unsigned char>((i * 37 + 11) & 0xFF);
        std::ofstream((dataDir() / "keytable.bin").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(keyBytes.data()), static_cast<std::streamsize>(keyBytes.size()));
        side = std::make_shared<ScriptedJavaSide>();
        setJavaSide(side);
    }

    void TearDown() override
    {
        novarenShutdownApplication();   // an application a host entry point built
        EngineTest::TearDown();
        setJavaSide(nullptr);
        AppConfig::destroyInstance();
    }

    // The GameApp of this test (constructed, not launched).
    // A toast line with this text is on screen (toasts pad their text with a blank on each side).
    bool toastShown(const std::string& text) { return findText(" " + text + " ") != nullptr; }

    GameApp& gameApp()
    {
        if (!m_gameApp) {
            m_gameApp = &makeApp<GameApp>();
            installScreens(*m_gameApp);
        }
        return *m_gameApp;
    }

    // Destroys the GameApp (the next gameApp() builds a fresh one).
    void destroyGameApp()
    {
        destroyApp();
        m_gameApp = nullptr;
    }

    // Launches the application as the engine does and steps one frame: the lobby runs.
    MainMenu& launch()
    {
        GameApp& a = gameApp();
        a.run();
        if (guidesSeen)
            markGuidesSeen();
        frame(0.0f);
        MainMenu* lobby = MainMenu::fromScene(runningScene());
        if (!lobby) {
            ADD_FAILURE() << "the lobby scene is not running";
            std::abort();
        }
        return *lobby;
    }

    // The lobby on its login form: the logo, then the story skipped, then the form slid in.
    MainMenu& toLoginForm()
    {
        MainMenu& lobby = launch();
        advance(3.6);
        if (findMenuItem("image/story/skip_off.png"))
            tapImage("image/story/skip_off.png");
        advance(0.4);
        return lobby;
    }

    // The id and password typed and the login button pressed.
    void logIn(MainMenu& lobby, const std::string& id, const std::string& password)
    {
        typeInto(lobby.idBox.get(), id);
        typeInto(lobby.passwordBox.get(), password);
        tapImage("image/log_in/btn_login_off.png");
    }

    // Every first-visit guide stored as seen, so the screens open without one over them.
    void markGuidesSeen()
    {
        GameApp& a = gameApp();
        for (int GameApp::*flag : {&GameApp::m_nFirstLeague, &GameApp::m_nFirstShip, &GameApp::m_nFirstCrew,
                                   &GameApp::m_nFirstRepair, &GameApp::m_nFirstTraining, &GameApp::m_nFirstRank,
                                   &GameApp::m_nFirstShop, &GameApp::m_nFirstOption})
            a.*flag = 1;
        a.SaveFirstFile();
    }

    // Set to false before launch() for a new player's first visits (the guides show).
    bool guidesSeen = true;
    std::shared_ptr<ScriptedJavaSide> side;
    std::array<unsigned char, wire::KeyTable::kSize> keyBytes{};

private:
    GameApp* m_gameApp = nullptr;
};
