// The inspector's text and JSON views of the screen, and the harness finders built on the same rules.

#include "support/EngineTest.hpp"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;
using testing::Not;

// Builds the same small screen before each test: a popup layer with a sprite, a label, a menu
// button and a hidden sprite, plus a number label directly on the scene. The tests compare the
// text dump, the JSON tree and the finders with that screen, some after changing its state by
// touches, sound calls or a pushed scene. The dump follows drawing order from back to front, while
// the finders search from the front, so the z values chosen here decide many of the expected
// results.
class InspectorTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        runEmptyScene();
        auto popup = nv::Layer::create();
        runningScene()->addChild(popup, 12000, 77);
        auto frameSprite = nv::Sprite::create("image/common/popup.png");
        frameSprite->setPosition({400, 240});
        popup->addChild(frameSprite, 1, 3);
        auto title = nv::Label::create("네트워크 에러", "Helvetica", 37);
        title->setPosition({400, 340});
        popup->addChild(title, 2);
        ok = nv::MenuItemImage::create("image/common/btn_confirm_off.png", "image/common/btn_confirm_on.png",
                                       [](nv::MenuItem*) {});
        ok->setTag(1);
        auto menu = nv::Menu::create({ok});
        menu->setPosition({400, 130});
        popup->addChild(menu, 3);
        // The sprite stays in the tree with only its visible flag off, so it can show both that
        // hidden nodes are left out by default and that they come back on request.
        auto hidden = nv::Sprite::create("image/common/r3.png");
        hidden->setVisible(false);
        popup->addChild(hidden, 4);
        auto gold = nv::LabelAtlas::create("1500", "image/number.png", 15, 20, '.');
        gold->setPosition({700, 460});
        runningScene()->addChild(gold, 50);
    }
    // Kept as a member so that tests can disable the button and compare it with what the finders
    // return.
    nv::RefPtr<nv::MenuItemImage> ok;
};

TEST_F(InspectorTest, TextDumpListsVisibleNodesInDrawingOrder)
{
    const std::string text = dump();
    EXPECT_THAT(text, HasSubstr("Sprite tag=3 z=1 image=\"image/common/popup.png\" pos=(400,240)"));
    EXPECT_THAT(text, HasSubstr("Label tag=-1 z=2 text=\"네트워크 에러\" pos=(400,340)"));
    // The button was never given a position of its own. (400,130) is its menu's, so the dump
    // prints where a node ends up on the screen, not its offset within the parent.
    EXPECT_THAT(text, HasSubstr("MenuItemImage tag=1 z=0 image=\"image/common/btn_confirm_off.png\" pos=(400,130)"));
    EXPECT_THAT(text, HasSubstr("LabelAtlas tag=-1 z=50 image=\"image/number.png\" text=\"1500\" pos=(700,460)"));
    EXPECT_THAT(text, Not(HasSubstr("image/common/r3.png")));
    EXPECT_THAT(text, HasSubstr("sound: music=none"));
    // The gold label (z 50) is drawn before the popup layer (z 12000).
    EXPECT_LT(text.find("LabelAtlas"), text.find("image/common/popup.png"));
    // find returns npos, the largest value, for text that is absent, which would pass on the
    // right-hand side. The substring checks above rule that out.
    EXPECT_LT(text.find("image/common/popup.png"), text.find("네트워크 에러"));

    // The expected size is read from the image, so replacing the picture does not break the test.
    // The casts drop the decimals to match the dump's whole numbers.
    const nv::Size frameSize = nv::Content::imageSize("image/common/popup.png");
    EXPECT_THAT(text, HasSubstr("size=(" + std::to_string(static_cast<int>(frameSize.width)) + "x" +
                                std::to_string(static_cast<int>(frameSize.height)) + ")"));
}

TEST_F(InspectorTest, PressedAndDisabledStatesAndSoundAreShown)
{
    // The touch is held while the dumps are read. The item's own line still names the normal
    // image; the pressed one appears as a separate sprite with tag 2.
    touchDown({400, 130});
    EXPECT_THAT(dump(), HasSubstr("btn_confirm_off.png\" pos=(400,130)"));
    EXPECT_THAT(dump(), HasSubstr("opacity=255 selected"));
    EXPECT_THAT(dump(), HasSubstr("Sprite tag=2 z=0 image=\"image/common/btn_confirm_on.png\""));
    // Released before disabling, so the next dump is of a button that is no longer held.
    touchUp({400, 130});
    ok->setEnabled(false);
    EXPECT_THAT(dump(), HasSubstr("opacity=255 disabled"));

    nv::SoundEngine::instance().playBackgroundMusic("sound/bgm_main.mp3", true);
    EXPECT_THAT(dump(), HasSubstr("sound: music=\"sound/bgm_main.mp3\" playing effects=on"));
    nv::SoundEngine::instance().pauseBackgroundMusic();
    EXPECT_THAT(dump(), HasSubstr("music=\"sound/bgm_main.mp3\" paused"));
}

TEST_F(InspectorTest, CoveredSceneAppearsOnlyWhenAsked)
{
    director().pushScene(nv::Scene::create());
    // A frame is run after the push so that the new scene is the running one when the dump is
    // read.
    frame();
    EXPECT_THAT(dump(), Not(HasSubstr("popup.png")));
    nv::InspectOptions all;
    all.includeCoveredScenes = true;
    // The two options act on different things: one brings back the covered scene, the other the
    // invisible sprite inside it. Both are needed for r3.png to appear.
    all.includeHidden = true;
    const std::string text = dump(all);
    EXPECT_THAT(text, HasSubstr("scene covered"));
    EXPECT_THAT(text, HasSubstr("popup.png"));
    EXPECT_THAT(text, HasSubstr("r3.png\" pos="));
    // Scenes are listed from the bottom of the stack up, so the covered one comes first.
    EXPECT_LT(text.find("scene covered"), text.find("scene running"));
}

TEST_F(InspectorTest, JsonMirrorsTheTree)
{
    auto box = nv::EditBox::create({300, 44}, "image/log_in/btn_opacity.png");
    box->setInputFlag(nv::EditBoxInputFlag::Password);
    box->setText("secret");
    runningScene()->addChild(box, 100);

    const nlohmann::json j = nv::Inspector::dumpJson();
    ASSERT_EQ(j["scenes"].size(), 1u);
    const auto& scene = j["scenes"][0]["nodes"][0];
    EXPECT_EQ(scene["kind"], "Scene");
    const auto& popup = scene["children"][1];   // gold label (z 50) first, then the popup layer
    EXPECT_EQ(popup["tag"], 77);
    EXPECT_EQ(popup["children"][0]["image"], "image/common/popup.png");
    // Within the popup the children sort by z: sprite 1, label 2, menu 3. Index 2 is therefore the
    // menu, and its first child is the button.
    EXPECT_EQ(popup["children"][2]["children"][0]["kind"], "MenuItemImage");
    EXPECT_EQ(popup["children"][2]["children"][0]["selected"], false);
    ASSERT_EQ(j["editBoxes"].size(), 1u);
    // The six letters of the password come out as six stars, so the JSON view masks as the text
    // dump does.
    EXPECT_EQ(j["editBoxes"][0]["text"], "******");
    EXPECT_EQ(j["sound"]["musicPlaying"], false);
}

TEST_F(InspectorTest, FindersSearchTopmostFirstAndSkipHiddenNodes)
{
    auto cover = nv::Sprite::create("image/common/popup.png");
    cover->setPosition({10, 10});
    // Uses the popup's image again at z 20000, above the layer's 12000. findSprite must return
    // this one, while findAll counts both.
    runningScene()->addChild(cover, 20000, 5);
    EXPECT_EQ(findSprite("image/common/popup.png"), cover.get());
    EXPECT_EQ(findAll([](nv::Node& n) {
                  auto* s = dynamic_cast<nv::Sprite*>(&n);
                  return s && s->getTexturePath() == "image/common/popup.png";
              }).size(), 2u);
    EXPECT_EQ(findSprite("image/common/r3.png"), nullptr);
    // The second argument lets the search include hidden nodes, which findSprite has just skipped
    // for the same image.
    EXPECT_TRUE(anyImage("image/common/r3.png", true));
    // The button is found by its pressed image although it is not being pressed.
    EXPECT_EQ(findMenuItem("image/common/btn_confirm_on.png"), ok.get());
    EXPECT_EQ(findMenuItemByTag(1), ok.get());
    EXPECT_NE(findText("1500"), nullptr);
    EXPECT_NE(findTextContaining("에러"), nullptr);
    EXPECT_EQ(findLabel("1500"), nullptr);   // a number label is not a text label
    EXPECT_EQ(findTag(77)->getZOrder(), 12000);
}

} // namespace
