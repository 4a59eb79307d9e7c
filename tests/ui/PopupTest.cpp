// Toasts, generic popups, priority menus and the waiting dialog with its 30-second box.

#include "support/GameAppFixture.hpp"
#include "title/Forms.hpp"

#include "wire/Commands.hpp"
#include "ui/GenericP.hpp"
#include "ui/PopupLayer.hpp"
#include "ui/PriorityMenu.hpp"

namespace {

// Adds a background menu to the game fixture. Its tap counter tells whether a touch got past
// whatever is shown on top: 0 means it was taken above, 1 means it came through.
class PopupTest : public GameAppTest {
protected:
    // A running scene with an ordinary menu across the whole screen that counts its taps.
    nv::Scene* sceneWithOrdinaryMenu()
    {
        // Reset here because some tests call this once per popup type and expect to count from
        // zero each time.
        ordinaryTaps = 0;
        nv::Scene* scene = runEmptyScene();
        auto item = nv::MenuItemImage::create("image/common/pop_bg.png", "image/common/pop_bg.png",
                                              [this](nv::MenuItem*) { ++ordinaryTaps; });
        scene->addChild(nv::Menu::createWithItem(item), 1);
        // A zero-length step runs a frame without moving the clock, so the timers under test still
        // start from zero.
        frame(0);
        return scene;
    }
    int ordinaryTaps = 0;
};

// Collects the toast backgrounds below root, recognised by their texture path alone. The size of
// the result shows whether an earlier toast was left behind.
std::vector<nv::Sprite*> strips(nv::Node& root)
{
    std::vector<nv::Sprite*> out;
    root.visit([&](nv::Node& n, int) {
        if (auto* s = dynamic_cast<nv::Sprite*>(&n); s && s->getTexturePath() == "image/blackdot.png")
            out.push_back(s);
        return true;
    });
    return out;
}

} // namespace

// ---- Toast -------------------------------------------------------------------------------------

TEST_F(PopupTest, ToastStripGrowsWithTheUtf8ByteCount)
{
    struct Case {
        std::string text;
        float scale;
    };
    // The expected width is 36 plus 6 for each byte of the text: 10 bytes give 96, 15 bytes give
    // 126 and an empty text gives 36. Counting characters would give 66 for the five Korean
    // syllables.
    const Case cases[] = {
        {"0123456789", 96.0f},      // 10 bytes
        {"환영합니다", 126.0f},     // 5 syllables, 15 bytes
        {"", 36.0f},
    };
    nv::Scene* scene = runEmptyScene();
    GenericP popup(scene);
    // The same GenericP shows all three toasts with no time between them, so finding exactly one
    // strip also proves that each toast removed the one before.
    for (const auto& c : cases) {
        popup.showToast(c.text);
        auto found = strips(*scene);
        ASSERT_EQ(found.size(), 1u) << c.text;
        EXPECT_FLOAT_EQ(found[0]->getScaleX(), c.scale) << c.text;
        EXPECT_FLOAT_EQ(found[0]->getScaleY(), 30.0f);
        EXPECT_EQ(found[0]->getOpacity(), 150);
        // Positions count from the bottom of the 480-high screen, so 360 down from the top is y =
        // 120.
        EXPECT_FLOAT_EQ(found[0]->getPositionY(), 480 - 360);
        EXPECT_NE(findLabel(" " + c.text + " "), nullptr);
    }
}

// The second toast must get its full three seconds. The first one's time would have run out 0.5 s
// after the second appeared, so a timer left over from it would show up as an early removal.
TEST_F(PopupTest, ToastReplacesTheToastStillOnScreenAndRemovesItselfAfterThreeSeconds)
{
    nv::Scene* scene = runEmptyScene();
    GenericP popup(scene);
    popup.showToast("first");
    advance(2.5);   // fading
    popup.showToast("second");
    EXPECT_EQ(findLabel(" first "), nullptr);
    ASSERT_NE(findLabel(" second "), nullptr);
    EXPECT_EQ(strips(*scene).size(), 1u);
    ASSERT_TRUE(popup.toastLayer);
    EXPECT_EQ(popup.toastLayer->getZOrder(), 10001);

    // 2.9 s is just short of the limit and the next 0.2 s makes 3.1 s, just past it.
    advance(2.9);
    EXPECT_NE(findLabel(" second "), nullptr);
    advance(0.2);
    EXPECT_EQ(findLabel(" second "), nullptr);
    EXPECT_TRUE(strips(*scene).empty());
}

TEST_F(PopupTest, ToastTakesNoTouches)
{
    nv::Scene* scene = sceneWithOrdinaryMenu();
    GenericP popup(scene);
    popup.showToast("hello");
    // The middle of the strip, which lies at y = 120; the tap must still reach the menu
    // underneath.
    tap(400, 120);
    EXPECT_EQ(ordinaryTaps, 1);
}

// ---- Generic popup -----------------------------------------------------------------------------

TEST_F(PopupTest, GenericPopupTypesOneTwoAndThree)
{
    // Type 1 has the confirm button only, types 2 and 3 have a cancel button as well. Each round
    // starts with a new scene, a new popup and a cleared tap counter.
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        nv::Scene* scene = sceneWithOrdinaryMenu();
        GenericP popup(scene);
        std::vector<std::string> pressed;
        popup.genericPopup(
            "제목", "내용",
            [&](nv::MenuItem* s) {
                // Records the image of the item handed to the callback, which proves that the
                // sender is the pressed button. Both callbacks hide the popup while its own button
                // is still handling the press, so the popup has to withstand that.
                pressed.push_back("ok:" + dynamic_cast<nv::MenuItemImage*>(s)->getNormalImagePath());
                popup.hideGeneric();
            },
            [&](nv::MenuItem*) {
                pressed.push_back("cancel");
                popup.hideGeneric();
            },
            type);
        ASSERT_TRUE(popup.popupLayer);
        EXPECT_EQ(popup.popupLayer->getZOrder(), 12000);
        EXPECT_NE(findLabel("제목"), nullptr);
        EXPECT_NE(findLabel("내용"), nullptr);
        EXPECT_NE(findSprite("image/common/popup.png"), nullptr);
        const bool twoButtons = type != 1;
        EXPECT_EQ(findMenuItem("image/common/btn_cancle_off.png") != nullptr, twoButtons);

        // The dimmer takes a touch beside the buttons: the ordinary menu below never sees it.
        tap(20, 20);
        EXPECT_EQ(ordinaryTaps, 0);
        EXPECT_TRUE(pressed.empty());

        // With two buttons it is cancel that gets pressed here, so the ok callback is exercised
        // only by type 1.
        ASSERT_TRUE(tapImage(twoButtons ? "image/common/btn_cancle_off.png" : "image/common/btn_confirm_off.png"));
        ASSERT_EQ(pressed.size(), 1u);
        EXPECT_EQ(pressed[0], twoButtons ? "cancel" : "ok:image/common/btn_confirm_off.png");
        EXPECT_FALSE(popup.isGenericShown());
        EXPECT_EQ(findSprite("image/common/popup.png"), nullptr);
        // The same point as before: the menu missed the tap while the popup was up and counts it
        // now.
        tap(20, 20);
        EXPECT_EQ(ordinaryTaps, 1);
    }
}

// answerBack reports whether a popup was there to take the key. It returns false before one is
// shown and again after the answered one has hidden itself, and the second call must not run a
// callback again.
TEST_F(PopupTest, TheBackKeyAnswerIsTheCancelButtonOrTheOneButton)
{
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        nv::Scene* scene = runEmptyScene();
        GenericP popup(scene);
        EXPECT_FALSE(popup.answerBack()) << "no popup shown";
        std::vector<std::string> pressed;
        popup.genericPopup(
            "t", "m",
            [&](nv::MenuItem*) {
                pressed.push_back("ok");
                popup.hideGeneric();
            },
            [&](nv::MenuItem*) {
                pressed.push_back("cancel");
                popup.hideGeneric();
            },
            type);
        EXPECT_TRUE(popup.answerBack());
        EXPECT_EQ(pressed, std::vector<std::string>{type == 1 ? "ok" : "cancel"});
        EXPECT_FALSE(popup.isGenericShown());
        EXPECT_FALSE(popup.answerBack()) << "the popup it answered is gone";
        EXPECT_EQ(pressed.size(), 1u);
    }
}

TEST_F(PopupTest, TypeThreeLaysOutExactlyAsTypeTwo)
{
    nv::Scene* scene = runEmptyScene();
    GenericP popup(scene);
    popup.genericPopup("t", "m", {}, {}, 2);
    // Taken as text at once, because showing the next popup replaces this layer.
    const std::string two = nv::Inspector::describeTree(*popup.popupLayer.get());
    popup.genericPopup("t", "m", {}, {}, 3);
    const std::string three = nv::Inspector::describeTree(*popup.popupLayer.get());
    EXPECT_EQ(two, three);
}

TEST_F(PopupTest, ANewGenericPopupReplacesTheOldAndHideIsSafeWhenNoneIsShown)
{
    nv::Scene* scene = runEmptyScene();
    GenericP popup(scene);
    popup.hideGeneric();
    popup.genericPopup("one", "m", {}, {}, 1);
    popup.genericPopup("two", "m", {}, {}, 1);
    EXPECT_EQ(findLabel("one"), nullptr);
    EXPECT_NE(findLabel("two"), nullptr);
    // countOf uses dynamic_cast, so the menus count as layers too: 1 + 3 = 4. An old popup left in
    // place would double that.
    EXPECT_EQ(countOf<nv::Layer>(), 1u + 3u) << "one popup layer and its three menus";
    // A button without a callback still closes its popup.
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_FALSE(popup.isGenericShown());
    popup.hideGeneric();
}

TEST_F(PopupTest, AButtonThatAppearsBelowTheOpenPopupDoesNotTakeItsTouches)
{
    // A battle's confirm shown after its delay, under the network-error popup and at the place of
    // the popup's own confirm: the popup's button and dimmer still take the touches.
    nv::Scene* scene = runEmptyScene();
    GenericP popup(scene);
    int confirmed = 0, below = 0;
    popup.genericPopup("네트워크 에러", "m", [&](nv::MenuItem*) {
        ++confirmed;
        popup.hideGeneric();
    }, {}, 1);
    nv::Node* ok = findImage("image/common/btn_confirm_off.png");
    ASSERT_NE(ok, nullptr);
    // Saved now because the button is gone once the popup closes, and the last tap needs the same
    // point.
    const nv::Vec2 at = ok->getWorldPosition();
    auto late = nv::MenuItemImage::create("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                          [&](nv::MenuItem*) { ++below; });
    auto menu = nv::Menu::createWithItem(late);
    // With the menu at the origin, the item's position inside it equals the world position saved
    // above, so the two buttons lie exactly on each other.
    menu->setPosition({0, 0});
    late->setPosition(at);
    // Z 100 puts the new menu above the scene's ordinary content but below the popup, which is at
    // 12000.
    scene->addChild(menu, 100);
    frame(0);

    tap(at.x, at.y + 40);   // beside the button, on the dimmer: taken, nothing happens
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(popup.isGenericShown());
    tap(at.x, at.y);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(below, 0);
    EXPECT_FALSE(popup.isGenericShown());
    // Once the popup is gone the button below is the player's again.
    tap(at.x, at.y);
    EXPECT_EQ(below, 1);
}

// ---- Priority menu -----------------------------------------------------------------------------

TEST_F(PopupTest, PriorityMenuIsAskedBeforeOrdinaryMenusCreatedLater)
{
    nv::Scene* scene = runEmptyScene();
    int priorityTaps = 0;
    auto item = nv::MenuItemImage::create("image/common/pop_bg.png", "image/common/pop_bg.png",
                                          [&](nv::MenuItem*) { ++priorityTaps; });
    auto wall = PriorityMenu::createWithItem(item);
    scene->addChild(wall);
    // Lower numbers are asked first, so -129 comes before the -128 of ordinary menus, whatever the
    // order of creation or drawing.
    wall->changePriority();
    EXPECT_EQ(director().getTouchDispatcher().priorityOf(wall.get()), -129);

    // An ordinary menu added afterwards, drawn above: at -128 it is still asked second.
    auto later = nv::MenuItemImage::create("image/common/pop_bg.png", "image/common/pop_bg.png",
                                           [&](nv::MenuItem*) { ++ordinaryTaps; });
    scene->addChild(nv::Menu::createWithItem(later), 5);
    frame(0);
    tap(400, 240);
    EXPECT_EQ(priorityTaps, 1);
    EXPECT_EQ(ordinaryTaps, 0);
}

// ---- Waiting dialog ----------------------------------------------------------------------------

TEST_F(PopupTest, WaitingDialogIsShownOnceAndItsTimerIsNotRestarted)
{
    launch();
    GameApp& app = gameApp();
    app.showNetworkDialog();
    // Kept to show that the second call leaves the very same dialog in place instead of building
    // another.
    PopupLayer* first = app.m_pNetworkDialog.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), runningScene());
    EXPECT_EQ(first->getZOrder(), 100000);
    EXPECT_NE(findSprite("image/common/r1.png"), nullptr);

    // 20 s and 10.1 s make 30.1 s since the first call. Had the second call restarted the timer,
    // it would stand at only 10.1 s.
    advance(20);
    app.showNetworkDialog();
    EXPECT_EQ(app.m_pNetworkDialog.get(), first);
    EXPECT_EQ(countOf<PopupLayer>(), 1u);
    advance(10.1);
    EXPECT_TRUE(first->isTimedOut()) << "30 s after the first call, not the second";
}

TEST_F(PopupTest, AnswerAt29SecondsRemovesTheDialogWithItsTimer)
{
    launch();
    GameApp& app = gameApp();
    app.showNetworkDialog();
    advance(29);
    EXPECT_FALSE(app.m_pNetworkDialog->isTimedOut());
    app.hideNetworkDialog();
    EXPECT_FALSE(app.isNetworkDialogShown());
    // Hidden nodes are included, so a dialog that was merely made invisible would be counted.
    EXPECT_EQ(countOf<PopupLayer>(true), 0u);
    // Now 34 s after the dialog was shown: a timer that outlived it would have put up the timeout
    // text at 30 s.
    advance(5);
    EXPECT_EQ(findTextContaining("네트워크 연결이"), nullptr);
    app.hideNetworkDialog();   // safe when nothing is shown
}

// After the timeout the same dialog object stays up, with the animation swapped for a message and
// a confirm button. hideNetworkDialog therefore has to remove it in either state.
TEST_F(PopupTest, AnswerAt31SecondsRemovesTheTimedOutBoxAllTheSame)
{
    launch();
    GameApp& app = gameApp();
    app.showNetworkDialog();
    advance(31);
    ASSERT_TRUE(app.isNetworkDialogShown());
    EXPECT_TRUE(app.m_pNetworkDialog->isTimedOut());
    EXPECT_NE(findText("네트워크 연결이 원활하지 않습니다. \n다시 시도해 주세요."), nullptr);
    EXPECT_EQ(findSprite("image/common/r1.png"), nullptr) << "the animation is hidden";
    EXPECT_NE(findMenuItem("image/common/btn_confirm_off.png"), nullptr);

    app.hideNetworkDialog();
    EXPECT_EQ(countOf<PopupLayer>(true), 0u);
    EXPECT_EQ(findMenuItem("image/common/btn_confirm_off.png"), nullptr);
}

TEST_F(PopupTest, TimedOutBoxReconnectsAndTheLoginFollows)
{
    launch();
    GameApp& app = gameApp();
    app.showNetworkDialog();
    advance(30);
    ASSERT_TRUE(app.m_pNetworkDialog->isTimedOut());
    // By now the title shows its login form; its text boxes are drawn above every layer and would
    // take the tap, so they step aside as they do whenever a request is in flight.
    if (MainMenu* lobby = app.m_pMainMenu.get())
        title::moveBoxes(*lobby, MainMenu::kBoxesAway);
    // One press does the whole recovery: the box goes away, a connect is made, and since the
    // scripted side accepts connects by default, the login request follows.
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_FALSE(app.isNetworkDialogShown());
    EXPECT_EQ(countOf<PopupLayer>(true), 0u);
    EXPECT_EQ(side->connects.size(), 1u);
    EXPECT_EQ(side->connects[0].port, 60015);
    EXPECT_EQ(side->countSent(CMD_LOGIN), 1u);
    EXPECT_TRUE(soundRequested("sound/button.m4a"));
    // A new request may show a new dialog.
    app.showNetworkDialog();
    EXPECT_TRUE(app.isNetworkDialogShown());
}

TEST_F(PopupTest, WaitingDialogTakesEveryTouch)
{
    sceneWithOrdinaryMenu();
    gameApp().showNetworkDialog();
    // Two opposite corners and the centre stand for the whole screen. tap() returns true because
    // the dialog claims each touch, though nothing is there to press.
    for (nv::Vec2 p : {nv::Vec2{5, 5}, nv::Vec2{400, 240}, nv::Vec2{795, 475}})
        EXPECT_TRUE(tap(p));
    EXPECT_EQ(ordinaryTaps, 0);
    gameApp().hideNetworkDialog();
    tap(400, 240);
    EXPECT_EQ(ordinaryTaps, 1);
}

TEST_F(PopupTest, RenewedWaitingDialogStaysUpBackOnTopWithAFreshTimer)
{
    nv::Scene* scene = sceneWithOrdinaryMenu();
    GameApp& app = gameApp();
    app.showNetworkDialog();
    // A weak reference turns null if the dialog is destroyed. A raw pointer could not show that,
    // since a new dialog might get the same address.
    nv::WeakRef<PopupLayer> first(app.m_pNetworkDialog.get());
    advance(20);

    // Meanwhile another priority wall went up above the dialog, at its z and in the touch order.
    int otherTaps = 0;
    auto cover = nv::Layer::create();
    // The same z as the dialog but added later, so the cover is drawn above it.
    scene->addChild(cover, PopupLayer::kZOrder);
    auto wall = PriorityMenu::createWithItem(nv::MenuItemImage::create(
        "image/common/pop_bg.png", "image/common/pop_bg.png", [&](nv::MenuItem*) { ++otherTaps; }));
    cover->addChild(wall);
    wall->changePriority();
    tap(400, 240);
    // Without this the test would prove nothing: the other wall must really be ahead of the dialog
    // before the renewal puts it back.
    ASSERT_EQ(otherTaps, 1);

    app.renewNetworkDialog();
    ASSERT_TRUE(first) << "the dialog on screen stands in for a new one";
    EXPECT_EQ(app.m_pNetworkDialog.get(), first.get());
    EXPECT_EQ(countOf<PopupLayer>(), 1u);
    // Among children of equal z the last one is drawn on top, so renewing has to move the dialog
    // behind the cover in the list.
    EXPECT_EQ(scene->getChildren().back().get(), first.get()) << "drawn last, as a new dialog would be";
    tap(400, 240);
    EXPECT_EQ(otherTaps, 1) << "its wall is asked first again";
    EXPECT_EQ(ordinaryTaps, 0);

    // About 49.5 s after the dialog was first shown but only 29.5 s after the renewal; one more
    // second passes the new limit.
    advance(29.5);
    EXPECT_FALSE(first->isTimedOut()) << "the 30 seconds start again at the renewal";
    advance(1);
    EXPECT_TRUE(first->isTimedOut());
}

TEST_F(PopupTest, RenewingWithoutADialogOrWithATimedOutBoxShowsAFreshWaitingDialog)
{
    launch();
    GameApp& app = gameApp();
    // With nothing on screen, renewing does the same as showing.
    app.renewNetworkDialog();
    ASSERT_TRUE(app.isNetworkDialogShown());
    EXPECT_FALSE(app.m_pNetworkDialog->isTimedOut());

    advance(31);
    ASSERT_TRUE(app.m_pNetworkDialog->isTimedOut());
    // Held weakly so that the check after the renewal proves the old box was destroyed and not
    // just hidden. Unlike a dialog still waiting, a timed-out one is not reused.
    nv::WeakRef<PopupLayer> timedOut(app.m_pNetworkDialog.get());
    app.renewNetworkDialog();
    EXPECT_FALSE(timedOut) << "the timed-out box is taken down";
    ASSERT_TRUE(app.isNetworkDialogShown());
    EXPECT_FALSE(app.m_pNetworkDialog->isTimedOut());
    EXPECT_EQ(countOf<PopupLayer>(true), 1u);
    EXPECT_EQ(findMenuItem("image/common/btn_confirm_off.png"), nullptr);
    EXPECT_NE(findSprite("image/common/r1.png"), nullptr);
}

// ---- One-button box ----------------------------------------------------------------------------

TEST_F(PopupTest, OneButtonBoxCallsItsCallbackOrRemovesItself)
{
    sceneWithOrdinaryMenu();
    gameApp();
    int tagSeen = 0;
    // The box puts itself on the running scene, so it is neither added nor kept here. Its button
    // passes tag 1, which the callback stores.
    PopupLayer::create()->create_OneButtonDialog("중복 로그인", [&](nv::MenuItem* s) { tagSeen = s->getTag(); });
    EXPECT_NE(findLabel("중복 로그인"), nullptr);
    tap(20, 20);
    EXPECT_EQ(ordinaryTaps, 0);
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(tagSeen, 1);
    EXPECT_EQ(countOf<PopupLayer>(), 1u) << "the given callback decides what happens";

    // The first box is still up because its callback did not remove it, so it is cleared before
    // the second case.
    runningScene()->removeAllChildren();
    sceneWithOrdinaryMenu();
    // An empty callback selects the default action, where the press takes the box off the scene.
    PopupLayer::create()->create_OneButtonDialog("끝", {});
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(countOf<PopupLayer>(true), 0u);
    EXPECT_TRUE(soundRequested("sound/button.m4a"));
}
