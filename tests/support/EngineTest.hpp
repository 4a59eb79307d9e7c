#pragma once
// The headless test harness: a gtest fixture that runs the real engine on a virtual clock.
//
//   class LobbyTest : public EngineTest {};
//   TEST_F(LobbyTest, OkClosesPopup) {
//       runScene(MyScene::scene());
//       advance(3.5);                          // 1/60 s frames
//       ASSERT_TRUE(tapImage("image/common/btn_ok_off.png"));
//       EXPECT_EQ(findSprite("image/common/popup.png"), nullptr);
//   }
//
// Each test starts from nothing: a fresh data folder (nv::Paths::dataDir), the repository's asset
// folder (placeholder image sizes), and every engine singleton is torn down after the test
// (director with its scheduler, actions and touch dispatcher; sound engine; settings store; main
// queue; content cache; the application object made with makeApp). Log lines are captured.
// Taps, drags and the back key go through the real dispatchers, so priorities and swallowing apply.
// Finders search the running scene, topmost (last drawn) first, and only nodes visible on screen.

#include "platform/Engine.hpp"
#include "platform/Inspector.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class EngineTest : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

protected:
    void SetUp() override;
    void TearDown() override;

    // ---- Engine ------------------------------------------------------------------------------
    nv::Director& director() { return nv::Director::instance(); }
    // The design screen (800 x 480).
    nv::Size winSize() { return director().getWinSize(); }
    // Runs the scene (run or replace) and steps one zero-length frame so it is running.
    nv::Scene* runScene(const nv::RefPtr<nv::Scene>& scene);
    // A new empty scene, running.
    nv::Scene* runEmptyScene();
    nv::Scene* runningScene() { return director().getRunningScene(); }
    // One frame step of dt seconds.
    void frame(float dt = kFrame);
    void frames(int count, float dt = kFrame);
    // Advances the virtual clock by whole 1/60 s frames (a remainder becomes one shorter frame).
    void advance(double seconds);
    double now() { return director().getTotalTime(); }

    // The application object for this test; destroyed (before the engine) after the test.
    template <class App, class... Args>
    App& makeApp(Args&&... args)
    {
        auto app = std::make_unique<App>(std::forward<Args>(args)...);
        App& ref = *app;
        m_app = std::move(app);
        return ref;
    }
    nv::Application* app() { return m_app.get(); }
    void destroyApp() { m_app.reset(); }

    // ---- Touches and keys --------------------------------------------------------------------
    // Taps at a design point (origin bottom-left); true when a targeted handler claimed it.
    bool tap(nv::Vec2 point);
    bool tap(float x, float y) { return tap(nv::Vec2{x, y}); }
    // Taps the centre of a node as it is on screen (fails the test when node is null).
    bool tapNode(const nv::Node* node);
    // Finds the topmost node showing the image (menu items first) and taps it; fails the test
    // and returns false when there is none.
    bool tapImage(const std::string& imagePath);
    bool tapText(const std::string& text);
    bool tapTag(int tag);
    // A finger down, moved in `steps` frames to `to`, lifted.
    void drag(nv::Vec2 from, nv::Vec2 to, int steps = 10);
    void touchDown(nv::Vec2 p, int id = 0);
    void touchMove(nv::Vec2 p, int id = 0);
    void touchUp(nv::Vec2 p, int id = 0);
    // The phone's back key; returns how many layers were told.
    std::size_t pressBack();

    // ---- Text boxes --------------------------------------------------------------------------
    // Types into the focused box as a keyboard would; fails the test when no box has focus.
    void typeText(const std::string& utf8);
    // Taps the box (focusing it through the dispatcher), clears it, types and presses return.
    void typeInto(nv::EditBox* box, const std::string& utf8, bool pressReturn = true);
    std::vector<nv::EditBox*> editBoxes();
    nv::EditBox* findEditBoxByPlaceholder(const std::string& placeholder);
    nv::EditBox* focusedEditBox() { return director().getFocusedEditBox(); }

    // ---- Finding nodes -----------------------------------------------------------------------
    // Every node of the running scene on screen for which pred holds, topmost first.
    std::vector<nv::Node*> findAll(const std::function<bool(nv::Node&)>& pred, bool includeHidden = false);
    nv::Node* findFirst(const std::function<bool(nv::Node&)>& pred, bool includeHidden = false);
    template <class T>
    T* findFirstOf(const std::function<bool(T&)>& pred = {}, bool includeHidden = false)
    {
        return dynamic_cast<T*>(findFirst([&](nv::Node& n) {
            auto* t = dynamic_cast<T*>(&n);
            return t && (!pred || pred(*t));
        }, includeHidden));
    }
    template <class T>
    std::size_t countOf(bool includeHidden = false)
    {
        return findAll([](nv::Node& n) { return dynamic_cast<T*>(&n) != nullptr; }, includeHidden).size();
    }
    nv::Sprite* findSprite(const std::string& imagePath);
    // A menu item with the image as its normal, selected or disabled look.
    nv::MenuItem* findMenuItem(const std::string& imagePath);
    nv::MenuItem* findMenuItemByTag(int tag);
    // A sprite or menu item showing the image (menu items first).
    nv::Node* findImage(const std::string& imagePath);
    // What findImage finds for the first of the paths that is shown, in one walk of the scene;
    // `which` receives that path's index.
    nv::Node* findFirstImage(const std::vector<std::string>& imagePaths, std::size_t* which = nullptr);
    // A label or number label whose text equals `text`.
    nv::Node* findText(const std::string& text);
    // A label or number label whose text contains `part`.
    nv::Node* findTextContaining(const std::string& part);
    nv::Label* findLabel(const std::string& text);
    nv::Node* findTag(int tag);
    // Whether any node of the running scene (visible or not) shows the image / text.
    bool anyImage(const std::string& imagePath, bool includeHidden = false);

    // ---- Sound, inspector, log ---------------------------------------------------------------
    const std::vector<std::string>& soundRequests();
    // Whether a request mentioning the path was made ("effect sound/button.mp3", "music play ...").
    bool soundRequested(const std::string& path);
    void clearSoundRequests();
    std::string dump(const nv::InspectOptions& options = {});
    // Captured log lines (other threads may log too; read them once those threads are quiet).
    std::vector<std::string> logLines() const;
    bool logContains(const std::string& part) const;
    void clearLog();

    // The per-test data folder and the asset folder in use.
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    static std::filesystem::path repositoryAssetDir();

private:
    std::filesystem::path m_dataDir;
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_log;
    std::unique_ptr<nv::Application> m_app;
    void tearDownEngine();
};
