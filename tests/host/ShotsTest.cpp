// The runner's automatic pictures: one per screen change once the screen holds still, none for
// what a screen does inside itself, and none twice for the same screen.

#include "Shots.hpp"

#include "support/EngineTest.hpp"

#include <filesystem>
#include <fstream>

namespace {

class ShotsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_dir = dataDir() / "shots";
        m_shots = std::make_unique<host::Shots>(host::Shots::Options{m_dir.string(), {}, {}});
    }
    void TearDown() override
    {
        m_shots.reset();
        EngineTest::TearDown();
    }
    // Runs frames for `seconds` of game time, the runner's way: a frame, then the pictures.
    void run(double seconds)
    {
        const double end = now() + seconds;
        while (now() + 1e-6 < end) {
            frame();
            m_shots->afterFrame(now(), "Scene");
        }
    }
    std::size_t pictures() const { return m_shots->automatic().size(); }

    std::filesystem::path m_dir;
    std::unique_ptr<host::Shots> m_shots;
};

TEST_F(ShotsTest, APictureOncePerScreenChangeAfterItSettles)
{
    nv::Scene* scene = runEmptyScene();
    run(0.2);
    EXPECT_EQ(pictures(), 0u) << "the first screen is not still yet";
    run(0.4);
    ASSERT_EQ(pictures(), 1u);

    // A popup goes up: one picture, after it settled.
    auto popup = nv::Layer::create();
    popup->addChild(nv::Sprite::create("image/popup/popup.png"));
    scene->addChild(popup, 10000);
    run(0.2);
    EXPECT_EQ(pictures(), 1u);
    run(0.4);
    EXPECT_EQ(pictures(), 2u);

    // What a screen does inside itself (a lone sprite coming and going, a row deep in a panel) is
    // no new screen.
    auto spark = nv::Sprite::create("image/game/effect/lze1.png");
    popup->addChild(spark);
    run(0.6);
    spark->removeFromParent();
    auto row = nv::Node::create();
    row->addChild(nv::Sprite::create("image/common/star1.png"));
    auto panel = nv::Node::create();
    panel->addChild(row);
    popup->addChild(panel);
    run(0.6);
    EXPECT_EQ(pictures(), 3u) << "a panel put up on the popup is a change";
    auto star = nv::Sprite::create("image/common/star2.png");
    row->addChild(star);
    run(0.6);
    star->removeFromParent();
    run(0.6);
    EXPECT_EQ(pictures(), 3u);

    // A toast that comes and goes before the screen settles leaves no picture of the same screen.
    auto toast = nv::Sprite::create("image/common/toast.png");
    toast->addChild(nv::Label::create("환영합니다.", "Helvetica", 20));
    scene->addChild(toast, 10001);
    run(0.1);
    toast->removeFromParent();
    run(0.6);
    EXPECT_EQ(pictures(), 3u);

    // Numbered, with the game time, each a picture of the screen.
    const auto& files = m_shots->automatic();
    ASSERT_EQ(m_shots->flush(), "") << "the writer's thread finishes every picture";
    EXPECT_EQ(std::filesystem::path(files[0]).filename().string().rfind("0001_t0000.", 0), 0u) << files[0];
    EXPECT_EQ(std::filesystem::path(files[1]).filename().string().rfind("0002_t0001.", 0), 0u) << files[1];
    for (const auto& f : files)
        EXPECT_GT(std::filesystem::file_size(f), 100u) << f;
}

TEST_F(ShotsTest, AScreenThatNeverHoldsStillIsTakenAfterTheLongestWait)
{
    nv::Scene* scene = runEmptyScene();
    run(1.0);
    ASSERT_EQ(pictures(), 1u);
    // A new popup every 0.2 s: the screen never holds still for the settle time.
    for (int i = 0; i < 10; ++i) {
        auto popup = nv::Layer::create();
        popup->addChild(nv::Sprite::create("image/popup/popup.png"));
        scene->addChild(popup, 100 + i);
        run(0.2);
    }
    EXPECT_EQ(pictures(), 2u);
}

TEST_F(ShotsTest, NamedPicturesGoIntoTheShotsFolder)
{
    runEmptyScene();
    std::string saved;
    EXPECT_EQ(m_shots->save("title.png", saved), "");
    EXPECT_EQ(saved, (m_dir / "title.png").string());
    EXPECT_TRUE(std::filesystem::exists(saved));
    const std::string elsewhere = (dataDir() / "other" / "x.png").string();
    EXPECT_EQ(m_shots->save(elsewhere, saved), "");
    EXPECT_EQ(saved, elsewhere);
    // A folder that cannot be made is a failure with a reason, not a picture.
    std::ofstream((dataDir() / "plain-file").string()) << "x";
    EXPECT_NE(m_shots->save((dataDir() / "plain-file" / "y.png").string(), saved), "");
}

TEST_F(ShotsTest, AFolderGivenRelativeHoldsThePicturesItself)
{
    // --shots rel from the current folder: the pictures go into rel/, not rel/rel/.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dataDir());
    m_shots = std::make_unique<host::Shots>(host::Shots::Options{"rel", {}, {}});
    runEmptyScene();
    run(1.0);
    std::filesystem::current_path(before);
    ASSERT_EQ(pictures(), 1u);
    EXPECT_EQ(std::filesystem::path(m_shots->automatic()[0]).parent_path(), std::filesystem::path("rel"));
    EXPECT_TRUE(std::filesystem::exists(dataDir() / m_shots->automatic()[0]));
}

} // namespace
