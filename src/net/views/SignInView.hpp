#pragma once
// What the sign-in handlers ask of the title forms (login, join, naming).

#include <string>

class SignInView {
public:
    virtual ~SignInView() = default;

    // True when the connection's login belongs to the login form; false while a join connects.
    virtual bool loginRequested() const = 0;
    virtual void setLoginRequested(bool requested) = 0;
    // The join form's connection logged in: the join request follows.
    virtual void joinContinue() = 0;
    // The forms' text boxes back where they belong after a refusal.
    virtual void restoreLoginBoxes() = 0;
    virtual void restoreJoinBoxes() = 0;
    virtual void restoreNameBox() = 0;
    // The texts of the join form's id and password boxes (empty without a box).
    virtual std::string typedId() const = 0;
    virtual std::string typedPassword() const = 0;

    virtual void updateCheckPopup(const std::string& url) = 0;
    virtual void showLogin(int state) = 0;
    virtual void hideTitle() = 0;
    virtual void showFirstPopup() = 0;
};
