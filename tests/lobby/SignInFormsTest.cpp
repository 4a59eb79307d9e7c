// The login, join and naming forms from the player's side: what each rule refuses (toast, sound,
// nothing sent), and the requests that go out when the input passes, byte for byte.

#include "lobby/SignInFixture.hpp"

#include "net/XOREncrypt.hpp"

namespace {

// The lobby reuses idBox, passwordBox and nameBox across its forms, so the form now open decides
// which exist and what they hold: nameBox takes the join's password confirmation, and the naming
// form types the captain's name into idBox and has no passwordBox.
class SignInForms : public SignInTest {
protected:
    // The naming form, reached as a new account reaches it: a login whose account has no captain.
    MainMenu& toNamingForm()
    {
        MainMenu& lobby = toLoginForm();
        logIn(lobby, "pilot7", "secret");
        signin::Account account;
        // Both captain fields need overriding, because a default Account has captain 5 with a
        // name. The empty name copies nothing, so its 20 bytes in the body stay zero.
        account.captainNo = -1;
        account.captainName = "";
        respond(CMD_LOGIN, 1, signin::loginBody(account));
        // Gives the form time to slide in; tests that compare box positions afterwards depend on
        // this wait.
        advance(0.31);
        return lobby;
    }

    // The number of texts follows the form: two for login, three for join, one for naming. Boxes
    // without a text are neither typed into nor checked.
    struct Refusal {
        std::vector<std::string> texts;   // typed into the form's boxes, in order
        const char* toast;
        // The join form's missing-entry cases turn this off, and the check is an equality, so a
        // sound played there would fail the test too.
        bool failSound = true;
    };

    // Types each case into the form, presses `button` and checks the refusal.
    void expectRefusals(MainMenu& lobby, const std::vector<Refusal>& cases, const std::string& button)
    {
        // The order must match Refusal::texts. A box the form lacks is a null pointer here, so a
        // case must not give more texts than the form has boxes. The pointers are taken once and
        // must stay valid through every case.
        std::vector<nv::EditBox*> boxes{lobby.idBox.get(), lobby.passwordBox.get(), lobby.nameBox.get()};
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.toast);
            for (std::size_t i = 0; i < c.texts.size(); ++i)
                typeInto(boxes[i], c.texts[i]);
            // Cleared after typing and just before the tap, so that what is recorded belongs to
            // this case. The naming form needs this, as a login has already been sent on the way
            // to it.
            side->sent.clear();
            side->connects.clear();
            clearSoundRequests();
            // A failed ASSERT leaves only this helper: the remaining cases are skipped, but the
            // calling test runs on.
            ASSERT_TRUE(tapImage(button));
            EXPECT_TRUE(toastShown(c.toast));
            EXPECT_EQ(soundRequested("sound/title_fail.m4a"), c.failSound);
            EXPECT_TRUE(side->sent.empty());
            EXPECT_TRUE(side->connects.empty());
            EXPECT_FALSE(waiting());
            for (std::size_t i = 0; i < c.texts.size(); ++i)
                EXPECT_EQ(boxes[i]->getText(), c.texts[i]) << "the typed text stays";
            EXPECT_GT(boxes[0]->getPositionY(), 0) << "the boxes stay in place";
        }
    }
};

} // namespace

// ---- Login form -----------------------------------------------------------------------------------

TEST_F(SignInForms, LoginRefusesMissingAndShortTexts)
{
    MainMenu& lobby = toLoginForm();
    // The minimum counts characters, not bytes: "한바" is six bytes in UTF-8 but two characters, so
    // it is refused like "ab".
    expectRefusals(lobby,
                   {
                       {{"", "abc"}, "입력하지 않은 항목이 있습니다."},
                       {{"abc", ""}, "입력하지 않은 항목이 있습니다."},
                       {{"ab", "abcd"}, "ID를 3자이상 입력해주세요."},
                       {{"한바", "abcd"}, "ID를 3자이상 입력해주세요."},
                       {{"abc", "ab"}, "PW를 3자이상 입력해주세요."},
                   },
                   "image/log_in/btn_login_off.png");
}

TEST_F(SignInForms, LoginConnectsAndSendsTheScrambledCredentials)
{
    // No connection answer is scripted by hand: when logIn returns, the connection and the login
    // request are both already recorded.
    MainMenu& lobby = toLoginForm();
    GameApp& app = gameApp();
    logIn(lobby, "abcdefgh", "12345678");

    EXPECT_TRUE(lobby.loginRequested);
    EXPECT_TRUE(waiting());
    ASSERT_EQ(side->connects.size(), 1u);
    EXPECT_EQ(side->connects[0].port, 60015);
    for (auto* box : {lobby.idBox.get(), lobby.passwordBox.get()})
        EXPECT_EQ(box->getPosition(), MainMenu::kBoxesAway);
    EXPECT_EQ(app.m_pTypedId, "abcdefgh");
    EXPECT_EQ(app.m_strSavedId, "abcdefgh");

    const auto& login = sent(CMD_LOGIN);
    EXPECT_EQ(login.header.nId, side->identifier);
    // The body is 20 bytes of id, 20 of password, 100 of phone number and 40 of model, 180
    // together. The first three are scrambled; the model is plain UTF-16.
    EXPECT_EQ(login.header.nLength, 180);
    EXPECT_EQ(login.header.nCommand, CMD_LOGIN);
    EXPECT_EQ(login.header.cVersion, 11);
    EXPECT_EQ(login.header.cFlag, 0);
    EXPECT_EQ(login.header.nParam, 1);
    ASSERT_EQ(login.body.size(), 180u);
    // Eight characters fill 16 of the 20 bytes; the rest stays zero.
    EXPECT_EQ(slice(login.body, 0, 20), scrambled("abcdefgh"));
    EXPECT_EQ(slice(login.body, 16, 4), Bytes(4, 0));
    EXPECT_EQ(slice(login.body, 20, 20), scrambled("12345678"));
    EXPECT_EQ(slice(login.body, 40, 100), scrambled(side->phoneNum, 100));
    EXPECT_EQ(slice(login.body, 140, 40), utf16Field(side->model, 40));

    // Already connected: the next try logs in at once.
    respond(CMD_LOGIN, 0);
    // Only the connections are cleared. The first login stays in the record, which is why the
    // count below is 2.
    side->connects.clear();
    logIn(lobby, "abc", "abc");
    EXPECT_TRUE(side->connects.empty());
    EXPECT_EQ(side->countSent(CMD_LOGIN), 2u);
    EXPECT_EQ(slice(sent(CMD_LOGIN).body, 0, 20), scrambled("abc"));
}

TEST_F(SignInForms, WithoutTheScrambleTableNoLoginGoesOutAndTheNetworkErrorShows)
{
    // The table is needed at different moments: straight from the button when connected, or once
    // the connection stands. The join is covered as well because its login goes out first.
    const struct { const char* form; bool connected; } cases[] = {
        {"login, connecting", false}, {"login, connected", true}, {"join, connecting", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        MainMenu& lobby = toLoginForm();
        // Removed only after the login form is up, so the launch itself runs with the table in
        // place.
        gameApp().m_pXOR->uiKeyTable.reset();
        gameApp().m_bConnected = c.connected;
        // A starts-with test: rfind from position 0 can match only at the very start, so "join,
        // connecting" gives 0 and both login cases give npos.
        if (std::string(c.form).rfind("join", 0) == 0) {
            toJoinForm();
            fillJoin(lobby, "pilot", "pass1", "pass1");
            ASSERT_TRUE(tapImage("image/log_in/btn_complete_off.png"));
        } else {
            logIn(lobby, "pilot7", "secret");
        }
        EXPECT_EQ(side->countSent(CMD_LOGIN), 0u);
        EXPECT_NE(findText("네트워크 에러"), nullptr);
        EXPECT_FALSE(waiting());
        // A failure inside the client must not be reported as a wrong id or password.
        EXPECT_FALSE(toastShown("ID/PW 불일치"));
        // The table and the connected flag were changed on this app, so the next case launches a
        // new one.
        destroyGameApp();
    }
}

TEST_F(SignInForms, AHangulIdIsScrambledOverTwiceItsByteLength)
{
    MainMenu& lobby = toLoginForm();
    logIn(lobby, "한바다", "secret");
    // Nine UTF-8 bytes: 18 bytes of the encoding (6 of text, then zeros) are scrambled.
    const Bytes field = slice(sent(CMD_LOGIN).body, 0, 20);
    EXPECT_EQ(field, scrambled("한바다"));
    // Zero XOR a key byte is the key byte itself, so byte 6, the first one past the three
    // syllables, shows the key unchanged. Bytes 18 and 19 lie beyond 2 x 9 and stay zero.
    EXPECT_EQ(field[6], keyBytes[6]) << "zeros past the text are scrambled too";
    EXPECT_EQ(slice(field, 18, 2), Bytes(2, 0));
}

// ---- Join form ------------------------------------------------------------------------------------

TEST_F(SignInForms, JoinRefusesByTheRulesInOrder)
{
    MainMenu& lobby = toLoginForm();
    toJoinForm();
    // expectRefusals dereferences this box for the third text, so the test stops here if the form
    // did not open.
    ASSERT_TRUE(lobby.nameBox);
    // The rows pin the order of the checks. "한바다" is long enough and fails on its letters; "abcd"
    // with "ab" is both short and different, and is reported as short, so length is checked before
    // equality.
    expectRefusals(lobby,
                   {
                       {{"", "abcd", "abcd"}, "입력하지 않은 항목이 있습니다.", false},
                       {{"abc", "abcd", ""}, "입력하지 않은 항목이 있습니다.", false},
                       {{"ab", "abcd", "abcd"}, "ID를 3자이상 입력해주세요."},
                       {{"ab_c", "abcd", "abcd"}, "아이디는 소문자 및 숫자만 가능합니다."},
                       {{"한바다", "abcd", "abcd"}, "아이디는 소문자 및 숫자만 가능합니다."},
                       {{"pilot", "ab", "ab"}, "패스워드를 3자이상 입력해주세요."},
                       {{"pilot", "abcd", "ab"}, "패스워드를 3자이상 입력해주세요."},
                       {{"pilot", "abcd", "abce"}, "패스워드가 일치하지 않습니다."},
                   },
                   "image/log_in/btn_complete_off.png");
}

TEST_F(SignInForms, JoinLogsInWithoutCredentialsThenSendsTheJoin)
{
    MainMenu& lobby = toLoginForm();
    GameApp& app = gameApp();
    toJoinForm();
    fillJoin(lobby, "ABC1", "pass1", "pass1");   // upper case passes the id rule
    clearSoundRequests();
    tapImage("image/log_in/btn_complete_off.png");

    EXPECT_TRUE(soundRequested("sound/button.m4a"));
    EXPECT_FALSE(soundRequested("sound/title_fail.m4a"));
    EXPECT_TRUE(waiting());
    EXPECT_FALSE(lobby.loginRequested);
    ASSERT_EQ(editBoxes().size(), 3u) << "id, password and confirmation";
    for (auto* box : editBoxes())
        EXPECT_EQ(box->getPosition(), MainMenu::kBoxesAway);
    const auto& login = sent(CMD_LOGIN);
    EXPECT_EQ(slice(login.body, 0, 40), Bytes(40, 0)) << "no credentials with the join's login";

    // Whatever the login answer says, it leads to the join.
    respond(CMD_LOGIN, 2);
    EXPECT_FALSE(app.m_bLoggedIn);
    // Looked up only after the login answer, since handling that answer is what sends the join.
    const auto& join = sent(CMD_JOIN);
    EXPECT_EQ(join.header.nLength, 40);
    EXPECT_EQ(join.header.nCommand, CMD_JOIN);
    EXPECT_EQ(join.header.cVersion, 11) << "the login stamped the version into the shared header";
    ASSERT_EQ(join.body.size(), 40u);
    EXPECT_EQ(slice(join.body, 0, 20), scrambled("ABC1"));
    EXPECT_EQ(slice(join.body, 20, 20), scrambled("pass1"));
    EXPECT_TRUE(waiting());
    // The typed id travels in the join request only; the app's own login id buffer stays empty.
    EXPECT_EQ(Bytes(app.m_szLoginId, app.m_szLoginId + 20), Bytes(20, 0));
}

TEST_F(SignInForms, EveryLoginAnswerOfAJoinLeadsToTheJoin)
{
    // The join's login carries no credentials; its answer only says the connection stands, so
    // neither a refusal nor a newer version stops the join.
    const struct { int32_t result; uint8_t version; } cases[] = {
        {0, 11}, {1, 11}, {2, 11}, {-1, 11}, {1, 12}, {0, 12}, {1, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + " version " + std::to_string(c.version));
        MainMenu& lobby = toLoginForm();
        side->sent.clear();
        toJoinForm();
        fillJoin(lobby, "pilot", "pass1", "pass1");
        ASSERT_TRUE(tapImage("image/log_in/btn_complete_off.png"));
        // A full account and an update address give the client something to act on if it took this
        // for an ordinary login answer.
        signin::Account account;
        account.updateUrl = "https://download.novaren.example/client.apk";
        respond(CMD_LOGIN, c.result, signin::loginBody(account), 0, c.version);
        EXPECT_EQ(side->countSent(CMD_JOIN), 1u);
        EXPECT_EQ(findText("업데이트 알림"), nullptr);
        EXPECT_FALSE(gameApp().m_bLoggedIn);
        EXPECT_TRUE(waiting()) << "the join's answer is awaited";
        destroyGameApp();
    }
}

TEST_F(SignInForms, ATakenIdBringsTheJoinBoxesBack)
{
    MainMenu& lobby = toLoginForm();
    toJoinForm();
    fillJoin(lobby, "pilot", "pass1", "pass1");
    tapImage("image/log_in/btn_complete_off.png");
    respond(CMD_LOGIN, 0);
    respond(CMD_JOIN, 1);

    EXPECT_FALSE(waiting());
    EXPECT_TRUE(toastShown("이미 사용중인 아이디 입니다."));
    // The boxes must return to the join form's places, which have their own constants apart from
    // the login form's.
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kJoinIdBoxAt);
    EXPECT_EQ(lobby.passwordBox->getPosition(), MainMenu::kJoinPasswordBoxAt);
    EXPECT_EQ(lobby.nameBox->getPosition(), MainMenu::kJoinConfirmBoxAt);
    EXPECT_EQ(side->countSent(CMD_LOGIN), 1u);

    // A second try on the same connection.
    typeInto(lobby.idBox.get(), "pilot2");
    // Only the id is typed again; the password and confirmation still hold "pass1" from the first
    // try.
    tapImage("image/log_in/btn_complete_off.png");
    // Each try sends its own login first, even on a standing connection, and the join again waits
    // for that answer.
    EXPECT_EQ(side->countSent(CMD_LOGIN), 2u);
    respond(CMD_LOGIN, 0);
    EXPECT_EQ(slice(sent(CMD_JOIN).body, 0, 20), scrambled("pilot2"));
}

// ---- Naming form ----------------------------------------------------------------------------------

TEST_F(SignInForms, NamingFormOpensForAnAccountWithoutCaptain)
{
    MainMenu& lobby = toNamingForm();
    EXPECT_NE(findSprite("image/log_in/nickname.png"), nullptr);
    EXPECT_TRUE(soundRequested("sound/title_login.m4a"));
    EXPECT_TRUE(toastShown("가입완료"));
    ASSERT_TRUE(lobby.idBox);
    EXPECT_FALSE(lobby.passwordBox);
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kNameBoxAt);
    EXPECT_EQ(lobby.idBox->getPlaceHolder(), "닉네임 입력");
    EXPECT_EQ(lobby.idBox->getMaxLength(), 5);
    // Without a captain the sign-in stops at this form, so the card list is not requested yet.
    EXPECT_EQ(side->countSent(CMD_CARD_LIST), 0u);
}

TEST_F(SignInForms, NamingRefusesShortNamesSpacesAndPunctuation)
{
    MainMenu& lobby = toNamingForm();
    // An empty name has its own message, then length is checked, then characters. "한 바다" and
    // "한바다!" have four characters, so they pass the length rule and fail only on the space and the
    // mark.
    expectRefusals(lobby,
                   {
                       {{""}, "닉네임을 입력해주세요"},
                       {{"한바"}, "3자 이상입력해주세요 특수문자및 공백은 불가입니다."},
                       {{"한 바다"}, "특수문자가 들어있거나 올바른 문자가 아닙니다."},
                       {{"한바다!"}, "특수문자가 들어있거나 올바른 문자가 아닙니다."},
                   },
                   "image/common/btn_confirm_off.png");
}

TEST_F(SignInForms, ANameOfThreeSyllablesIsCheckedWithTheServer)
{
    MainMenu& lobby = toNamingForm();
    GameApp& app = gameApp();
    typeInto(lobby.idBox.get(), "한바다");
    clearSoundRequests();
    tapImage("image/common/btn_confirm_off.png");

    EXPECT_TRUE(waiting());
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kBoxesAway);
    EXPECT_TRUE(soundRequested("sound/button.m4a"));
    // The name is stored when the check is sent, before the server has accepted it.
    EXPECT_EQ(app.m_strCaptainName, "한바다");
    const auto& check = sent(CMD_NAME_CHECK);
    EXPECT_EQ(check.header.nLength, 20);
    // Three syllables take 6 bytes, and the other 14 are plain zeros, unlike a scrambled id, whose
    // padding carries key bytes.
    EXPECT_EQ(check.body, utf16Field("한바다", 20)) << "not scrambled, zero-padded";

    // Taken: the box comes back.
    respond(CMD_NAME_CHECK, 1);
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(toastShown("이미 사용중인 닉네임 입니다."));
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kNameBoxAt);
    EXPECT_EQ(side->countSent(CMD_CAPTAIN_CREATE), 0u);
}

TEST_F(SignInForms, CancellingTheNamingFormReturnsToTheLogin)
{
    MainMenu& lobby = toNamingForm();
    // The account counts as logged in even without a captain, so cancelling has a login to undo;
    // without this check the later EXPECT_FALSE could pass for nothing.
    ASSERT_TRUE(gameApp().m_bLoggedIn);
    tapImage("image/common/btn_cancle_off.png");
    EXPECT_TRUE(soundRequested("sound/title_cancel.m4a"));
    EXPECT_FALSE(gameApp().m_bLoggedIn);
    EXPECT_NE(findSprite("image/log_in/login.png"), nullptr);
    EXPECT_EQ(findSprite("image/log_in/nickname.png"), nullptr);
    // The login form slides in as well, so its box position is compared only after the wait.
    advance(0.31);
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kLoginIdBoxAt);
    // The next login is a first one again.
    logIn(lobby, "pilot7", "secret");
    EXPECT_EQ(sent(CMD_LOGIN).header.cFlag, 0);
}
