/*
 * Lets code that knows only SignInView drive the main menu's title forms, with the menu found
 * through the app on each call.
 */
#pragma once
// The title forms' side of the sign-in view (net/views/SignInView.hpp).

#include "net/views/SignInView.hpp"

class GameApp;
class MainMenu;

class TitleSignInView final : public SignInView {
public:
    explicit TitleSignInView(GameApp& app) : m_app(app) {}

    bool loginRequested() const override;
    void setLoginRequested(bool requested) override;
    void joinContinue() override;
    void restoreLoginBoxes() override;
    void restoreJoinBoxes() override;
    void restoreNameBox() override;
    std::string typedId() const override;
    std::string typedPassword() const override;
    void updateCheckPopup(const std::string& url) override;
    void showLogin(int state) override;
    void hideTitle() override;
    void showFirstPopup() override;

private:
    MainMenu* menu() const;
    // Held by reference, so the app must outlive this view.
    GameApp& m_app;
};
