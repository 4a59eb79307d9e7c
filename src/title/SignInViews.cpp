/*
 * Carries the sign-in view's calls to whatever main menu the app holds at that moment. Each call
 * looks the menu up again through menu() and keeps no pointer afterwards, so the view may exist
 * before the menu does or after it is gone. With no menu, commands do nothing and queries answer
 * false or an empty string.
 */
#include "title/SignInViews.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "title/Forms.hpp"

MainMenu* TitleSignInView::menu() const
{
    return m_app.m_pMainMenu.get();
}

bool TitleSignInView::loginRequested() const
{
    const MainMenu* m = menu();
    return m && m->loginRequested;
}

void TitleSignInView::setLoginRequested(bool requested)
{
    if (MainMenu* m = menu())
        m->loginRequested = requested;
}

void TitleSignInView::joinContinue()
{
    if (MainMenu* m = menu())
        m->joinContinue();
}

void TitleSignInView::restoreLoginBoxes()
{
    if (MainMenu* m = menu()) {
        title::placeBox(*m, m->idBox.get(), MainMenu::kLoginIdBoxAt);
        title::placeBox(*m, m->passwordBox.get(), MainMenu::kLoginPasswordBoxAt);
    }
}

void TitleSignInView::restoreJoinBoxes()
{
    if (MainMenu* m = menu()) {
        title::placeBox(*m, m->idBox.get(), MainMenu::kJoinIdBoxAt);
        title::placeBox(*m, m->passwordBox.get(), MainMenu::kJoinPasswordBoxAt);
        // Sign-up borrows the login form's id and password boxes and uses the name box as its
        // third, for the confirmation.
        title::placeBox(*m, m->nameBox.get(), MainMenu::kJoinConfirmBoxAt);
    }
}

void TitleSignInView::restoreNameBox()
{
    // The naming form keeps its name in the id box.
    if (MainMenu* m = menu())
        title::placeBox(*m, m->idBox.get(), MainMenu::kNameBoxAt);
}

// Reads the box that the naming form also uses, so while that form is up the result is the name
// typed there.
std::string TitleSignInView::typedId() const
{
    const MainMenu* m = menu();
    return m && m->idBox ? m->idBox->getText() : std::string();
}

std::string TitleSignInView::typedPassword() const
{
    const MainMenu* m = menu();
    return m && m->passwordBox ? m->passwordBox->getText() : std::string();
}

void TitleSignInView::updateCheckPopup(const std::string& url)
{
    if (MainMenu* m = menu())
        m->updateCheckPopup(url);
}

void TitleSignInView::showLogin(int state)
{
    if (MainMenu* m = menu())
        m->showLogin(state);
}

void TitleSignInView::hideTitle()
{
    if (MainMenu* m = menu())
        m->hideTitle();
}

void TitleSignInView::showFirstPopup()
{
    if (MainMenu* m = menu())
        m->showFirstPopup();
}
