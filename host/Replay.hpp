#pragma once
// Plays a session file back (novarenclient --replay FILE) with no server and no network.
//
// The file's records are walked with one cursor. What entered the game from outside is made to
// happen again at its frame: touches, keys and typing through the engine's own entry points,
// packets and disconnects through the bridge's entry points, HTTP answers to the request the
// game made; what arrived during a frame step is posted to the main queue before that step, so
// it is drained where it was. Each of these reaches the session tap again, which checks it is
// the record at the cursor and moves on.
//
// What the game asks of the outside is answered from the file: a connection attempt, a device
// value, a battle's seed. What the game sends is compared with the record at the cursor; so is
// the screen and session checksum once a second. The first difference stops the replay with
// the frame, what differs, and for a packet the command and both bodies as hex.
//
// Main thread only.

#include "net/JavaSide.hpp"
#include "record/SessionFormat.hpp"
#include "record/SessionRecords.hpp"
#include "platform/SessionTap.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace host {

class Replayer : public nv::SessionTap {
public:
    explicit Replayer(rec::SessionFile file);
    ~Replayer() override;

    // Why this build cannot replay the file (another build, other content, another scramble
    // table, a recording whose beginning was dropped); empty when it can.
    std::string refusal(bool anyBuild) const;
    // The same for the scramble table the application loaded (the login's bytes depend on it).
    std::string keyTableRefusal() const;
    const std::vector<rec::Setting>& settings() const { return m_file.header.settings; }
    const rec::SessionFile& file() const { return m_file; }

    // The Java side the game gets instead of the network.
    std::shared_ptr<JavaSide> javaSide();
    void install();
    void uninstall();

    // What the host does for the records that are not simply fed (a step, a restart).
    struct Host {
        std::function<void(double dt)> step;       // one frame step, pictures and all
        std::function<bool(std::string&)> restart; // the application closes and starts again
    };

    enum class Outcome { Running, Finished, Diverged };
    // Feeds records up to the next frame step and runs it; Finished at the file's end, at a
    // crash recorded in the next frame or at `untilFrame`.
    Outcome advance(const Host& host, std::optional<std::uint32_t> untilFrame);
    Outcome outcome() const { return m_outcome; }
    // The first difference, or why the replay finished.
    const std::string& message() const { return m_message; }
    std::uint32_t frame() const { return m_frame; }

    // nv::SessionTap
    void frameBegin(double dt) override;
    void frameEnd() override;
    void touch(nv::TapTouch phase, int id, nv::Vec2 at) override;
    void key(nv::TapKey key) override;
    void text(nv::TapText op, bool masked, const std::string& utf8, std::size_t characters) override;
    void lifecycle(nv::TapLifecycle event, int width, int height) override;
    void packetIn(int command, const unsigned char* header, std::size_t headerLength, const unsigned char* body,
                  std::size_t bodyLength) override;
    void disconnect(int result) override;
    std::int64_t drawn(nv::TapValue kind, std::int64_t value) override;
    bool takeHttpRequest(const std::string& url, const std::string& tag, nv::HttpCallback& callback) override;

    // Asked by the replay's Java side.
    std::optional<bool> connect(const std::string& host, int port);
    bool sent(const unsigned char* header, int headerLength, const unsigned char* body, int bodyLength);
    std::optional<rec::ValueRec> deviceValue(rec::ValueKind kind);

private:
    const rec::Record* at() const;
    // The record at the cursor when it is of `kind` (the cursor moves past it); else the replay
    // diverges with `what` the game did instead.
    const rec::Record* expect(rec::Kind kind, const std::string& what);
    void diverge(const std::string& message);
    // Feeds one record of outside input; false when it could not be.
    bool feed(const rec::Record& r, const Host& host);
    void postInFrame(const Host& host);
    std::string here() const;

    rec::SessionFile m_file;
    std::size_t m_cursor = 0;
    std::uint32_t m_frame = 0;
    Outcome m_outcome = Outcome::Running;
    std::string m_message;
    std::optional<std::uint32_t> m_crashFrame;
    std::string m_crashNote;
    double m_lastChecksumSecond = -1;
    bool m_installed = false;

    struct PendingHttp {
        std::string url;
        std::string tag;
        nv::HttpCallback callback;
    };
    std::deque<PendingHttp> m_http;
    std::shared_ptr<JavaSide> m_side;
};

} // namespace host
