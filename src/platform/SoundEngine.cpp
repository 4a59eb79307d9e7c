/*
 * Simulates audio playback as a few flags plus an ordered log of text lines. Methods that change
 * playback update their fields first and then call record(), so a listener that queries the engine
 * already sees the new state. One lazily built instance holds it all until destroyInstance() drops
 * it.
 */
#include "platform/SoundEngine.hpp"

#include <memory>
#include <utility>

namespace nv {
namespace {

std::unique_ptr<SoundEngine>& engineSlot()
{
    static std::unique_ptr<SoundEngine> slot;
    return slot;
}

} // namespace

SoundEngine& SoundEngine::instance()
{
    auto& slot = engineSlot();
    if (!slot)
        slot.reset(new SoundEngine());
    return *slot;
}

void SoundEngine::destroyInstance()
{
    // References obtained from instance() dangle after this; the next instance() call builds an
    // engine with an empty log and no listener.
    engineSlot().reset();
}

void SoundEngine::record(std::string line)
{
    // Logged before the listener runs, so requests made by the listener land after this line in
    // the log.
    m_requests.push_back(line);
    if (m_listener) {
        // Copies: a listener may replace itself or make further requests while it runs.
        auto listener = m_listener;
        listener(line);
    }
}

void SoundEngine::playBackgroundMusic(const std::string& path, bool loop)
{
    // Starting music replaces the current piece, as a real device does.
    m_music = path;
    // An empty path is logged but counts as no music.
    m_musicPlaying = !path.empty();
    m_musicPaused = false;
    record("music play " + path + (loop ? " loop" : " once"));
}

void SoundEngine::stopBackgroundMusic()
{
    m_music.clear();
    m_musicPlaying = false;
    m_musicPaused = false;
    record("music stop");
}

void SoundEngine::pauseBackgroundMusic()
{
    // Pausing with no music leaves the flag clear, though the request is still logged.
    if (m_musicPlaying)
        m_musicPaused = true;
    record("music pause");
}

void SoundEngine::resumeBackgroundMusic()
{
    m_musicPaused = false;
    record("music resume");
}

bool SoundEngine::isBackgroundMusicPlaying() const
{
    return m_musicPlaying && !m_musicPaused;
}

const std::string& SoundEngine::backgroundMusic() const
{
    return m_music;
}

bool SoundEngine::isBackgroundMusicPaused() const
{
    return m_musicPlaying && m_musicPaused;
}

unsigned SoundEngine::playEffect(const std::string& path)
{
    // The id is the value before the increment: 1 for the first effect, then 2.
    const unsigned id = m_nextEffect++;
    if (m_nextEffect == 0)
        m_nextEffect = 1;   // 0 is never an effect id
    record("effect " + path);
    return id;
}

void SoundEngine::stopAllEffects()
{
    record("effects stop");
}

void SoundEngine::pauseAllEffects()
{
    m_effectsPaused = true;
    record("effects pause");
}

void SoundEngine::resumeAllEffects()
{
    m_effectsPaused = false;
    record("effects resume");
}

bool SoundEngine::effectsPaused() const
{
    return m_effectsPaused;
}

const std::vector<std::string>& SoundEngine::requests() const
{
    return m_requests;
}

void SoundEngine::clearRequests()
{
    m_requests.clear();
}

void SoundEngine::setListener(std::function<void(const std::string&)> listener)
{
    m_listener = std::move(listener);
}

} // namespace nv
