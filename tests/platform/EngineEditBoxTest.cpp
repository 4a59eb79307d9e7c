// Text input boxes: limits in characters, input modes, masking, focus by tap, typing.

#include "support/EngineTest.hpp"

#include <gmock/gmock.h>

#include <functional>

namespace {

// Boxes are put on an empty running scene through addBox, then driven either as a player would
// (taps, typed text, keyboard calls) or as the program would (setText, setEnabled). The checks
// read the stored text, the displayed text and the composition apart, because the three can
// differ. Focus is the state the boxes share: typeText reaches the box that holds the keyboard, so
// a test opens the keyboard or taps a box before typing.
class EditBoxTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        runEmptyScene();
    }
    // The returned pointer does not own the box. The local reference ends here and the scene keeps
    // the box alive, so once the box is removed from its parent the pointer must not be used
    // again.
    nv::EditBox* addBox(nv::Vec2 at, int maxLength = nv::EditBox::kNoMaxLength)
    {
        auto box = nv::EditBox::create({200, 44}, "image/log_in/btn_opacity.png");
        box->setPosition(at);
        box->setMaxLength(maxLength);
        runningScene()->addChild(box, 100);
        return box.get();
    }
};

TEST_F(EditBoxTest, MaximumLengthCountsCharactersNotBytes)
{
    struct Case {
        const char* typed;
        int max;
        const char* kept;
    };
    // The third case keeps two letters and three syllables, five characters in 11 bytes, and drops
    // "cd". A limit of 0 is a real limit that keeps nothing, while -1 leaves all eleven syllables
    // uncut.
    const Case cases[] = {
        {"abcdefghij", 8, "abcdefgh"},
        {"닉네임입니다", 5, "닉네임입니"},   // 5 syllables = 15 bytes, all kept
        {"ab닉네임cd", 5, "ab닉네임"},
        {"가나", 0, ""},
        {"가나다라마바사아자차카", -1, "가나다라마바사아자차카"},
    };
    for (const auto& c : cases) {
        nv::EditBox* box = addBox({400, 240}, c.max);
        typeInto(box, c.typed);
        EXPECT_EQ(box->getText(), c.kept) << c.typed << " max " << c.max;
        // The next case puts its box at the same point, so this one leaves first.
        box->removeFromParent();
    }
}

TEST_F(EditBoxTest, TypingStopsAtTheLimitAcrossSeveralInputs)
{
    nv::EditBox* box = addBox({400, 240}, 4);
    box->setInputMode(nv::EditBoxInputMode::Numeric);
    box->openKeyboard();
    EXPECT_EQ(box->insertText("1a2"), 2u);   // the numeric keyboard has no letters
    // insertText returns how many characters were taken. "1a2" gave 1 and 2; here the point is
    // dropped and 3 and 4 fill the limit of 4, so the "5" that follows returns 0.
    EXPECT_EQ(box->insertText("3.4"), 2u);
    EXPECT_EQ(box->insertText("5"), 0u);
    EXPECT_EQ(box->getText(), "1234");
    // Deleting the 4 frees one place, which the 9 then takes. The keyboard is still open, so
    // typeText needs no new tap.
    box->deleteBackward();
    typeText("9");
    EXPECT_EQ(box->getText(), "1239");

    nv::EditBox* price = addBox({400, 100});
    price->setInputMode(nv::EditBoxInputMode::Decimal);
    typeInto(price, "12.5원");
    EXPECT_EQ(price->getText(), "12.5");
}

TEST_F(EditBoxTest, ProgramTextIsHeldToTheLimitToo)
{
    nv::EditBox* box = addBox({400, 240}, 8);
    box->setText("abcdefghijkl");
    EXPECT_EQ(box->getText(), "abcdefgh");
    box->setText("");
    EXPECT_EQ(box->getText(), "");
}

TEST_F(EditBoxTest, MaskedBoxShowsStarsPerCharacter)
{
    nv::EditBox* box = addBox({400, 240}, 8);
    box->setPlaceHolder("비밀번호 입력");
    box->setInputFlag(nv::EditBoxInputFlag::Password);
    // The mask applies to typed text only: an empty password box still shows its placeholder in
    // clear.
    EXPECT_EQ(box->getDisplayText(), "비밀번호 입력");
    typeInto(box, "pw가1");
    EXPECT_EQ(box->getText(), "pw가1");
    // Four characters give four stars. The same text is six bytes long, so masking by bytes would
    // show six.
    EXPECT_EQ(box->getDisplayText(), "****");
    const std::string dumped = dump();
    EXPECT_THAT(dumped, testing::HasSubstr("text=\"****\""));
    EXPECT_THAT(dumped, testing::Not(testing::HasSubstr("pw가1")));
}

// A composing keyboard's syllable is shown, never held: it changes nothing the game reads until
// it is typed, and only what the box would take is shown.
TEST_F(EditBoxTest, ASyllableBeingComposedIsShownButNotTyped)
{
    int changes = 0;
    nv::EditBox* box = addBox({400, 240}, 3);
    box->setOnTextChanged([&](nv::EditBox*, const std::string&) { ++changes; });
    box->setComposition("ㄱ");
    EXPECT_EQ(box->getComposition(), "") << "no keyboard, nothing composed";
    box->openKeyboard();
    box->insertText("가");
    box->setComposition("ㄴ");
    box->setComposition("나");
    EXPECT_EQ(box->getComposition(), "나");
    EXPECT_EQ(box->getText(), "가");
    // The single change comes from inserting the first syllable. The two compositions after it
    // raised no callback.
    EXPECT_EQ(changes, 1);
    box->insertText("나");
    EXPECT_EQ(box->getComposition(), "");
    EXPECT_EQ(box->getText(), "가나");
    // Two of the three places are taken, so only the first of these two syllables fits.
    box->setComposition("다라");
    EXPECT_EQ(box->getComposition(), "다") << "only the room left";
    box->insertText("다");
    box->setComposition("라");
    EXPECT_EQ(box->getComposition(), "") << "a full box shows nothing more";

    // Different ways a composition can end. Every entry gets a fresh box with its keyboard open,
    // and the composition is asserted to be there before the action runs, or the final check would
    // pass without proving anything.
    struct Ends {
        const char* what;
        std::function<void(nv::EditBox&)> act;
    };
    const Ends ends[] = {
        {"backspace", [](nv::EditBox& b) { b.deleteBackward(); }},
        {"program text", [](nv::EditBox& b) { b.setText("가"); }},
        {"focus lost", [](nv::EditBox& b) { b.closeKeyboard(); }},
        {"empty", [](nv::EditBox& b) { b.setComposition(""); }},
        {"disabled", [](nv::EditBox& b) { b.setEnabled(false); }},
    };
    for (const Ends& e : ends) {
        nv::EditBox* b = addBox({400, 100});
        b->openKeyboard();
        b->setComposition("마");
        ASSERT_EQ(b->getComposition(), "마") << e.what;
        e.act(*b);
        EXPECT_EQ(b->getComposition(), "") << e.what;
        b->removeFromParent();
    }

    nv::EditBox* digits = addBox({400, 100});
    digits->setInputMode(nv::EditBoxInputMode::Numeric);
    digits->openKeyboard();
    digits->setComposition("가1");
    EXPECT_EQ(digits->getComposition(), "1") << "what the input mode refuses is not shown";
}

TEST_F(EditBoxTest, TapFocusesTheBoxAboveEveryMenuAndReturnCloses)
{
    // A full-screen menu under the box (the login form's background buttons).
    int menuTaps = 0;
    auto wall = nv::MenuItemImage::create("image/common/pop_bg.png", "image/common/pop_bg.png",
                                          [&](nv::MenuItem*) { ++menuTaps; });
    // The menu's z of 1000 is above the boxes' 100, so z order alone would give it the tap.
    // menuTaps staying 0 shows that the box is served first.
    runningScene()->addChild(nv::Menu::create({wall}), 1000);
    nv::EditBox* id = addBox({400, 300}, 8);
    nv::EditBox* pw = addBox({400, 200}, 8);
    std::vector<std::string> events;
    id->setOnEditingBegin([&](nv::EditBox*) { events.push_back("begin id"); });
    id->setOnEditingEnd([&](nv::EditBox*) { events.push_back("end id"); });
    id->setOnTextChanged([&](nv::EditBox*, const std::string& t) { events.push_back("text " + t); });
    id->setReturnType(nv::KeyboardReturnType::Done);
    id->setOnReturn([&](nv::EditBox*) { events.push_back("return"); });

    EXPECT_TRUE(tapNode(id));
    EXPECT_EQ(menuTaps, 0);
    EXPECT_EQ(focusedEditBox(), id);
    typeText("ab");
    // Moving focus to the second box also ends editing on the first, which logs "end id". The
    // second box has no callbacks, so its own begin leaves no entry.
    tapNode(pw);
    EXPECT_EQ(focusedEditBox(), pw);
    EXPECT_FALSE(id->isEditing());
    tapNode(id);
    // The newline is not stored: it fires the return callback, and the keyboard closes after that.
    // The text goes on from the "ab" kept earlier, hence "text abc".
    typeText("c\n");
    EXPECT_EQ(focusedEditBox(), nullptr);
    EXPECT_THAT(events, testing::ElementsAre("begin id", "text ab", "end id", "begin id", "text abc", "return", "end id"));

    tap({50, 50});   // elsewhere: the menu gets it
    EXPECT_EQ(menuTaps, 1);
}

TEST_F(EditBoxTest, BoxMovedOffScreenTakesNoTapsAndLosesFocusWhenRemoved)
{
    nv::EditBox* box = addBox({400, 240}, 8);
    box->setPosition({400, 240 - 400});   // the exit dialog moves the boxes 400 down
    // The box now sits at y = -160, so a tap at its former place finds nothing to take it.
    EXPECT_FALSE(tap({400, 240}));
    EXPECT_EQ(focusedEditBox(), nullptr);
    box->setPosition({400, 240});
    tapNode(box);
    EXPECT_EQ(focusedEditBox(), box);
    box->removeFromParent();
    EXPECT_EQ(focusedEditBox(), nullptr);
}

TEST_F(EditBoxTest, DisabledBoxIgnoresTapsAndTyping)
{
    nv::EditBox* box = addBox({400, 240});
    box->setEnabled(false);
    EXPECT_FALSE(tapNode(box));
    // Called directly on the box, without focus or a tap, to show that the box itself refuses text
    // while disabled.
    EXPECT_EQ(box->insertText("x"), 0u);
    EXPECT_EQ(box->getText(), "");
}

} // namespace
