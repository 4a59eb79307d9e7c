// The title forms: one builder per state of showLogin, the login form's buttons and save switch,
// and the text boxes. Text boxes are drawn by the platform above every layer, so whenever a form
// must step aside for a request they are moved off screen rather than hidden.

#include "title/Forms.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "ui/GenericP.hpp"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr int kFormZ = 5;
constexpr int kEditBoxZ = 100;
constexpr float kSlideSeconds = 0.3f;
constexpr int kLoginCredentialMax = 8;
constexpr int kNameMax = 5;

constexpr const char* kBoxImage = "image/log_in/btn_opacity.png";
constexpr const char* kCheckImage = "image/log_in/icon_check.png";

// Where the forms sit once they have slid in (their boxes' places are MainMenu's constants).
constexpr nv::Vec2 kLoginFormAt{400, 260};
constexpr nv::Vec2 kJoinFormAt{400, 255};
constexpr nv::Vec2 kNameFormAt{400, 245};
constexpr float kLoginButtonsY = 85, kJoinButtonsY = 65, kNameButtonsY = 100;
constexpr nv::Vec2 kSaveBoxAt{255, 162};

nv::RefPtr<nv::EditBox> makeBox(nv::Size size, const char* placeholder, int maxLength, bool masked)
{
    auto box = nv::EditBox::create(size, kBoxImage);
    box->setPlaceHolder(placeholder);
    box->setMaxLength(maxLength);
    box->setInputMode(nv::EditBoxInputMode::SingleLine);
    // Plain text without word prediction, or masked.
    box->setInputFlag(masked ? nv::EditBoxInputFlag::Password : nv::EditBoxInputFlag::Sensitive);
    box->setReturnType(nv::KeyboardReturnType::Done);
    box->setFontColor(nv::Color3B::white());
    return box;
}

// A point on the screen in the space of a form sprite centred at `formAt`.
nv::Vec2 onForm(const nv::Node& form, nv::Vec2 formAt, nv::Vec2 screen)
{
    const nv::Size size = form.getContentSize();
    return {screen.x - (formAt.x - size.width / 2), screen.y - (formAt.y - size.height / 2)};
}

std::string textOf(const nv::WeakRef<nv::EditBox>& box)
{
    return box ? box->getText() : std::string();
}

} // namespace

// ---- Text boxes ---------------------------------------------------------------------------------

void title::moveBoxes(MainMenu& lobby, nv::Vec2 at)
{
    for (auto* box : {lobby.idBox.get(), lobby.passwordBox.get(), lobby.nameBox.get()})
        placeBox(lobby, box, at);
}

void title::placeBox(MainMenu& lobby, nv::EditBox* box, nv::Vec2 at)
{
    if (!box)
        return;
    box->stopAllActions();
    const nv::EditBox* fields[] = {lobby.idBox.get(), lobby.passwordBox.get(), lobby.nameBox.get()};
    for (std::size_t i = 0; i < lobby.editBoxPlaces.size(); ++i)
        if (fields[i] == box)
            lobby.editBoxPlaces[i] = at;
    box->setPosition(lobby.exitDialogLayer ? nv::Vec2{at.x, at.y - MainMenu::kTextBoxAway} : at);
}

void MainMenu::removeEditBox()
{
    for (auto* field : {&idBox, &passwordBox, &nameBox}) {
        nv::RefPtr<nv::EditBox> box = field->lock();
        field->reset();
        if (box && box->getParent())
            box->removeFromParentAndCleanup(true);
    }
}

void MainMenu::hideTitle()
{
    if (nv::RefPtr<nv::Node> form = titleLayer.lock()) {
        form->removeAllChildrenWithCleanup(true);
        if (form->getParent())
            form->removeFromParentAndCleanup(true);
    }
    titleLayer.reset();
    // Boxes never outlive their form (they would float over the main screen).
    removeEditBox();
}

// ---- Forms --------------------------------------------------------------------------------------

namespace title {
namespace {

// Forms slide in from 400 px below their places, boxes with them.
void slideIn(nv::Node& node, nv::Vec2 at)
{
    node.setPosition({at.x, at.y - MainMenu::kFormSlide});
    node.runAction(nv::MoveBy::create(kSlideSeconds, nv::Vec2{0, MainMenu::kFormSlide}));
}

void addBox(MainMenu& lobby, nv::WeakRef<nv::EditBox>& field, nv::RefPtr<nv::EditBox> box, nv::Vec2 at)
{
    lobby.addChild(box, kEditBoxZ);
    field = box;
    // Under the exit dialog there is no slide: the box waits out of sight for its place.
    placeBox(lobby, box.get(), at);
    if (!lobby.exitDialogLayer)
        slideIn(*box, at);
}

// A form's background sprite, slid in to `at` and made the lobby's titleLayer.
nv::RefPtr<nv::Sprite> addForm(MainMenu& lobby, const char* picture, nv::Vec2 at)
{
    auto form = nv::Sprite::create(picture);
    slideIn(*form, at);
    lobby.addChild(form, kFormZ);
    lobby.titleLayer = form.get();
    return form;
}

struct Button {
    const char* off;
    const char* on;
    int tag;
};

// The form's buttons in a row at height `y`, each calling `handler` with itself.
void addButtons(MainMenu& lobby, nv::Node& form, nv::Vec2 formAt, float y, float padding,
                std::initializer_list<Button> looks, void (MainMenu::*handler)(nv::Node*))
{
    MainMenu* self = &lobby;   // the form is the lobby's child: it goes before the lobby does
    std::vector<nv::RefPtr<nv::MenuItem>> items;
    for (const Button& b : looks) {
        auto item = nv::MenuItemImage::create(b.off, b.on, [self, handler](nv::MenuItem* sender) { (self->*handler)(sender); });
        item->setTag(b.tag);
        items.emplace_back(item);
    }
    auto menu = nv::Menu::create(items);
    menu->alignItemsHorizontallyWithPadding(padding);
    menu->setPosition(onForm(form, formAt, {lobby.winSize.width / 2, y}));
    form.addChild(menu);
}

} // namespace

void clearForm(MainMenu& lobby)
{
    if (nv::RefPtr<nv::Node> form = lobby.titleLayer.lock()) {
        form->stopAllActions();
        if (form->getParent())
            form->removeFromParentAndCleanup(true);
    }
    lobby.titleLayer.reset();
    lobby.removeEditBox();
    lobby.termsView.reset();
}

void buildForm(MainMenu& lobby, int state)
{
    static constexpr struct {
        int state;
        void (*build)(MainMenu&);
    } kForms[] = {{1, loginForm}, {2, joinForm}, {3, enterGame}, {7, termsPopup}};
    for (const auto& form : kForms)
        if (form.state == state)
            return form.build(lobby);
    namingForm(lobby);   // state 6, and any other
}

void loginForm(MainMenu& lobby)
{
    auto form = addForm(lobby, "image/log_in/login.png", kLoginFormAt);
    addBox(lobby, lobby.idBox, makeBox({300, 44}, "아이디 입력", kLoginCredentialMax, false), MainMenu::kLoginIdBoxAt);
    addBox(lobby, lobby.passwordBox, makeBox({300, 44}, "비밀번호 입력", kLoginCredentialMax, true),
           MainMenu::kLoginPasswordBoxAt);

    MainMenu* self = &lobby;
    auto save = nv::MenuItemImage::create("image/log_in/box.png", "image/log_in/box.png",
                                          [self](nv::MenuItem* sender) { self->saveToggleCallBack(sender); });
    auto saveMenu = nv::Menu::createWithItem(save);
    saveMenu->setPosition(onForm(*form, kLoginFormAt, kSaveBoxAt));
    form->addChild(saveMenu);
    auto tick = nv::Sprite::create(kCheckImage);
    tick->setPosition(onForm(*form, kLoginFormAt, kSaveBoxAt));
    tick->setVisible(false);
    form->addChild(tick, 1);
    lobby.saveCheckIcon = tick;

    addButtons(lobby, *form, kLoginFormAt, kLoginButtonsY, 50,
               {{"image/log_in/btn_join_off.png", "image/log_in/btn_join_on.png", 1},
                {"image/log_in/btn_login_off.png", "image/log_in/btn_login_on.png", 2}},
               &MainMenu::stateLogin);

    if (GameApp* app = lobby.app) {
        app->loadIdPass();
        if (app->m_nSaveId == 1) {
            lobby.idBox->setText(app->m_strSavedId);
            lobby.passwordBox->setText(app->m_strSavedPass);
            tick->setVisible(true);
        }
    }
}

void joinForm(MainMenu& lobby)
{
    auto form = addForm(lobby, "image/log_in/signup.png", kJoinFormAt);
    addBox(lobby, lobby.idBox, makeBox({200, 44}, "아이디 입력", kLoginCredentialMax, false), MainMenu::kJoinIdBoxAt);
    addBox(lobby, lobby.passwordBox, makeBox({200, 44}, "비밀번호 입력", kLoginCredentialMax, true),
           MainMenu::kJoinPasswordBoxAt);
    addBox(lobby, lobby.nameBox, makeBox({200, 44}, "비밀번호 확인", kLoginCredentialMax, true),
           MainMenu::kJoinConfirmBoxAt);
    addButtons(lobby, *form, kJoinFormAt, kJoinButtonsY, 10,
               {{"image/log_in/btn_existing_off.png", "image/log_in/btn_existing_on.png", 2},
                {"image/log_in/btn_complete_off.png", "image/log_in/btn_complete_on.png", 1}},
               &MainMenu::stateLoginJoin);
}

void enterGame(MainMenu& lobby)
{
    GameApp* app = lobby.app;
    if (!app)
        return;
    // An account without a captain names one first.
    if (app->m_nCaptainNo == -1) {
        app->Sound_Effect_Start("sound/title_login.m4a");
        if (lobby.loginRequested)
            lobby.popup->showToast("가입완료");
        lobby.showLogin(6);
        app->saveIdPass();
        return;
    }
    lobby.hideTitle();
    app->Sound_Effect_Start("sound/title_loading.m4a");
    lobby.popup->showToast("환영합니다.");
    app->showNetworkDialog();
    request::cardList(app->outbox());
}

// Terms of service, growing in over the title.
void termsPopup(MainMenu& lobby)
{
    auto form = nv::Sprite::create("image/log_in/popup_agreement.png");
    form->setPosition({lobby.winSize.width / 2, lobby.winSize.height / 2});
    form->setScale(0);
    lobby.addChild(form, kFormZ);
    lobby.titleLayer = form.get();
    const nv::Size size = form->getContentSize();

    auto shadow = nv::Sprite::create("image/popup/shadow.png");
    shadow->setOpacity(200);
    shadow->setPosition({size.width / 2, size.height / 2});
    form->addChild(shadow, -1);

    MainMenu* self = &lobby;
    auto confirm = nv::MenuItemImage::create("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                             [self](nv::MenuItem* sender) { self->stateYakgwan(sender); });
    auto confirmMenu = nv::Menu::createWithItem(confirm);
    confirmMenu->setPosition({size.width / 2, 60});
    form->addChild(confirmMenu);

    const nv::Vec2 termsBoxAt{size.width / 2, 150};
    auto agree = nv::MenuItemImage::create("image/log_in/notice_join_text_2.png", "image/log_in/notice_join_text_2.png",
                                           [self](nv::MenuItem* sender) { self->agreeYakgwan(sender); });
    auto agreeMenu = nv::Menu::createWithItem(agree);
    agreeMenu->setPosition(termsBoxAt);
    form->addChild(agreeMenu);
    auto tick = nv::Sprite::create(kCheckImage);
    tick->setPosition({termsBoxAt.x - agree->getContentSize().width / 2 + tick->getContentSize().width / 2, termsBoxAt.y});
    tick->setVisible(false);
    form->addChild(tick, 1);
    lobby.termsCheckIcon = tick;
    lobby.termsAgreed1 = false;

    form->runAction(nv::Sequence::create({
        nv::DelayTime::create(0.3f),
        nv::ScaleTo::create(0.2f, 1.0f),
        nv::CallFuncN::create([self](nv::Node* sender) { self->yakgwanCallBack(sender); }),
    }));
}

void namingForm(MainMenu& lobby)
{
    auto form = addForm(lobby, "image/log_in/nickname.png", kNameFormAt);
    addBox(lobby, lobby.idBox, makeBox({200, 46}, "닉네임 입력", kNameMax, false), MainMenu::kNameBoxAt);
    addButtons(lobby, *form, kNameFormAt, kNameButtonsY, 50,
               {{"image/common/btn_cancle_off.png", "image/common/btn_cancle_on.png", 1},
                {"image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png", 2}},
               &MainMenu::stateLoginName);
}

} // namespace title

void MainMenu::showLogin(int state)
{
    title::clearForm(*this);
    title::buildForm(*this, state);
}

// ---- Login form ---------------------------------------------------------------------------------

void MainMenu::stateLogin(nv::Node* sender)
{
    if (!sender || !app)
        return;
    switch (sender->getTag()) {
    case 1:
        app->Sound_Effect_Start("sound/button.m4a");
        showLogin(7);
        return;
    case 2:
        break;
    default:
        return;
    }

    app->m_pTypedId = textOf(idBox);
    app->m_pTypedPw = textOf(passwordBox);
    const std::string& id = app->m_pTypedId;
    const std::string& password = app->m_pTypedPw;
    const char* failure = nullptr;
    if (id.empty() || password.empty())
        failure = "입력하지 않은 항목이 있습니다.";
    else if (strlen_ko(id) < 3)
        failure = "ID를 3자이상 입력해주세요.";
    else if (strlen_ko(password) < 3)
        failure = "PW를 3자이상 입력해주세요.";
    if (failure) {
        app->Sound_Effect_Start("sound/title_fail.m4a");
        popup->showToast(failure);
        return;
    }

    app->showNetworkDialog();
    app->m_strSavedId = id;
    app->m_strSavedPass = password;
    std::memset(app->m_szLoginId, 0, sizeof app->m_szLoginId);
    std::memset(app->m_szLoginPw, 0, sizeof app->m_szLoginPw);
    app->saveIdPass();
    writeScrambledField(*app->m_pXOR, app->m_szLoginId, sizeof app->m_szLoginId, id);
    writeScrambledField(*app->m_pXOR, app->m_szLoginPw, sizeof app->m_szLoginPw, password);
    loginRequested = true;
    title::moveBoxes(*this, kBoxesAway);
    // The connection's own callback sends the login once it stands.
    if (!app->m_bConnected)
        app->m_pNetwork->connect();
    else
        app->startLogin();
}

void MainMenu::saveToggleCallBack(nv::Node* /*sender*/)
{
    if (!app)
        return;
    app->Sound_Effect_Start("sound/button.m4a");
    app->m_nSaveId = app->m_nSaveId == 1 ? 0 : 1;
    app->m_nSavePass = app->m_nSaveId;
    if (auto* tick = saveCheckIcon.get())
        tick->setVisible(app->m_nSaveId == 1);
}
