#pragma once
// The sound engine. There is no audio device on the desktop host or in tests: the engine keeps
// the state a real one would have (what music plays, whether it is paused, which effects run)
// and a log of every request, which tests, the inspector and the desktop runner read.

#include <functional>
#include <string>
#include <vector>

namespace nv {

class SoundEngine {
public:
    static SoundEngine& instance();
    static void destroyInstance();

    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;   // playing and not paused
    const std::string& backgroundMusic() const;  // path of the current music, empty when stopped
    bool isBackgroundMusicPaused() const;

    unsigned playEffect(const std::string& path);   // returns an effect id
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    bool effectsPaused() const;

    // Every request in order, e.g. "music play sound/bgm.mp3 loop", "effect sound/click.mp3".
    const std::vector<std::string>& requests() const;
    void clearRequests();
    // Called for each request as it happens (the runner's event stream).
    void setListener(std::function<void(const std::string&)> listener);

private:
    SoundEngine() = default;
    std::string m_music;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    bool m_effectsPaused = false;
    unsigned m_nextEffect = 1;
    std::vector<std::string> m_requests;
    std::function<void(const std::string&)> m_listener;
    void record(std::string line);
};

} // namespace nv
