#pragma once
// Where the flight recorder listens (and a replay feeds): every place something from outside
// enters the game calls the tap, when one is set. One tap per process, set on the main thread;
// with none set each hook costs a null test.
//
// Inputs (the recorder writes them down, a replay makes them happen again):
//   frameBegin/frameEnd   one frame step of the host, with its length
//   touch, key, text      the finger, the back key, the keyboard of the focused box
//   lifecycle             the drawing surface started, background, foreground, a restart
//   packetIn, disconnect  what the Java side handed the library
//   httpAnswer            an HTTP answer, as it reaches the main thread
// Readings the game draws on pass through drawn(): the recorder writes the value down and
// answers it, a replay answers the recorded one instead.
// takeHttpRequest lets a replay answer HTTP requests from the file instead of the network.

#include "platform/Geometry.hpp"
#include "platform/Http.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nv {

enum class TapTouch : std::uint8_t { Began, Moved, Ended, Cancelled };
enum class TapKey : std::uint8_t { Back, Menu };
enum class TapText : std::uint8_t { Insert, DeleteBackward, Return, Compose };
enum class TapLifecycle : std::uint8_t { SurfaceStart, Background, Foreground, Restart };
enum class TapValue : std::uint8_t { BattleSeed };

class SessionTap {
public:
    virtual ~SessionTap() = default;

    virtual void frameBegin(double dt) { (void)dt; }
    virtual void frameEnd() {}
    virtual void touch(TapTouch phase, int id, Vec2 at) { (void)phase, (void)id, (void)at; }
    virtual void key(TapKey key) { (void)key; }
    // `masked`: the box hides what is typed; only `characters` may be kept of it.
    virtual void text(TapText op, bool masked, const std::string& utf8, std::size_t characters)
    {
        (void)op, (void)masked, (void)utf8, (void)characters;
    }
    virtual void lifecycle(TapLifecycle event, int width, int height) { (void)event, (void)width, (void)height; }
    virtual void packetIn(int command, const unsigned char* header, std::size_t headerLength,
                          const unsigned char* body, std::size_t bodyLength)
    {
        (void)command, (void)header, (void)headerLength, (void)body, (void)bodyLength;
    }
    virtual void disconnect(int result) { (void)result; }
    virtual void httpAnswer(const HttpResponse& response) { (void)response; }
    virtual std::int64_t drawn(TapValue kind, std::int64_t value) { (void)kind; return value; }
    // True when the tap answers the request itself (later, through the main queue, once).
    virtual bool takeHttpRequest(const std::string& url, const std::string& tag, HttpCallback& callback)
    {
        (void)url, (void)tag, (void)callback;
        return false;
    }
    // An error escaped the game loop; the host goes down after this.
    virtual void gameLoopError(const std::string& what) { (void)what; }
};

void setSessionTap(SessionTap* tap);
SessionTap* sessionTap();

} // namespace nv
