#pragma once
// Where the runner listens: every place the game shows, plays, sends or receives something
// reports to the event log.
//
//   requests sent, connects  a Java side that wraps the real one (ObservingJavaSide)
//   responses, disconnects   the bridge's process-wide read and disconnect callbacks, wrapped
//                            once the application has registered its own
//   toasts, generic popups   GenericP's show listeners
//   sounds                   the sound engine's request listener
//   scenes, the end          the director's scene listener
//   addresses opened         the desktop Java side's service listener

#include "Events.hpp"
#include "NetworkWait.hpp"

#include "net/JavaSide.hpp"

#include <memory>
#include <string>

namespace nv {
class Scene;
}

namespace host {

// Passes every call on to `inner` and reports connects and requests.
class ObservingJavaSide : public JavaSide {
public:
    ObservingJavaSide(std::shared_ptr<JavaSide> inner, EventLog& events, NetworkWait* wait);

    std::optional<bool> connect(const std::string& host, int port) override;
    std::optional<bool> sendPacket(const unsigned char* header, int headerLength, const unsigned char* body,
                                   int bodyLength) override;
    std::optional<int> getIdentifier(int argument) override;
    std::optional<std::string> getPhoneNum() override;
    std::optional<std::string> getModel() override;
    std::optional<std::string> getGcmKey() override;
    std::optional<std::vector<unsigned char>> utfEncoding(const std::string& utf8) override;
    std::optional<std::string> utfDecoding(const unsigned char* bytes, std::size_t length) override;
    bool openUrl(const std::string& address) override;
    bool kakaoRun(int argument) override;

    // The port connects really go to (the desktop side may override the one asked for).
    void setReportedPort(int port) { m_reportedPort = port; }

private:
    std::shared_ptr<JavaSide> m_inner;
    EventLog& m_events;
    NetworkWait* m_wait;
    int m_reportedPort = 0;
};

// The name a scene is shown by: its own class, or the class of the layer it was made for
// ("MainMenu", "GameMain"); "Scene" when it is a plain one.
std::string sceneName(nv::Scene* scene);

// Engine hooks (sound, scenes, toasts and popups); call after the engine exists. Undone by
// removeEngineHooks.
void installEngineHooks(EventLog& events);
void removeEngineHooks();

// Wraps the bridge's read and disconnect callbacks; call after the application is built (it
// registers the callbacks in its constructor). The application's destruction clears them.
void wrapBridgeCallbacks(EventLog& events, NetworkWait* wait);

} // namespace host
