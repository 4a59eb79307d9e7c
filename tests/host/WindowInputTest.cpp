// The window's mouse and keys reach the game as a finger, the back key and a keyboard would.

#include "Window.hpp"

#include "support/EngineTest.hpp"

namespace {

SDL_Event mouse(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event key(SDL_Keycode code)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    return e;
}

class BackCounter : public nv::Layer {
public:
    static nv::RefPtr<BackCounter> create() { return nv::RefPtr<BackCounter>(new BackCounter()); }
    void keyBackClicked() override { ++backs; }
    int backs = 0;
};

class WindowInputTest : public EngineTest {};

TEST_F(WindowInputTest, AClickIsATapWhereThePictureShowsIt)
{
    nv::Scene* scene = runEmptyScene();
    int taps = 0;
    auto item = nv::MenuItemImage::create("image/common/btn_ok_off.png", "image/common/btn_ok_on.png",
                                          [&](nv::MenuItem*) { ++taps; });
    auto menu = nv::Menu::createWithItem(item);
    menu->setPosition({200, 400});   // near the top of the screen: row 80 of the picture
    scene->addChild(menu);
    frame();
    host::WindowInput input;
    // The same x, the mirrored row: nothing there.
    EXPECT_TRUE(input.handle(mouse(SDL_MOUSEBUTTONDOWN, 200, 400)));
    input.handle(mouse(SDL_MOUSEBUTTONUP, 200, 400));
    EXPECT_EQ(taps, 0);
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 200, 80));
    EXPECT_TRUE(item->isSelected()) << "pressed while the button is held";
    input.handle(mouse(SDL_MOUSEMOTION, 202, 82));
    input.handle(mouse(SDL_MOUSEBUTTONUP, 202, 82));
    EXPECT_EQ(taps, 1);
    // Pressed, dragged off the button, released: no tap, as with a finger.
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 200, 80));
    input.handle(mouse(SDL_MOUSEMOTION, 600, 300));
    input.handle(mouse(SDL_MOUSEBUTTONUP, 600, 300));
    EXPECT_EQ(taps, 1);
}

TEST_F(WindowInputTest, EscapeIsTheBackKeyAndTheKeyboardTypesIntoTheFocusedBox)
{
    nv::Scene* scene = runEmptyScene();
    auto layer = BackCounter::create();
    layer->setKeypadEnabled(true);
    scene->addChild(layer);
    auto box = nv::EditBox::create({300, 44}, "image/log_in/btn_opacity.png");
    box->setPosition({400, 240});
    scene->addChild(box);
    frame();
    host::WindowInput input;
    input.handle(key(SDLK_ESCAPE));
    EXPECT_EQ(layer->backs, 1);
    // A held Escape repeats; that is still one press of the back key.
    SDL_Event held = key(SDLK_ESCAPE);
    held.key.repeat = 1;
    input.handle(held);
    input.handle(held);
    EXPECT_EQ(layer->backs, 1);
    input.handle(key(SDLK_ESCAPE));
    EXPECT_EQ(layer->backs, 2);

    // A click on the text box opens it for typing.
    auto clickBox = [&] {
        input.handle(mouse(SDL_MOUSEBUTTONDOWN, 400, 240));
        input.handle(mouse(SDL_MOUSEBUTTONUP, 400, 240));
    };
    clickBox();
    ASSERT_TRUE(box->isEditing());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "선장ab");
    input.handle(text);
    input.handle(key(SDLK_BACKSPACE));
    EXPECT_EQ(box->getText(), "선장a");
    input.handle(key(SDLK_RETURN));
    EXPECT_FALSE(box->isEditing());

    // A composing keyboard: the syllable shows while it grows; backspace and return belong to the
    // keyboard meanwhile; the finished syllable arrives as typed text.
    clickBox();
    ASSERT_TRUE(box->isEditing());
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "한");
    input.handle(editing);
    EXPECT_EQ(box->getComposition(), "한");
    input.handle(key(SDLK_BACKSPACE));
    input.handle(key(SDLK_RETURN));
    EXPECT_EQ(box->getText(), "선장a");
    EXPECT_TRUE(box->isEditing());
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "한");
    input.handle(text);
    EXPECT_EQ(box->getText(), "선장a한");
    EXPECT_EQ(box->getComposition(), "");
    input.handle(key(SDLK_RETURN));
    EXPECT_FALSE(box->isEditing());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(input.handle(quit));
}

} // namespace
