/*
 * Checks the sound engine through its state queries and through the text log it keeps of requests.
 * The engine is a process-wide singleton, so the fixture replaces it around each test to keep
 * music, pause flags and logged lines from leaking between tests. A test drives it with play,
 * pause, resume and stop calls, then compares the whole log, so an extra, lost or reordered
 * request fails it.
 */
#include "platform/SoundEngine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SoundTest : public ::testing::Test {
protected:
    static nv::SoundEngine& fresh()
    {
        nv::SoundEngine::destroyInstance();
        return nv::SoundEngine::instance();
    }
    void TearDown() override { nv::SoundEngine::destroyInstance(); }
    // GoogleTest builds a new fixture object per test, so this initializer runs each time and
    // binds to an instance created after the previous one was destroyed.
    nv::SoundEngine& s = fresh();
};

TEST_F(SoundTest, MusicStatesFollowPlayPauseResumeStop)
{
    EXPECT_FALSE(s.isBackgroundMusicPlaying());
    EXPECT_EQ(s.backgroundMusic(), "");

    s.playBackgroundMusic("sound/bgm_main.mp3", true);
    EXPECT_TRUE(s.isBackgroundMusicPlaying());
    EXPECT_FALSE(s.isBackgroundMusicPaused());
    EXPECT_EQ(s.backgroundMusic(), "sound/bgm_main.mp3");

    s.pauseBackgroundMusic();
    EXPECT_FALSE(s.isBackgroundMusicPlaying());
    EXPECT_TRUE(s.isBackgroundMusicPaused());
    EXPECT_EQ(s.backgroundMusic(), "sound/bgm_main.mp3");

    s.resumeBackgroundMusic();
    EXPECT_TRUE(s.isBackgroundMusicPlaying());

    s.playBackgroundMusic("sound/bgm_game1.mp3", false);   // replaces the current piece
    EXPECT_EQ(s.backgroundMusic(), "sound/bgm_game1.mp3");

    s.stopBackgroundMusic();
    EXPECT_FALSE(s.isBackgroundMusicPlaying());
    EXPECT_FALSE(s.isBackgroundMusicPaused());
    EXPECT_EQ(s.backgroundMusic(), "");

    // Pausing with nothing playing leaves nothing paused to resume.
    s.pauseBackgroundMusic();
    EXPECT_FALSE(s.isBackgroundMusicPaused());

    // Six calls give six lines: the last pause is logged although it changed no state, and
    // switching pieces adds no "music stop" between them.
    EXPECT_EQ(s.requests(), (std::vector<std::string>{
                                "music play sound/bgm_main.mp3 loop",
                                "music pause",
                                "music resume",
                                "music play sound/bgm_game1.mp3 once",
                                "music stop",
                                "music pause",
                            }));
}

TEST_F(SoundTest, EffectsGetDistinctIdsAndThePausedStateIsKept)
{
    const unsigned a = s.playEffect("sound/button.mp3");
    const unsigned b = s.playEffect("sound/button.mp3");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);

    s.pauseAllEffects();
    EXPECT_TRUE(s.effectsPaused());
    s.resumeAllEffects();
    EXPECT_FALSE(s.effectsPaused());
    s.stopAllEffects();

    // Both plays log the same text, so the distinct ids show only in the return values.
    EXPECT_EQ(s.requests(), (std::vector<std::string>{
                                "effect sound/button.mp3",
                                "effect sound/button.mp3",
                                "effects pause",
                                "effects resume",
                                "effects stop",
                            }));
    s.clearRequests();
    EXPECT_TRUE(s.requests().empty());
}

TEST_F(SoundTest, ListenerSeesEachRequestAndMayMakeMoreWhileRunning)
{
    std::vector<std::string> heard;
    s.setListener([&](const std::string& line) {
        heard.push_back(line);
        // The nested call logs an effect line, which fails this condition, so the recursion ends
        // one level down.
        if (line == "music stop")
            s.playEffect("sound/shot1.mp3");   // re-entry from inside the listener
    });
    s.playBackgroundMusic("sound/bgm_title.mp3", true);
    s.stopBackgroundMusic();
    EXPECT_EQ(heard, (std::vector<std::string>{"music play sound/bgm_title.mp3 loop", "music stop", "effect sound/shot1.mp3"}));
    EXPECT_EQ(heard, s.requests());
}

TEST_F(SoundTest, DestroyInstanceStartsFromSilence)
{
    s.playBackgroundMusic("sound/bgm_main.mp3", true);
    s.pauseAllEffects();
    nv::SoundEngine::destroyInstance();
    // The fixture's reference still names the destroyed engine, so the checks must go through the
    // new one.
    auto& next = nv::SoundEngine::instance();
    EXPECT_FALSE(next.isBackgroundMusicPlaying());
    EXPECT_FALSE(next.effectsPaused());
    EXPECT_TRUE(next.requests().empty());
}

} // namespace
