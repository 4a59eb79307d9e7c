// Opening an account: the terms of service, the join form and its request, and the naming form of
// an account without a captain.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/requests/AccountRequests.hpp"
#include "platform/Content.hpp"
#include "platform/Log.hpp"
#include "title/Forms.hpp"
#include "ui/GenericP.hpp"

#include <cstring>

namespace {

constexpr const char* kTermsFile = "agreement.txt";
constexpr nv::Size kTermsViewSize{450, 150};
constexpr float kTermsTextHeight = 1924;
constexpr nv::Vec2 kTermsViewAt{30, 200};   // bottom-left corner, on the terms popup
constexpr int kTermsViewZ = 10;

std::string textOf(const nv::WeakRef<nv::EditBox>& box)
{
    return box ? box->getText() : std::string();
}

} // namespace

// ---- Terms --------------------------------------------------------------------------------------

void MainMenu::yakgwanCallBack(nv::Node* /*sender*/)
{
    nv::Node* form = titleLayer.get();
    if (!form)
        return;
    std::string text;
    if (auto file = nv::Content::readText(kTermsFile))
        text = *file;
    else
        nv::log("yakgwanCallBack: %s is missing from the assets", kTermsFile);
    // Only the part before the first "#" is shown; what follows is for the game's makers.
    if (auto end = text.find('#'); end != std::string::npos)
        text.resize(end);

    if (nv::RefPtr<nv::ScrollView> old = termsView.lock(); old && old->getParent())
        old->removeFromParentAndCleanup(true);
    auto view = nv::ScrollView::create(kTermsViewSize);
    view->setDirection(nv::ScrollDirection::Vertical);
    view->setContentSize({kTermsViewSize.width, kTermsTextHeight});
    auto label = nv::Label::create(text, "Helvetica", 16, {kTermsViewSize.width, kTermsTextHeight},
                                   nv::TextHAlignment::Left, nv::TextVAlignment::Top);
    label->setAnchorPoint({0, 0});
    label->setPosition({0, 0});
    view->addChild(label);
    view->setPosition(kTermsViewAt);
    form->addChild(view, kTermsViewZ);
    // The top of the text first.
    view->setContentOffset(view->getMinContainerOffset());
    termsView = view;
}

void MainMenu::agreeYakgwan(nv::Node* /*sender*/)
{
    if (app)
        app->Sound_Effect_Start("sound/button.m4a");
    termsAgreed1 = !termsAgreed1;
    if (auto* tick = termsCheckIcon.get())
        tick->setVisible(termsAgreed1);
}

void MainMenu::stateYakgwan(nv::Node* /*sender*/)
{
    if (!termsAgreed1) {
        if (app)
            app->Sound_Effect_Start("sound/title_fail.m4a");
        popup->showToast("약관동의를 체크해주세요!");
        return;
    }
    if (app)
        app->Sound_Effect_Start("sound/button.m4a");
    showLogin(2);
    if (nv::RefPtr<nv::ScrollView> view = termsView.lock(); view && view->getParent())
        view->removeFromParentAndCleanup(true);
    termsView.reset();
}

// ---- Join form ----------------------------------------------------------------------------------

void MainMenu::stateLoginJoin(nv::Node* sender)
{
    if (!sender || !app)
        return;
    if (sender->getTag() == 2) {
        app->Sound_Effect_Start("sound/button.m4a");
        showLogin(1);
        return;
    }
    if (sender->getTag() != 1)
        return;

    const std::string id = textOf(idBox);
    const std::string password = textOf(passwordBox);
    const std::string confirmation = textOf(nameBox);
    if (id.empty() || password.empty() || confirmation.empty()) {
        popup->showToast("입력하지 않은 항목이 있습니다.");
        return;
    }
    const char* failure = nullptr;
    if (strlen_ko(id) < 3)
        failure = "ID를 3자이상 입력해주세요.";
    else if (!strCheck(id, false))
        failure = "아이디는 소문자 및 숫자만 가능합니다.";
    else if (strlen_ko(password) < 3 || strlen_ko(confirmation) < 3)
        failure = "패스워드를 3자이상 입력해주세요.";
    else if (password != confirmation)
        failure = "패스워드가 일치하지 않습니다.";
    if (failure) {
        app->Sound_Effect_Start("sound/title_fail.m4a");
        popup->showToast(failure);
        return;
    }

    app->Sound_Effect_Start("sound/button.m4a");
    app->showNetworkDialog();
    std::memset(app->m_szLoginId, 0, sizeof app->m_szLoginId);
    std::memset(app->m_szLoginPw, 0, sizeof app->m_szLoginPw);
    title::moveBoxes(*this, kBoxesAway);
    // The connection's login carries no credentials; its answer sends the join (joinContinue).
    loginRequested = false;
    if (!app->m_bConnected)
        app->m_pNetwork->connect();
    else
        app->startLogin();
}

void MainMenu::joinContinue()
{
    if (!app)
        return;
    const std::string id = textOf(idBox);
    const std::string password = textOf(nameBox);
    std::memset(app->m_szLoginId, 0, sizeof app->m_szLoginId);
    std::memset(app->m_szLoginPw, 0, sizeof app->m_szLoginPw);
    app->showNetworkDialog();
    request::join(app->outbox(), *app->m_pXOR, id, password);
}

// ---- Naming form --------------------------------------------------------------------------------

void MainMenu::stateLoginName(nv::Node* sender)
{
    if (!sender || !app)
        return;
    if (sender->getTag() == 1) {
        app->Sound_Effect_Start("sound/title_cancel.m4a");
        app->m_bLoggedIn = false;
        showLogin(1);
        return;
    }
    if (sender->getTag() != 2)
        return;

    const std::string name = textOf(idBox);
    const char* failure = nullptr;
    if (name.empty()) {
        failure = "닉네임을 입력해주세요";
    } else {
        app->m_strCaptainName = name;
        if (strlen_ko(name) < 3)
            failure = "3자 이상입력해주세요 특수문자및 공백은 불가입니다.";
        else if (!strCheck(name, true))
            failure = "특수문자가 들어있거나 올바른 문자가 아닙니다.";
    }
    if (failure) {
        app->Sound_Effect_Start("sound/title_fail.m4a");
        popup->showToast(failure);
        return;
    }

    app->showNetworkDialog();
    title::moveBoxes(*this, kBoxesAway);
    app->Sound_Effect_Start("sound/button.m4a");
    request::nameCheck(app->outbox(), name);
}
