// The title forms: building them (showLogin), the login form's buttons and save switch, and the
// text boxes. Text boxes are drawn by the platform above every layer, so whenever a form must
// step aside for a request they are moved off screen rather than hidden.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "ui/GenericP.hpp"

#include <cstring>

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

void MainMenu::moveEditBoxes(nv::Vec2 at)
{
    for (auto* box : {idBox.get(), passwordBox.get(), nameBox.get()})
        placeEditBox(box, at);
}

void MainMenu::placeEditBox(nv::EditBox* box, nv::Vec2 at)
{
    if (!box)
        return;
    box->stopAllActions();
    const nv::EditBox* fields[] = {idBox.get(), passwordBox.get(), nameBox.get()};
    for (std::size_t i = 0; i < editBoxPlaces.size(); ++i)
        if (fields[i] == box)
            editBoxPlaces[i] = at;
    box->setPosition(exitDialogLayer ? nv::Vec2{at.x, at.y - kTextBoxAway} : at);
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

void MainMenu::showLogin(int state)
{
    // 1. The form shown goes.
    if (nv::RefPtr<nv::Node> form = titleLayer.lock()) {
        form->stopAllActions();
        if (form->getParent())
            form->removeFromParentAndCleanup(true);
    }
    titleLayer.reset();
    removeEditBox();
    termsView.reset();

    const float w = winSize.width;
    // Forms slide in from 400 px below their places, boxes with them.
    auto slideIn = [&](nv::Node& node, nv::Vec2 at) {
        node.setPosition({at.x, at.y - kFormSlide});
        node.runAction(nv::MoveBy::create(kSlideSeconds, nv::Vec2{0, kFormSlide}));
    };
    auto addBox = [&](nv::WeakRef<nv::EditBox>& field, nv::RefPtr<nv::EditBox> box, nv::Vec2 at) {
        addChild(box, kEditBoxZ);
        field = box;
        // Under the exit dialog there is no slide: the box waits out of sight for its place.
        placeEditBox(box.get(), at);
        if (!exitDialogLayer)
            slideIn(*box, at);
    };
    auto buttons = [&](nv::Node& form, nv::Vec2 formAt, float y, float padding,
                       std::vector<nv::RefPtr<nv::MenuItem>> items) {
        auto menu = nv::Menu::create(items);
        menu->alignItemsHorizontallyWithPadding(padding);
        menu->setPosition(onForm(form, formAt, {w / 2, y}));
        form.addChild(menu);
    };
    auto item = [](const char* off, const char* on, int tag, nv::MenuItem::Callback cb) {
        auto i = nv::MenuItemImage::create(off, on, std::move(cb));
        i->setTag(tag);
        return nv::RefPtr<nv::MenuItem>(i);
    };

    switch (state) {
    case 1: {
        // Login form.
        auto form = nv::Sprite::create("image/log_in/login.png");
        slideIn(*form, kLoginFormAt);
        addChild(form, kFormZ);
        titleLayer = form.get();

        addBox(idBox, makeBox({300, 44}, "아이디 입력", kLoginCredentialMax, false), kLoginIdBoxAt);
        addBox(passwordBox, makeBox({300, 44}, "비밀번호 입력", kLoginCredentialMax, true), kLoginPasswordBoxAt);

        auto save = nv::MenuItemImage::create("image/log_in/box.png", "image/log_in/box.png",
                                              [this](nv::MenuItem* sender) { saveToggleCallBack(sender); });
        auto saveMenu = nv::Menu::createWithItem(save);
        saveMenu->setPosition(onForm(*form, kLoginFormAt, kSaveBoxAt));
        form->addChild(saveMenu);
        auto tick = nv::Sprite::create(kCheckImage);
        tick->setPosition(onForm(*form, kLoginFormAt, kSaveBoxAt));
        tick->setVisible(false);
        form->addChild(tick, 1);
        saveCheckIcon = tick;

        auto onPress = [this](nv::MenuItem* sender) { stateLogin(sender); };
        buttons(*form, kLoginFormAt, kLoginButtonsY, 50,
                {item("image/log_in/btn_join_off.png", "image/log_in/btn_join_on.png", 1, onPress),
                 item("image/log_in/btn_login_off.png", "image/log_in/btn_login_on.png", 2, onPress)});

        if (app) {
            app->loadIdPass();
            if (app->m_nSaveId == 1) {
                idBox->setText(app->m_strSavedId);
                passwordBox->setText(app->m_strSavedPass);
                tick->setVisible(true);
            }
        }
        break;
    }
    case 2: {
        // Join form.
        auto form = nv::Sprite::create("image/log_in/signup.png");
        slideIn(*form, kJoinFormAt);
        addChild(form, kFormZ);
        titleLayer = form.get();

        addBox(idBox, makeBox({200, 44}, "아이디 입력", kLoginCredentialMax, false), kJoinIdBoxAt);
        addBox(passwordBox, makeBox({200, 44}, "비밀번호 입력", kLoginCredentialMax, true), kJoinPasswordBoxAt);
        addBox(nameBox, makeBox({200, 44}, "비밀번호 확인", kLoginCredentialMax, true), kJoinConfirmBoxAt);

        auto onPress = [this](nv::MenuItem* sender) { stateLoginJoin(sender); };
        buttons(*form, kJoinFormAt, kJoinButtonsY, 10,
                {item("image/log_in/btn_existing_off.png", "image/log_in/btn_existing_on.png", 2, onPress),
                 item("image/log_in/btn_complete_off.png", "image/log_in/btn_complete_on.png", 1, onPress)});
        break;
    }
    case 3: {
        // Logged in: an account without a captain names one first.
        if (!app)
            return;
        if (app->m_nCaptainNo == -1) {
            app->Sound_Effect_Start("sound/title_login.m4a");
            if (loginRequested)
                popup->showToast("가입완료");
            showLogin(6);
            app->saveIdPass();
            return;
        }
        hideTitle();
        app->Sound_Effect_Start("sound/title_loading.m4a");
        popup->showToast("환영합니다.");
        app->showNetworkDialog();
        request::cardList(app->outbox());
        break;
    }
    case 7: {
        // Terms of service, growing in over the title.
        auto form = nv::Sprite::create("image/log_in/popup_agreement.png");
        form->setPosition({w / 2, winSize.height / 2});
        form->setScale(0);
        addChild(form, kFormZ);
        titleLayer = form.get();
        const nv::Size size = form->getContentSize();

        auto shadow = nv::Sprite::create("image/popup/shadow.png");
        shadow->setOpacity(200);
        shadow->setPosition({size.width / 2, size.height / 2});
        form->addChild(shadow, -1);

        auto confirm = nv::MenuItemImage::create("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                                 [this](nv::MenuItem* sender) { stateYakgwan(sender); });
        auto confirmMenu = nv::Menu::createWithItem(confirm);
        confirmMenu->setPosition({size.width / 2, 60});
        form->addChild(confirmMenu);

        const nv::Vec2 termsBoxAt{size.width / 2, 150};
        auto agree = nv::MenuItemImage::create("image/log_in/notice_join_text_2.png",
                                               "image/log_in/notice_join_text_2.png",
                                               [this](nv::MenuItem* sender) { agreeYakgwan(sender); });
        auto agreeMenu = nv::Menu::createWithItem(agree);
        agreeMenu->setPosition(termsBoxAt);
        form->addChild(agreeMenu);
        auto tick = nv::Sprite::create(kCheckImage);
        tick->setPosition({termsBoxAt.x - agree->getContentSize().width / 2 + tick->getContentSize().width / 2,
                           termsBoxAt.y});
        tick->setVisible(false);
        form->addChild(tick, 1);
        termsCheckIcon = tick;
        termsAgreed1 = false;

        form->runAction(nv::Sequence::create({
            nv::DelayTime::create(0.3f),
            nv::ScaleTo::create(0.2f, 1.0f),
            nv::CallFuncN::create([this](nv::Node* sender) { yakgwanCallBack(sender); }),
        }));
        break;
    }
    default: {
        // Naming form (state 6).
        auto form = nv::Sprite::create("image/log_in/nickname.png");
        slideIn(*form, kNameFormAt);
        addChild(form, kFormZ);
        titleLayer = form.get();

        addBox(idBox, makeBox({200, 46}, "닉네임 입력", kNameMax, false), kNameBoxAt);

        auto onPress = [this](nv::MenuItem* sender) { stateLoginName(sender); };
        buttons(*form, kNameFormAt, kNameButtonsY, 50,
                {item("image/common/btn_cancle_off.png", "image/common/btn_cancle_on.png", 1, onPress),
                 item("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png", 2, onPress)});
        break;
    }
    }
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
    moveEditBoxes(kBoxesAway);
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
