// Game screens with stated positions, drawn off-screen and checked where the pictures must be:
// the story's skip button in the top right corner, the title's login form in the middle with its
// join and login buttons side by side, the battle's name bars top left and top right (the right
// one mirrored).

#include "battle/BattleFixture.hpp"

#include "platform/Content.hpp"
#include "platform/render/Renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

namespace {

using nv::render::Pixel;
using nv::render::placeholderColor;

Pixel rgb(nv::Color3B c)
{
    return {c.r, c.g, c.b, 255};
}

class ScreenPositions : public BattleTest {
protected:
    void TearDown() override
    {
        m_renderer.reset();
        BattleTest::TearDown();
        if (!m_art.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_art, ec);
        }
    }

    // Placeholders without their names: every inner pixel is the picture's fill.
    void draw(const std::string& art = {})
    {
        if (!m_renderer) {
            std::string error;
            nv::render::RenderOptions options;
            options.text = false;
            options.artDir = art;
            m_renderer = nv::render::Renderer::createOffscreen(800, 480, options, error);
            ASSERT_TRUE(m_renderer) << error;
        }
        m_renderer->drawFrame();
    }

    // The picture at a design point (origin bottom-left).
    Pixel at(float x, float y) const
    {
        return m_renderer->pixelAt(static_cast<int>(x), 479 - static_cast<int>(y));
    }

    // Where along the row at height y the picture shows `p`: first and last x, or (-1, -1).
    std::pair<int, int> runOf(Pixel p, float y) const
    {
        int first = -1, last = -1;
        for (int x = 0; x < 800; ++x)
            if (at(static_cast<float>(x), y) == p) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }

    std::unique_ptr<nv::render::Renderer> m_renderer;
    std::filesystem::path m_art;
};

TEST_F(ScreenPositions, StorySkipButtonSitsInTheTopRightCorner)
{
    launch();
    advance(4.0);   // the logo, then the story of a first start
    ASSERT_NE(findMenuItem("image/story/skip_off.png"), nullptr);
    draw();
    const Pixel skip = rgb(placeholderColor("image/story/skip_off.png"));
    const nv::Size size = nv::Content::imageSize("image/story/skip_off.png");
    // Its top-right corner 10 points in from the screen's.
    EXPECT_EQ(at(800 - 12, 480 - 12), skip);
    EXPECT_NE(at(800 - 8, 480 - 12), skip);
    EXPECT_NE(at(800 - 12, 480 - 8), skip);
    const auto [first, last] = runOf(skip, 480 - 10 - size.height / 2);
    EXPECT_EQ(last, 800 - 10 - 2);   // inside its one-point border
    EXPECT_EQ(first, 800 - 10 - static_cast<int>(size.width) + 1);
}

TEST_F(ScreenPositions, LoginFormInTheMiddleWithJoinLeftOfLogin)
{
    launch();
    advance(4.0);
    ASSERT_TRUE(tapImage("image/story/skip_off.png"));
    advance(1.0);   // the form has slid up into place
    draw();
    const Pixel form = rgb(placeholderColor("image/log_in/login.png"));
    const Pixel background = rgb(placeholderColor("image/log_in/bg_login.jpg"));
    const nv::Size size = nv::Content::imageSize("image/log_in/login.png");
    // Centred across the screen, along its top row.
    const float top = 260 + size.height / 2 - 4;
    const auto [left, right] = runOf(form, top);
    EXPECT_NEAR((left + right) / 2.0, 400.0, 1.5);
    EXPECT_NEAR(right - left, size.width - 4, 1.5);
    EXPECT_EQ(at(400, 260 + size.height / 2 + 4), background);
    EXPECT_EQ(at(20, 240), background);
    // The buttons below it: join, 50 points, login, centred together.
    nv::MenuItem* join = findMenuItem("image/log_in/btn_join_off.png");
    ASSERT_NE(join, nullptr);
    const float y = join->worldBoundingBox().midY();
    const auto [joinLeft, joinRight] = runOf(rgb(placeholderColor("image/log_in/btn_join_off.png")), y);
    const auto [loginLeft, loginRight] = runOf(rgb(placeholderColor("image/log_in/btn_login_off.png")), y);
    ASSERT_GE(joinLeft, 0);
    ASSERT_GE(loginLeft, 0);
    EXPECT_LT(joinRight, loginLeft);
    EXPECT_NEAR(loginLeft - joinRight, 50 + 2 + 1, 1.5);   // the padding and the two borders
    EXPECT_NEAR((joinLeft + loginRight) / 2.0, 400.0, 1.5);
    EXPECT_LT(y, 260 - size.height / 2);
}

TEST_F(ScreenPositions, BattleNameBarsTopLeftAndMirroredTopRight)
{
    // A name bar picture that tells its ends apart: red on the left, blue on the right.
    m_art = std::filesystem::temp_directory_path() / ("novaren-bars-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_art / "image/game");
    const nv::Size size = nv::Content::imageSize("image/game/bar_vs2.png");
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    const SDL_Rect leftHalf{0, 0, w / 2, h}, rightHalf{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &leftHalf, SDL_MapRGB(s->format, 255, 0, 0));
    SDL_FillRect(s, &rightHalf, SDL_MapRGB(s->format, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(s, (m_art / "image/game/bar_vs2.png").c_str()), 0);
    SDL_FreeSurface(s);

    account();
    startBattle();
    touchToStart();   // the start popup and the countdown are gone
    draw(m_art.string());
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const float y = 480 - 3 - 2;   // just below the top of both bars (their tops touch the edge)
    const auto [redLeft, redRight] = runOf(red, y);
    const auto [blueLeft, blueRight] = runOf(blue, y);
    // Left bar: red at the screen's left edge, blue towards the middle; the right bar the other
    // way round, ending at the right edge.
    EXPECT_EQ(at(2, y), red);
    EXPECT_EQ(at(w - 3.0f, y), blue);
    EXPECT_EQ(at(800 - 3, y), red);
    EXPECT_EQ(at(800 - w + 2.0f, y), blue);
    EXPECT_EQ(redLeft, 0);
    EXPECT_EQ(blueRight, 800 - w + w / 2 - 1);
    EXPECT_EQ(redRight, 799);
    EXPECT_EQ(blueLeft, w / 2);
    // Nothing of either bar in the middle of the top edge.
    EXPECT_NE(at(400, y), red);
    EXPECT_NE(at(400, y), blue);
}

} // namespace
