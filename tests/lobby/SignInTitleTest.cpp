// The title phase as the player meets it: the logo, the opening story with its timing and
// skipping, the terms popup, the save switch of the login form, the forced-update offer, and the
// text rules the forms use.

#include "lobby/SignInFixture.hpp"

#include "net/HVNetworkBrg.hpp"
#include "platform/SettingsStore.hpp"
#include "title/Forms.hpp"

namespace {

class SignInTitle : public SignInTest {
protected:
    // A story page is on screen when its item is visible (pages hide when they go).
    bool pageShown(const char* image)
    {
        auto* item = findMenuItem(image);
        return item && item->isVisibleInTree();
    }
    // The page a tap at the screen centre lands on.
    std::string topPage()
    {
        for (const char* image : {"image/story/story1.jpg", "image/story/story2.jpg", "image/story/story3.jpg"}) {
            auto* item = findMenuItem(image);
            if (item && item->isVisibleInTree() && item->isEnabled())
                return image;
        }
        return {};
    }
    bool onTitle() { return findSprite("image/log_in/login.png") != nullptr; }

    // The title is shown at once, the story is gone with its timer: no second form at 15.5 s.
    void expectTitleOnceAfterTheStory(MainMenu& lobby)
    {
        EXPECT_TRUE(onTitle());
        for (int tag : {503, 502, 501, 500})
            EXPECT_EQ(lobby.getChildByTag(tag), nullptr) << tag;
        EXPECT_EQ(gameApp().m_nSkipInfo, 0);
        advance(16);
        std::size_t forms = findAll([](nv::Node& n) {
                                auto* s = dynamic_cast<nv::Sprite*>(&n);
                                return s && s->getTexturePath() == "image/log_in/login.png";
                            }).size();
        EXPECT_EQ(forms, 1u);
        EXPECT_EQ(editBoxes().size(), 2u);
    }
};

} // namespace

TEST_F(SignInTitle, LogoThenEachStoryPageForFiveSecondsThenTheTitle)
{
    MainMenu& lobby = launch();
    EXPECT_NE(findSprite("image/tarnex.png"), nullptr);
    EXPECT_EQ(nv::SoundEngine::instance().backgroundMusic(), "sound/bgm_title.mp3");
    advance(3.4);
    EXPECT_NE(findSprite("image/tarnex.png"), nullptr) << "fading out until 3.5 s";
    advance(0.2);
    EXPECT_EQ(findSprite("image/tarnex.png"), nullptr);
    ASSERT_EQ(gameApp().m_nSkipInfo, 1) << "the very first start shows the story";
    for (int tag : {503, 502, 501, 500})
        EXPECT_NE(lobby.getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(topPage(), "image/story/story1.jpg");
    EXPECT_NE(findMenuItem("image/story/skip_off.png"), nullptr);

    // The story began at about 3.5 s. Page 1 goes at 5.5 s of it, page 2 at 10.5 s, page 3 at 15.5 s.
    advance(5.3);
    EXPECT_TRUE(pageShown("image/story/story1.jpg"));
    advance(0.4);
    EXPECT_FALSE(pageShown("image/story/story1.jpg"));
    EXPECT_EQ(topPage(), "image/story/story2.jpg");
    advance(4.6);
    EXPECT_TRUE(pageShown("image/story/story2.jpg"));
    advance(0.4);
    EXPECT_EQ(topPage(), "image/story/story3.jpg");
    EXPECT_FALSE(onTitle());
    advance(4.6);
    EXPECT_FALSE(onTitle());
    advance(0.4);

    EXPECT_TRUE(onTitle());
    for (int tag : {503, 502, 501, 500})
        EXPECT_EQ(lobby.getChildByTag(tag), nullptr) << tag;
    EXPECT_NE(lobby.getChildByTag(MainMenu::kLoginBackgroundTag), nullptr);
    EXPECT_NE(findSprite("image/ranking_battle_main/bg.jpg"), nullptr) << "the lobby background is under the title";
    EXPECT_EQ(gameApp().m_nSkipInfo, 0);
    EXPECT_EQ(nv::SettingsStore::instance().getIntegerForKey("skipinfo", 1), 0) << "saved for the next start";
}

TEST_F(SignInTitle, TappingAPageRevealsTheNextWhileThePagesKeepTheirTimes)
{
    launch();
    advance(3.6);
    advance(1.0);   // about 1 s into the story
    ASSERT_TRUE(tapImage("image/story/story1.jpg"));
    EXPECT_EQ(topPage(), "image/story/story2.jpg") << "page 1 takes no second tap while it fades";
    advance(0.6);
    EXPECT_FALSE(pageShown("image/story/story1.jpg"));
    EXPECT_TRUE(pageShown("image/story/story2.jpg"));

    // Page 2 still goes at 10.5 s of the story, not 5 s after the tap.
    advance(8.5);   // about 10.1 s into the story
    EXPECT_TRUE(pageShown("image/story/story2.jpg"));
    advance(0.6);
    EXPECT_FALSE(pageShown("image/story/story2.jpg"));
    EXPECT_FALSE(onTitle());
}

TEST_F(SignInTitle, SkipGoesToTheTitleAtOnce)
{
    MainMenu& lobby = launch();
    advance(3.6);
    tapImage("image/story/skip_off.png");
    expectTitleOnceAfterTheStory(lobby);
}

TEST_F(SignInTitle, TappingTheLastPageGoesToTheTitleAtOnce)
{
    MainMenu& lobby = launch();
    advance(3.6);
    tapImage("image/story/story1.jpg");
    advance(0.6);
    tapImage("image/story/story2.jpg");
    advance(0.6);
    EXPECT_FALSE(onTitle());
    tapImage("image/story/story3.jpg");
    expectTitleOnceAfterTheStory(lobby);
}

TEST_F(SignInTitle, LaterStartsGoFromTheLogoStraightToTheTitle)
{
    nv::SettingsStore::instance().setIntegerForKey("skipinfo", 0);
    nv::SettingsStore::instance().flush();
    launch();
    advance(3.6);
    EXPECT_EQ(findMenuItem("image/story/story1.jpg"), nullptr);
    EXPECT_TRUE(onTitle());
}

TEST_F(SignInTitle, LoginFormSlidesInWithItsBoxes)
{
    MainMenu& lobby = launch();
    advance(3.6);
    tapImage("image/story/skip_off.png");
    ASSERT_TRUE(lobby.idBox);
    ASSERT_TRUE(lobby.passwordBox);
    EXPECT_FLOAT_EQ(lobby.idBox->getPositionY(), 212 - 400);
    advance(0.31);
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kLoginIdBoxAt);
    EXPECT_EQ(lobby.passwordBox->getPosition(), MainMenu::kLoginPasswordBoxAt);
    EXPECT_EQ(lobby.idBox->getPlaceHolder(), "아이디 입력");
    EXPECT_EQ(lobby.idBox->getMaxLength(), 8);
    EXPECT_FALSE(lobby.idBox->isMasked());
    EXPECT_EQ(lobby.passwordBox->getPlaceHolder(), "비밀번호 입력");
    EXPECT_TRUE(lobby.passwordBox->isMasked());
    EXPECT_EQ(lobby.idBox->getZOrder(), 100);
    EXPECT_FALSE(lobby.nameBox);
    ASSERT_TRUE(lobby.saveCheckIcon);
    EXPECT_FALSE(lobby.saveCheckIcon->isVisible());
    EXPECT_EQ(lobby.idBox->getText(), "");
}

// ---- Terms ----------------------------------------------------------------------------------------

TEST_F(SignInTitle, TermsPopupGrowsInWithTheTextUpToTheHashAndNeedsTheTick)
{
    MainMenu& lobby = toLoginForm();
    tapImage("image/log_in/btn_join_off.png");
    EXPECT_TRUE(soundRequested("sound/button.m4a"));
    EXPECT_TRUE(editBoxes().empty()) << "the login boxes go with the login form";
    nv::Sprite* popup = findSprite("image/log_in/popup_agreement.png");
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(popup->getScale(), 0.0f);
    EXPECT_FALSE(lobby.termsView);
    advance(0.6);
    EXPECT_FLOAT_EQ(popup->getScale(), 1.0f);

    ASSERT_TRUE(lobby.termsView);
    EXPECT_EQ(lobby.termsView->getViewSize(), (nv::Size{450, 150}));
    EXPECT_FLOAT_EQ(lobby.termsView->getScrollContentSize().height, 1924);
    EXPECT_EQ(lobby.termsView->getContentOffset(), lobby.termsView->getMinContainerOffset()) << "top of the text";
    auto* text = findFirstOf<nv::Label>([](nv::Label& l) { return l.getString().find("이용약관") != std::string::npos; });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString().rfind("노바렌 서비스 이용약관", 0), 0u);
    EXPECT_EQ(text->getString().find('#'), std::string::npos);
    EXPECT_EQ(text->getString().find("Notes for the team"), std::string::npos) << "only the part before the #";
    EXPECT_FLOAT_EQ(text->getFontSize(), 16);

    // Confirm without the tick.
    clearSoundRequests();
    tapImage("image/common/btn_confirm_off.png");
    EXPECT_TRUE(soundRequested("sound/title_fail.m4a"));
    EXPECT_TRUE(toastShown("약관동의를 체크해주세요!"));
    EXPECT_NE(findSprite("image/log_in/popup_agreement.png"), nullptr);

    // The tick flips.
    tapImage("image/log_in/notice_join_text_2.png");
    EXPECT_TRUE(lobby.termsAgreed1);
    EXPECT_TRUE(lobby.termsCheckIcon->isVisible());
    tapImage("image/log_in/notice_join_text_2.png");
    EXPECT_FALSE(lobby.termsAgreed1);
    EXPECT_FALSE(lobby.termsCheckIcon->isVisible());
    tapImage("image/log_in/notice_join_text_2.png");

    tapImage("image/common/btn_confirm_off.png");
    EXPECT_EQ(findSprite("image/log_in/popup_agreement.png"), nullptr);
    EXPECT_FALSE(lobby.termsView);
    EXPECT_NE(findSprite("image/log_in/signup.png"), nullptr);
    advance(0.31);
    ASSERT_TRUE(lobby.nameBox);
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kJoinIdBoxAt);
    EXPECT_EQ(lobby.passwordBox->getPosition(), MainMenu::kJoinPasswordBoxAt);
    EXPECT_EQ(lobby.nameBox->getPosition(), MainMenu::kJoinConfirmBoxAt);
    EXPECT_EQ(lobby.nameBox->getPlaceHolder(), "비밀번호 확인");
    EXPECT_TRUE(lobby.nameBox->isMasked());

    // Back to the login form.
    tapImage("image/log_in/btn_existing_off.png");
    EXPECT_NE(findSprite("image/log_in/login.png"), nullptr);
    EXPECT_EQ(editBoxes().size(), 2u);
}

// ---- Saved login ----------------------------------------------------------------------------------

TEST_F(SignInTitle, TheSaveSwitchDecidesWhetherTheNextFormIsFilled)
{
    MainMenu& lobby = toLoginForm();
    GameApp& app = gameApp();
    tapImage("image/log_in/box.png");
    EXPECT_EQ(app.m_nSaveId, 1);
    EXPECT_EQ(app.m_nSavePass, 1);
    EXPECT_TRUE(lobby.saveCheckIcon->isVisible());
    logIn(lobby, "pilot7", "secret");
    respond(CMD_LOGIN, 0);   // wrong password, the boxes come back

    // The next form (as at the next start) is filled and ticked.
    lobby.showLogin(1);
    advance(0.31);
    EXPECT_EQ(lobby.idBox->getText(), "pilot7");
    EXPECT_EQ(lobby.passwordBox->getText(), "secret");
    EXPECT_TRUE(lobby.saveCheckIcon->isVisible());
    EXPECT_NE(nv::SettingsStore::instance().getStringForKey("pass", ""), "secret") << "never stored in the clear";

    // Switched off: the login is still stored, but the next form stays empty.
    tapImage("image/log_in/box.png");
    EXPECT_EQ(app.m_nSaveId, 0);
    EXPECT_FALSE(lobby.saveCheckIcon->isVisible());
    logIn(lobby, "pilot8", "other");
    respond(CMD_LOGIN, 0);
    EXPECT_EQ(nv::SettingsStore::instance().getStringForKey("id", ""), "pilot8");
    lobby.showLogin(1);
    advance(0.31);
    EXPECT_EQ(lobby.idBox->getText(), "");
    EXPECT_EQ(lobby.passwordBox->getText(), "");
    EXPECT_FALSE(lobby.saveCheckIcon->isVisible());
    app.loadIdPass();
    EXPECT_EQ(app.m_strSavedPass, "other");
}

// ---- Forced update --------------------------------------------------------------------------------

TEST_F(SignInTitle, AnOldClientOnlyGetsTheUpdateOffer)
{
    MainMenu& lobby = toLoginForm();
    GameApp& app = gameApp();
    logIn(lobby, "pilot7", "secret");
    side->sent.clear();
    signin::Account account;
    account.updateUrl = "https://download.novaren.example/client.apk";
    respond(CMD_LOGIN, 1, signin::loginBody(account), 0, 12);

    EXPECT_NE(findText("업데이트 알림"), nullptr);
    EXPECT_NE(findText("최신버전 이용시 게임진행이 가능합니다.\n다운로드 하시겠습니까?"), nullptr);
    EXPECT_EQ(lobby.updateUrl, account.updateUrl);
    EXPECT_FALSE(app.m_bLoggedIn);
    EXPECT_EQ(app.m_nGold, 0);
    EXPECT_EQ(app.m_nCaptainNo, -1);
    EXPECT_TRUE(side->sent.empty()) << "no further request";
    EXPECT_FALSE(waiting());

    tapImage("image/common/btn_confirm_off.png");
    ASSERT_EQ(side->openedUrls.size(), 1u);
    EXPECT_EQ(side->openedUrls[0], account.updateUrl);
    EXPECT_FALSE(lobby.popup->isGenericShown());
    EXPECT_FALSE(director().hasEnded());
}

TEST_F(SignInTitle, TheUpdateOfferOpensOnlyWebAddressesAndItsCancelEndsTheGame)
{
    MainMenu& lobby = toLoginForm();
    title::moveBoxes(lobby, MainMenu::kBoxesAway);   // as while the login request runs
    for (const char* address : {"file:///data/data/app/settings.db", "javascript:alert(1)", "intent://pay#Intent;end",
                                "https://", "http://host/a b"}) {
        lobby.updateCheckPopup(address);
        tapImage("image/common/btn_confirm_off.png");
        EXPECT_FALSE(lobby.popup->isGenericShown());
    }
    EXPECT_TRUE(side->openedUrls.empty());

    lobby.updateCheckPopup("http://download.novaren.example/");
    tapImage("image/common/btn_cancle_off.png");
    frame(0);
    EXPECT_TRUE(side->openedUrls.empty());
    EXPECT_TRUE(director().hasEnded());
}

TEST(SignInRules, WebAddresses)
{
    struct Case {
        const char* address;
        bool web;
    };
    const Case cases[] = {
        {"https://download.novaren.example/client.apk", true},
        {"HTTP://Download.Novaren.Example", true},
        {"http://10.0.0.2:8080/a?b=c", true},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"ftp://files.example/", false},
        {"market://details?id=x", false},
        {"javascript:alert(1)", false},
        {" https://x.example", false},
        {"https://x.example/\nsecond", false},
        {"https://x.example/a b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HVNetworkBrg::isWebAddress(c.address), c.web) << "'" << c.address << "'";
}

// ---- Text rules -----------------------------------------------------------------------------------

TEST(SignInRules, CharacterCountAndAllowedCharacters)
{
    struct Case {
        std::string text;
        int length;
        bool asciiOnly;      // strCheck(text, false)
        bool withKorean;     // strCheck(text, true)
    };
    const Case cases[] = {
        {"", 0, true, true},
        {"ab", 2, true, true},
        {"abc", 3, true, true},
        {"ABC1", 4, true, true},          // upper case passes although the message speaks of lower case
        {"ab_c", 4, false, false},
        {"ab c", 4, false, false},
        {"한바다", 3, false, true},        // three syllables, nine bytes
        {"한 바다", 4, false, false},
        {"한바다!", 4, false, false},
        {"ab한", 3, false, true},
        {"é", 1, false, false},            // two-byte character: counted as one, never allowed
        {"😀", 2, false, false},           // four bytes count as two characters
        {std::string("ab\0cd", 5), 2, true, true},
        {std::string("\xED\0x", 3), 1, false, true},   // the zero among the skipped bytes ends the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainMenu::strlen_ko(c.text), c.length) << "'" << c.text << "'";
        EXPECT_EQ(MainMenu::strCheck(c.text, false), c.asciiOnly) << "'" << c.text << "' ascii";
        EXPECT_EQ(MainMenu::strCheck(c.text, true), c.withKorean) << "'" << c.text << "' korean";
    }
}

// ---- Text boxes under the exit dialog -------------------------------------------------------------
// Boxes are drawn above every layer, so the dialog moves them out of sight; whatever places or
// creates them meanwhile, "no" must put each exactly where it belongs.

namespace {

bool outOfSight(const nv::EditBox& box)
{
    const nv::Vec2 at = box.getPosition();
    return at.x < 0 || at.x > 800 || at.y < 0 || at.y > 480;
}

class SignInExitDialog : public SignInTitle {
protected:
    void expectHidden(MainMenu& lobby)
    {
        for (nv::EditBox* box : editBoxes())
            EXPECT_TRUE(outOfSight(*box)) << box->getPlaceHolder() << " at y " << box->getPositionY();
        EXPECT_TRUE(lobby.exitDialogLayer);
    }

    // "No", then the boxes at the login form's places, and still there a second later.
    void expectLoginBoxesBackAfterNo(MainMenu& lobby)
    {
        ASSERT_TRUE(tapImage("image/common/btn_no_off.png"));
        EXPECT_FALSE(lobby.exitDialogLayer);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(editBoxes().size(), 2u);
            EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kLoginIdBoxAt);
            EXPECT_EQ(lobby.passwordBox->getPosition(), MainMenu::kLoginPasswordBoxAt);
            advance(1.0);
        }
    }
};

} // namespace

TEST_F(SignInExitDialog, FormCreatedWhenTheStoryEndsUnderTheDialogWaitsHidden)
{
    MainMenu& lobby = launch();
    advance(4.0);   // into the story
    pressBack();
    advance(16.0);   // the story ends on its own and brings the login form
    ASSERT_TRUE(onTitle());
    ASSERT_EQ(editBoxes().size(), 2u);
    expectHidden(lobby);
    expectLoginBoxesBackAfterNo(lobby);
}

TEST_F(SignInExitDialog, FormStillSlidingInEndsInPlace)
{
    MainMenu& lobby = launch();
    advance(3.6);
    tapImage("image/story/skip_off.png");
    advance(0.1);   // the boxes a third of the way up
    pressBack();
    expectHidden(lobby);
    advance(0.5);   // the slide would have ended by now
    expectHidden(lobby);
    expectLoginBoxesBackAfterNo(lobby);
}

TEST_F(SignInExitDialog, WrongPasswordAnswerUnderTheDialogPlacesTheBoxesOnlyAfterNo)
{
    MainMenu& lobby = toLoginForm();
    logIn(lobby, "pilot7", "secret");
    pressBack();
    respond(CMD_LOGIN, 0);   // wrong id or password: the boxes come back for a new try
    EXPECT_TRUE(toastShown("ID/PW 불일치"));
    expectHidden(lobby);
    expectLoginBoxesBackAfterNo(lobby);
}
