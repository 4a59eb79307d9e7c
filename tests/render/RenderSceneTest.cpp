// Small known scenes drawn off-screen, checked at the pixels where the engine's rules put them.

#include "support/EngineTest.hpp"

#include "platform/Content.hpp"
#include "platform/Paths.hpp"
#include "platform/TextMetrics.hpp"
#include "platform/render/Fonts.hpp"
#include "platform/render/Renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace {

using nv::render::Pixel;
using nv::render::placeholderColor;

constexpr const char* kRed = "image/test/red.png";     // paths the size table does not know: 32 x 32
constexpr const char* kBlue = "image/test/blue.png";

Pixel rgb(nv::Color3B c)
{
    return {c.r, c.g, c.b, 255};
}

::testing::AssertionResult near(Pixel actual, Pixel expected, int tolerance = 2)
{
    auto off = [&](std::uint8_t a, std::uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << "," << int(actual.g) << ","
                                             << int(actual.b) << ") expected (" << int(expected.r) << ","
                                             << int(expected.g) << "," << int(expected.b) << ")";
    return ::testing::AssertionSuccess();
}

const Pixel kBlack{0, 0, 0, 255};

class RenderTest : public EngineTest {
protected:
    void TearDown() override
    {
        m_renderer.reset();
        nv::setTextMetrics(nullptr);
        EngineTest::TearDown();
    }

    // Without text the placeholders are plain fills with a border: every inner pixel is the fill.
    nv::render::Renderer& renderer(bool text = false, const std::string& art = {}, bool caret = false)
    {
        std::string error;
        nv::render::RenderOptions options;
        options.text = text;
        options.artDir = art;
        options.caret = caret;
        m_renderer = nv::render::Renderer::createOffscreen(800, 480, options, error);
        EXPECT_TRUE(m_renderer) << error;
        if (!m_renderer)
            std::abort();
        return *m_renderer;
    }

    // Picture pixel of a design point (origin bottom-left).
    Pixel at(float x, float y) { return m_renderer->pixelAt(static_cast<int>(x), 479 - static_cast<int>(y)); }

    nv::Scene* drawn(nv::Scene* scene)
    {
        frame(0);
        m_renderer->drawFrame();
        if (const char* dir = std::getenv("NOVAREN_RENDER_TEST_PICTURES")) {
            std::string error;
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            m_renderer->savePng(std::string(dir) + "/" + info->test_suite_name() + "." + info->name() + ".png", error);
        }
        return scene;
    }

    nv::RefPtr<nv::Sprite> sprite(const char* path, float x, float y)
    {
        auto s = nv::Sprite::create(path);
        s->setPosition({x, y});
        return s;
    }

    std::unique_ptr<nv::render::Renderer> m_renderer;
};

TEST_F(RenderTest, SpriteFillsItsBoxAndNothingAround)
{
    renderer();
    nv::Scene* scene = runEmptyScene();
    scene->addChild(sprite(kRed, 400, 240));   // 32 x 32 around the centre: 384..416, 224..256
    drawn(scene);
    EXPECT_TRUE(near(at(400, 240), rgb(placeholderColor(kRed))));
    EXPECT_TRUE(near(at(386, 226), rgb(placeholderColor(kRed))));
    for (auto [x, y] : {std::pair{382.0f, 240.0f}, {418.0f, 240.0f}, {400.0f, 222.0f}, {400.0f, 258.0f}})
        EXPECT_EQ(at(x, y), kBlack) << x << "," << y;
}

TEST_F(RenderTest, PicturesOfEarlierFramesAreLetGoPastTheCapAndRemadeWhenDrawnAgain)
{
    // Full-screen pictures (1.5 MB of pixels each), one a frame: a session's every screen.
    const std::vector<std::string> screens = {
        "image/common/pop_bg.png",      "image/game/bg_vs.jpg",          "image/log_in/bg_login.jpg",
        "image/popup/shadow.png",       "image/ranking_battle_main/bg.jpg", "image/story/story1.jpg",
        "image/story/story2.jpg",       "image/story/story3.jpg",        "image/tuto/tuto_crew.jpg",
        "image/tuto/tuto_league2.jpg",  "image/tuto/tuto_opt.jpg",       "image/tuto/tuto_rank.jpg"};
    constexpr std::size_t kOne = 800u * 480u * 4u;
    renderer();
    nv::Scene* scene = runEmptyScene();
    std::size_t most = 0;
    for (const auto& path : screens) {
        scene->removeAllChildrenWithCleanup(true);
        scene->addChild(sprite(path.c_str(), 400, 240));
        drawn(scene);
        most = std::max(most, m_renderer->cachedPictureBytes());
        ASSERT_TRUE(near(at(400, 300), rgb(placeholderColor(path)))) << path;
    }
    EXPECT_LE(most, 8u * kOne) << "the cache grows with every screen ever shown";
    EXPECT_GE(most, 4u * kOne) << "recent screens are kept";
    // The first screen was let go; drawn again it is made again, the same.
    scene->removeAllChildrenWithCleanup(true);
    scene->addChild(sprite(screens.front().c_str(), 400, 240));
    drawn(scene);
    EXPECT_TRUE(near(at(400, 300), rgb(placeholderColor(screens.front()))));
}

TEST_F(RenderTest, LaterAndHigherChildrenCover)
{
    renderer();
    nv::Scene* scene = runEmptyScene();
    // Equal z: the later one is on top.
    scene->addChild(sprite(kRed, 200, 240), 0);
    scene->addChild(sprite(kBlue, 210, 240), 0);
    // Higher z wins over arrival.
    scene->addChild(sprite(kBlue, 610, 240), 5);
    scene->addChild(sprite(kRed, 600, 240), 1);
    // A child with z < 0 is drawn below its parent, one with z >= 0 above it.
    auto parent = sprite(kRed, 400, 100);
    parent->addChild(sprite(kBlue, 16, 16), -1);   // the parent's centre, in its own space
    auto above = sprite(kBlue, 400, 400);
    above->addChild(sprite(kRed, 16, 16), 0);
    scene->addChild(parent);
    scene->addChild(above);
    drawn(scene);
    EXPECT_TRUE(near(at(205, 240), rgb(placeholderColor(kBlue))));
    EXPECT_TRUE(near(at(605, 240), rgb(placeholderColor(kBlue))));
    EXPECT_TRUE(near(at(400, 100), rgb(placeholderColor(kRed))));
    EXPECT_TRUE(near(at(400, 400), rgb(placeholderColor(kRed))));
}

TEST_F(RenderTest, HalfOpacityBlendsWithWhatIsBelow)
{
    renderer();
    nv::Scene* scene = runEmptyScene();
    scene->addChild(nv::LayerColor::create({0, 0, 200}, 255), -10);
    auto s = sprite(kRed, 400, 240);
    s->setOpacity(128);
    scene->addChild(s);
    // Opacity passes only through ancestors that pass it on: a plain parent at 0 changes nothing.
    auto faded = nv::Node::create();
    faded->setOpacity(0);
    faded->addChild(sprite(kRed, 100, 100));
    scene->addChild(faded);
    drawn(scene);
    const nv::Color3B f = placeholderColor(kRed);
    auto mix = [](int top, int bottom) { return static_cast<std::uint8_t>((top * 128 + bottom * 127) / 255); };
    EXPECT_TRUE(near(at(400, 240), Pixel{mix(f.r, 0), mix(f.g, 0), mix(f.b, 200), 255}));
    EXPECT_TRUE(near(at(100, 100), rgb(f)));
}

TEST_F(RenderTest, MenuOpacityReachesItsItemsPictures)
{
    renderer();
    nv::Scene* scene = runEmptyScene();
    auto item = nv::MenuItemImage::create(kRed, kBlue);
    auto menu = nv::Menu::create({item});
    scene->addChild(menu);
    menu->setOpacity(0);
    drawn(scene);
    EXPECT_EQ(at(400, 240), kBlack);
}

TEST_F(RenderTest, TintMultipliesThePicture)
{
    renderer();
    nv::Scene* scene = runEmptyScene();
    auto s = sprite(kRed, 400, 240);
    s->setColor({255, 0, 0});
    scene->addChild(s);
    drawn(scene);
    EXPECT_TRUE(near(at(400, 240), Pixel{placeholderColor(kRed).r, 0, 0, 255}));
}

TEST_F(RenderTest, InvisibleNodesDrawNothingBelowThem)
{
    renderer();
    nv::Scene* scene = runEmptyScene();
    auto hidden = nv::Node::create();
    hidden->setVisible(false);
    hidden->addChild(sprite(kRed, 400, 240));
    scene->addChild(hidden);
    auto s = sprite(kBlue, 100, 100);
    s->setVisible(false);
    scene->addChild(s);
    drawn(scene);
    EXPECT_EQ(at(400, 240), kBlack);
    EXPECT_EQ(at(100, 100), kBlack);
}

// ---- Real pictures -----------------------------------------------------------------------------

// A 40 x 40 picture in four coloured quarters: red top-left, green top-right, blue bottom-left,
// white bottom-right.
class ArtTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        m_art = std::filesystem::temp_directory_path() / ("novaren-art-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_art / "image/test");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
        const SDL_Rect q[4] = {{0, 0, 20, 20}, {20, 0, 20, 20}, {0, 20, 20, 20}, {20, 20, 20, 20}};
        const Uint32 c[4] = {SDL_MapRGB(s->format, 255, 0, 0), SDL_MapRGB(s->format, 0, 255, 0),
                             SDL_MapRGB(s->format, 0, 0, 255), SDL_MapRGB(s->format, 255, 255, 255)};
        for (int i = 0; i < 4; ++i)
            SDL_FillRect(s, &q[i], c[i]);
        IMG_SavePNG(s, (m_art / "image/test/quarters.png").c_str());
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 100, 50));
        IMG_SaveJPG(s, (m_art / "image/test/solid.jpg").c_str(), 95);
        SDL_FreeSurface(s);
        // The engine lays the picture out at its real size when the asset folder has it.
        nv::Paths::setAssetDir(m_art.string());
        nv::Content::reset();
    }
    void TearDown() override
    {
        RenderTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(m_art, ec);
    }
    std::filesystem::path m_art;
    static constexpr Pixel kR{255, 0, 0, 255}, kG{0, 255, 0, 255}, kB{0, 0, 255, 255}, kW{255, 255, 255, 255};
};

TEST_F(ArtTest, FlipsAndRotationsMoveTheCorners)
{
    renderer(false, m_art.string());
    nv::Scene* scene = runEmptyScene();
    const char* path = "image/test/quarters.png";
    auto plain = sprite(path, 100, 240);
    auto flipX = sprite(path, 200, 240);
    flipX->setFlipX(true);
    auto flipY = sprite(path, 300, 240);
    flipY->setFlipY(true);
    auto turned = sprite(path, 400, 240);
    turned->setRotation(90);   // clockwise: the top-left quarter goes to the top right
    auto mirrored = sprite(path, 500, 240);
    mirrored->setScaleX(-1);   // a negative scale mirrors like a flip
    auto slanted = sprite(path, 600, 240);
    slanted->setRotation(45);
    for (auto& s : {plain, flipX, flipY, turned, mirrored, slanted})
        scene->addChild(s);
    drawn(scene);
    // Top-left corner of each (10 points in from the box's corner).
    EXPECT_EQ(at(90, 250), kR);
    EXPECT_EQ(at(190, 250), kG);
    EXPECT_EQ(at(290, 250), kB);
    EXPECT_EQ(at(390, 250), kB);    // after a quarter turn the bottom-left quarter is top left
    EXPECT_EQ(at(410, 250), kR);
    EXPECT_EQ(at(410, 230), kG);
    EXPECT_EQ(at(490, 250), kG);
    // 45 degrees: the red quarter points straight up, the white one down; the box corners are empty.
    EXPECT_EQ(at(600, 260), kR);
    EXPECT_EQ(at(600, 220), kW);
    EXPECT_EQ(at(583, 257), kBlack);
}

TEST_F(ArtTest, APartOfATurnedOverPictureComesFromTheMirroredPlace)
{
    renderer(false, m_art.string());
    nv::Scene* scene = runEmptyScene();
    const char* path = "image/test/quarters.png";
    // Quarters turned over show their own colour: the top-left (red) left for right, the
    // top-right (green) upside down, the bottom-left (blue) both ways; the top half (red |
    // green) left for right shows green | red.
    struct Case {
        nv::Rect part;
        bool flipX, flipY;
        float x;
    };
    const Case cases[] = {{nv::Rect(0, 0, 20, 20), true, false, 100},
                          {nv::Rect(20, 0, 20, 20), false, true, 200},
                          {nv::Rect(0, 20, 20, 20), true, true, 300},
                          {nv::Rect(0, 0, 40, 20), true, false, 500}};
    for (const Case& c : cases) {
        auto s = nv::Sprite::create(path, c.part);
        s->setPosition({c.x, 240});
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        scene->addChild(s);
    }
    for (int pass = 0; pass < 2; ++pass) {   // the second from the kept turned copies
        drawn(scene);
        EXPECT_EQ(at(100, 240), kR) << pass;
        EXPECT_EQ(at(200, 240), kG) << pass;
        EXPECT_EQ(at(300, 240), kB) << pass;
        EXPECT_EQ(at(490, 240), kG) << pass;
        EXPECT_EQ(at(510, 240), kR) << pass;
    }
}

TEST_F(ArtTest, JpgPicturesAndMissingOnesAsPlaceholders)
{
    renderer(false, m_art.string());
    nv::Scene* scene = runEmptyScene();
    scene->addChild(sprite("image/test/solid.jpg", 200, 240));
    scene->addChild(sprite(kRed, 600, 240));   // not in the art folder
    drawn(scene);
    EXPECT_TRUE(near(at(200, 240), Pixel{200, 100, 50, 255}, 6));
    EXPECT_TRUE(near(at(600, 240), rgb(placeholderColor(kRed))));
}

TEST_F(ArtTest, TextureRectShowsOnlyItsPart)
{
    renderer(false, m_art.string());
    nv::Scene* scene = runEmptyScene();
    // The top-right quarter, drawn 20 x 20 around (400, 240).
    scene->addChild(nv::Sprite::create("image/test/quarters.png", nv::Rect(20, 0, 20, 20)));
    scene->getChildren().back()->setPosition({400, 240});
    drawn(scene);
    EXPECT_EQ(at(392, 232), kG);
    EXPECT_EQ(at(408, 248), kG);
    EXPECT_EQ(at(400, 253), kBlack);
}

// ---- Lists -------------------------------------------------------------------------------------

class Rows : public nv::TableViewDataSource {
public:
    nv::Size cellSizeForTable(nv::TableView*) override { return {200, 50}; }
    std::size_t numberOfCellsInTableView(nv::TableView*) override { return 10; }
    nv::RefPtr<nv::TableViewCell> tableCellAtIndex(nv::TableView* table, std::size_t) override
    {
        auto cell = table->dequeueCell();
        if (!cell) {
            cell = nv::TableViewCell::create();
            auto bar = nv::Sprite::create(kRed);
            bar->setAnchorPoint({0, 0});
            bar->setScale(200.0f / 32.0f, 48.0f / 32.0f);
            cell->addChild(bar);
        }
        return cell;
    }
};

TEST_F(RenderTest, TableRowsAreClippedAtTheViewsEdge)
{
    renderer();
    nv::Scene* scene = runEmptyScene();
    Rows rows;
    // 120 high: rows 0 and 1 whole, row 2 cut 20 points below its top.
    auto table = nv::TableView::create(&rows, {200, 120});
    table->setDirection(nv::ScrollDirection::Vertical);
    table->setPosition({300, 100});
    scene->addChild(table);
    table->reloadData();
    drawn(scene);
    const Pixel row = rgb(placeholderColor(kRed));
    EXPECT_TRUE(near(at(400, 215), row));   // row 0
    EXPECT_TRUE(near(at(400, 102), row));   // row 2, inside the view
    EXPECT_EQ(at(400, 98), kBlack);         // row 2, outside it
    EXPECT_EQ(at(400, 60), kBlack);
}

// ---- Text --------------------------------------------------------------------------------------

class TextTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        m_font = nv::render::findKoreanFont();
        if (m_font.empty())
            GTEST_SKIP() << "the Korean font (fonts-nanum) is not installed";
        std::string error;
        m_fonts = nv::render::Fonts::open(m_font, error);
        ASSERT_TRUE(m_fonts) << error;
        nv::setTextMetrics(std::make_shared<nv::render::FontMetrics>(m_fonts));
    }
    // Lit pixels in a picture rectangle (top-left origin, inclusive).
    int lit(int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Pixel p = m_renderer->pixelAt(x, y);
                n += p.r + p.g + p.b > 60;
            }
        return n;
    }
    std::string m_font;
    std::shared_ptr<nv::render::Fonts> m_fonts;
};

TEST_F(TextTest, LabelInkStaysInsideItsMeasuredBox)
{
    renderer(true);
    nv::Scene* scene = runEmptyScene();
    auto label = nv::Label::create("환영합니다 Novaren 1234", "Helvetica", 24);
    label->setPosition({400, 240});
    scene->addChild(label);
    drawn(scene);
    // The real font measured the label: the box is the text's width, a line high.
    const nv::Rect box = label->worldBoundingBox();
    const int left = static_cast<int>(box.minX()), right = static_cast<int>(box.maxX());
    const int top = 480 - static_cast<int>(box.maxY()), bottom = 479 - static_cast<int>(box.minY());
    EXPECT_GT(box.size.width, 200);
    EXPECT_GT(lit(left, top, right, bottom), 300);
    // Its two ends carry ink, so the box is no wider than the text either.
    EXPECT_GT(lit(left, top, left + 8, bottom), 0);
    EXPECT_GT(lit(right - 8, top, right, bottom), 0);
    EXPECT_EQ(lit(0, 0, 799, top - 2), 0);
    EXPECT_EQ(lit(0, bottom + 2, 799, 479), 0);
    EXPECT_EQ(lit(0, top, left - 2, bottom), 0);
    EXPECT_EQ(lit(right + 2, top, 799, bottom), 0);
}

TEST_F(TextTest, AlignmentAndWrapPlaceTheLinesInTheBox)
{
    renderer(true);
    nv::Scene* scene = runEmptyScene();
    // A 300 x 200 box with its bottom-left corner at (100, 100); its picture rows are 180..379.
    auto make = [&](nv::TextHAlignment h, nv::TextVAlignment v, float x) {
        auto l = nv::Label::create("가나다", "Helvetica", 20, {200, 150}, h, v);
        l->setAnchorPoint({0, 0});
        l->setPosition({x, 100});
        scene->addChild(l);
        return l;
    };
    make(nv::TextHAlignment::Left, nv::TextVAlignment::Top, 50);       // x 50..250
    make(nv::TextHAlignment::Right, nv::TextVAlignment::Bottom, 300);  // x 300..500
    auto wrapped = nv::Label::create("하나 둘 셋 넷 다섯 여섯 일곱", "Helvetica", 20, {90, 200},
                                     nv::TextHAlignment::Center, nv::TextVAlignment::Top);
    wrapped->setAnchorPoint({0, 0});
    wrapped->setPosition({600, 100});
    scene->addChild(wrapped);
    drawn(scene);
    // Rows 130..379 are the boxes (design y 100..250 for the two, 100..300 for the wrapped one).
    EXPECT_GT(lit(50, 230, 120, 256), 20);      // left, at the top
    EXPECT_EQ(lit(130, 230, 250, 379), 0);
    EXPECT_EQ(lit(50, 260, 250, 379), 0);
    EXPECT_GT(lit(430, 350, 500, 379), 20);     // right, at the bottom
    EXPECT_EQ(lit(300, 230, 420, 379), 0);
    EXPECT_EQ(lit(300, 230, 500, 345), 0);
    ASSERT_GE(wrapped->getLines().size(), 3u);
    EXPECT_EQ(lit(560, 0, 599, 479), 0);        // nothing left or right of the wrap box
    EXPECT_EQ(lit(691, 0, 799, 479), 0);
    // A line per 24 points from the top.
    for (std::size_t i = 0; i < wrapped->getLines().size(); ++i) {
        const int row = 180 + static_cast<int>(24 * i);
        EXPECT_GT(lit(600, row + 2, 690, row + 21), 10) << "line " << i;
    }
}

TEST_F(TextTest, MaskedBoxesShowDotsAboveEverything)
{
    renderer(true);
    nv::Scene* scene = runEmptyScene();
    auto box = nv::EditBox::create({200, 40}, kBlue);
    box->setInputFlag(nv::EditBoxInputFlag::Password);
    box->setText("abcd");
    box->setPosition({400, 240});
    scene->addChild(box, -5);
    // A layer at a far higher z does not cover the platform's text box.
    scene->addChild(nv::LayerColor::create({0, 90, 0}, 255), 100000);
    drawn(scene);
    EXPECT_TRUE(near(at(490, 255), rgb(placeholderColor(kBlue))));
    EXPECT_TRUE(near(at(490, 50), Pixel{0, 90, 0, 255}));
    // Four white dots: four runs of columns with white ink in the box's rows.
    int runs = 0;
    bool inRun = false;
    for (int x = 300; x < 500; ++x) {
        bool white = false;
        for (int y = 222; y < 258 && !white; ++y) {
            const Pixel p = at(static_cast<float>(x), static_cast<float>(y));
            white = p.r > 200 && p.g > 200 && p.b > 200;
        }
        runs += white && !inRun;
        inRun = white;
    }
    EXPECT_EQ(runs, 4);
}

// The window's caret: a bar in the font's colour after the text of the box being typed into,
// blinking; screenshots (no caret option) and boxes not being typed into show none.
TEST_F(TextTest, TheBoxBeingTypedIntoShowsABlinkingCaretInTheWindow)
{
    const nv::Color3B ink{255, 0, 0};
    // Columns of the box's rows (design y 225..255) with the font's colour, and the last of them.
    auto inked = [&](int& rightmost) {
        int columns = 0;
        rightmost = -1;
        for (int x = 300; x < 500; ++x) {
            int rows = 0;
            for (int y = 225; y < 255; ++y)
                rows += near(at(static_cast<float>(x), static_cast<float>(y)), rgb(ink), 40) ? 1 : 0;
            if (rows > 0) {
                ++columns;
                rightmost = x;
            }
        }
        return columns;
    };
    struct Case {
        const char* what;
        bool window;
        bool typing;
        const char* text;
    };
    const Case cases[] = {
        {"screenshot, typing", false, true, "ab"},
        {"window, not typing", true, false, "ab"},
        {"window, typing", true, true, "ab"},
        {"window, typing, empty", true, true, ""},
    };
    int textRight = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer(true, {}, c.window);
        nv::Scene* scene = runEmptyScene();
        auto box = nv::EditBox::create({200, 40}, kBlue);   // x 300..500, y 220..260
        box->setFontColor(ink);
        box->setFontSize(20);
        box->setText(c.text);
        box->setPosition({400, 240});
        scene->addChild(box);
        if (c.typing)
            box->openKeyboard();
        drawn(scene);
        int right = -1;
        const int columns = inked(right);
        if (!c.window || !c.typing) {
            EXPECT_GT(columns, 5) << "the text itself";
            if (textRight < 0)
                textRight = right;
            EXPECT_EQ(right, textRight) << "nothing after the text";
            continue;
        }
        if (*c.text) {
            EXPECT_GT(right, textRight) << "the caret stands after the text";
        } else {
            EXPECT_GE(columns, 1);
            EXPECT_LE(columns, 3) << "only the caret, at the box's start";
            EXPECT_LT(right, 312);
        }
        // A bar most of a line high.
        int rows = 0;
        for (int y = 220; y < 260; ++y)
            rows += near(at(static_cast<float>(right), static_cast<float>(y)), rgb(ink), 40) ? 1 : 0;
        EXPECT_GE(rows, 16);
        // It blinks: gone for the next stretch of frames, back after it.
        for (int i = 0; i < 40; ++i)
            m_renderer->drawFrame();
        int hidden = -1;
        inked(hidden);
        EXPECT_EQ(hidden, *c.text ? textRight : -1);
        for (int i = 0; i < 30; ++i)
            m_renderer->drawFrame();
        int shown = -1;
        inked(shown);
        EXPECT_EQ(shown, right);
        box->closeKeyboard();
    }
}

// A syllable still being composed stands after the typed text, underlined, and takes the
// placeholder's place in an empty box.
TEST_F(TextTest, TheSyllableBeingComposedShowsUnderlinedAfterTheText)
{
    const nv::Color3B ink{255, 0, 0};
    const nv::Color3B hint{0, 255, 0};
    auto rightmost = [&](nv::Color3B c, int fromY, int toY) {
        int right = -1;
        for (int x = 300; x < 500; ++x)
            for (int y = fromY; y < toY; ++y)
                if (near(at(static_cast<float>(x), static_cast<float>(y)), rgb(c), 40))
                    right = x;
        return right;
    };
    renderer(true);
    nv::Scene* scene = runEmptyScene();
    auto box = nv::EditBox::create({200, 40}, kBlue);   // x 300..500, y 220..260
    box->setFontColor(ink);
    box->setFontSize(20);
    box->setPlaceholderFontColor(hint);
    box->setPlaceHolder("이름");
    box->setPosition({400, 240});
    scene->addChild(box);
    box->openKeyboard();
    box->setText("ab");
    drawn(scene);
    const int typed = rightmost(ink, 225, 255);
    ASSERT_GT(typed, 300);
    box->setComposition("한");
    drawn(scene);
    EXPECT_GT(rightmost(ink, 225, 255), typed + 8) << "the syllable after the text";
    // The underline: one row of ink under the syllable, long enough to be a line.
    int longest = 0;
    for (int y = 222; y < 232; ++y) {
        int run = 0;
        for (int x = typed + 1; x < 500; ++x) {
            run = near(at(static_cast<float>(x), static_cast<float>(y)), rgb(ink), 40) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GE(longest, 10);

    box->setText("");
    box->setComposition("한");
    drawn(scene);
    EXPECT_EQ(rightmost(hint, 225, 255), -1) << "no placeholder under a syllable";
    EXPECT_GT(rightmost(ink, 225, 255), 305);
    box->setComposition("");
    drawn(scene);
    EXPECT_GT(rightmost(hint, 225, 255), 305) << "the placeholder again";
}

TEST(Placeholder, ColourComesFromThePathAlone)
{
    // Fixed values, worked out by hand from the path: a colour that came from an address, a
    // process-seeded hash or a counter would differ from run to run and from these.
    EXPECT_EQ(placeholderColor("image/common/btn_ok_off.png"), (nv::Color3B{110, 184, 129}));
    EXPECT_EQ(placeholderColor("image/game/bar_vs2.png"), (nv::Color3B{218, 104, 222}));
    EXPECT_NE(placeholderColor("image/common/btn_ok_off.png"), placeholderColor("image/common/btn_ok_on.png"));
}

} // namespace
