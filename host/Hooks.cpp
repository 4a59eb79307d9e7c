/*
 * Reports what the game does to the event log by standing in the path of calls that already exist.
 * Connects and packets go out through a Java side that logs and forwards them; answers and lost
 * connections come in through the bridge's global callbacks, replaced by lambdas that log and then
 * call the previous ones. Both directions update the optional NetworkWait, so its count is right
 * only when they share the same object. The listeners for sounds, toasts, popups and scenes keep a
 * reference to the log, so removeEngineHooks must run before the log is destroyed.
 */
#include "Hooks.hpp"

#include "net/HVNetworkBrg.hpp"
#include "wire/Commands.hpp"
#include "wire/PackHeader.hpp"
#include "platform/Director.hpp"
#include "platform/Scene.hpp"
#include "platform/SoundEngine.hpp"
#include "ui/GenericP.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace host {

namespace {

// Handle of the scene listener now registered, shared by the install and remove functions; 0 means
// there is none.
int g_sceneListener = 0;

std::string demangled(const std::type_info& type)
{
    // __cxa_demangle allocates with malloc, so its result is released with free. When it fails,
    // the raw mangled name is returned rather than an empty one.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string withoutNamespace(std::string name)
{
    // The last separator counts: host::ui::Panel becomes Panel, and a name without one comes back
    // whole.
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

} // namespace

// ---- Java side ---------------------------------------------------------------------------------

ObservingJavaSide::ObservingJavaSide(std::shared_ptr<JavaSide> inner, EventLog& events, NetworkWait* wait)
    : m_inner(std::move(inner)), m_events(events), m_wait(wait)
{
}

std::optional<bool> ObservingJavaSide::connect(const std::string& host, int port)
{
    auto result = m_inner->connect(host, port);
    // A missing result is logged as a failed connect, while the caller still gets the empty
    // optional.
    m_events.connect(host, m_reportedPort > 0 ? m_reportedPort : port, result.value_or(false));
    if (m_wait)
        m_wait->connectionLost();   // whatever the old connection owed is gone with it
    return result;
}

std::optional<bool> ObservingJavaSide::sendPacket(const unsigned char* header, int headerLength,
                                                  const unsigned char* body, int bodyLength)
{
    // A missing or short header cannot be decoded, so such a packet is passed on with neither a
    // log entry nor a count.
    if (header && headerLength >= static_cast<int>(wire::kHeaderSize)) {
        const _PACK_HEADER h = _PACK_HEADER::decode(header, wire::kHeaderSize);
        // Logged before the send, so a request whose send fails is in the log too.
        m_events.request(h.nCommand, h.nParam, h.cFlag, bodyLength > 0 ? bodyLength : 0);
        auto result = m_inner->sendPacket(header, headerLength, body, bodyLength);
        // A send that failed or gave no result owes no answer. CMD_PUSH_KEY ends a given-up wait
        // but adds nothing to the count.
        if (m_wait && result.value_or(false))
            m_wait->requestSent(h.nCommand != CMD_PUSH_KEY);
        return result;
    }
    return m_inner->sendPacket(header, headerLength, body, bodyLength);
}

std::optional<int> ObservingJavaSide::getIdentifier(int argument)
{
    return m_inner->getIdentifier(argument);
}

std::optional<std::string> ObservingJavaSide::getPhoneNum()
{
    return m_inner->getPhoneNum();
}

std::optional<std::string> ObservingJavaSide::getModel()
{
    return m_inner->getModel();
}

std::optional<std::string> ObservingJavaSide::getGcmKey()
{
    return m_inner->getGcmKey();
}

std::optional<std::vector<unsigned char>> ObservingJavaSide::utfEncoding(const std::string& utf8)
{
    return m_inner->utfEncoding(utf8);
}

std::optional<std::string> ObservingJavaSide::utfDecoding(const unsigned char* bytes, std::size_t length)
{
    return m_inner->utfDecoding(bytes, length);
}

bool ObservingJavaSide::openUrl(const std::string& address)
{
    return m_inner->openUrl(address);
}

bool ObservingJavaSide::kakaoRun(int argument)
{
    return m_inner->kakaoRun(argument);
}

// ---- Engine ------------------------------------------------------------------------------------

std::string sceneName(nv::Scene* scene)
{
    if (!scene)
        return {};
    const nv::Node& self = *scene;
    // typeid on a reference gives the dynamic type, so a subclass of Scene names itself here and a
    // plain Scene goes on to its children.
    if (typeid(self) != typeid(nv::Scene))
        return withoutNamespace(demangled(typeid(self)));
    // A scene made by a factory holds the layer it was made for; the first one not of the
    // engine's own kinds names it.
    for (const auto& child : scene->getChildren()) {
        const nv::Node& node = *child;
        const std::string name = demangled(typeid(node));
        if (name.rfind("nv::", 0) != 0)
            return withoutNamespace(name);
    }
    return "Scene";
}

void installEngineHooks(EventLog& events)
{
    nv::SoundEngine::instance().setListener([&events](const std::string& request) { events.sound(request); });
    GenericP::setShowListeners([&events](const std::string& text) { events.toast(text); },
                               [&events](const std::string& title, const std::string& message, int type) {
                                   events.popup(title, message, type);
                               });
    auto& director = nv::Director::instance();
    // A second install replaces the director's listener; adding another would log scene events
    // twice.
    if (g_sceneListener)
        director.removeSceneListener(g_sceneListener);
    g_sceneListener = director.addSceneListener([&events](nv::SceneEvent event, nv::Scene* scene) {
        if (event == nv::SceneEvent::End) {
            events.applicationEnd();
            return;
        }
        events.scene(nv::sceneEventName(event), sceneName(scene));
    });
}

void removeEngineHooks()
{
    // existing() may return null, and then there is no director left to unregister from.
    if (nv::Director* director = nv::Director::existing(); director && g_sceneListener)
        director->removeSceneListener(g_sceneListener);
    g_sceneListener = 0;
    nv::SoundEngine::instance().setListener({});
    GenericP::setShowListeners({}, {});
}

// ---- Bridge ------------------------------------------------------------------------------------

void wrapBridgeCallbacks(EventLog& events, NetworkWait* wait)
{
    // The current callback is copied into the new one. Wrapping twice would nest the wrappers and
    // log each packet twice.
    ReadCallback read = g_readCB;
    g_readCB = [&events, wait, read](const ReceivedPacket& packet) {
        events.response(packet.command, packet.header.nParam, packet.header.cFlag,
                        static_cast<int>(packet.bodyLength));
        // Counted before the game's handler runs. If an unrequested packet arrives at count 0 and
        // its handler sends a request, the count ends at 1; counting afterwards would bring it
        // back to 0 and lose that request.
        if (wait)
            wait->responseArrived();
        if (read)
            read(packet);
    };
    DisconnectCallback lost = g_disConCB;
    g_disConCB = [&events, wait, lost](bool result) {
        events.disconnect();
        // Reset before the game's handler, so a request sent while handling the loss stays
        // counted.
        if (wait)
            wait->connectionLost();
        if (lost)
            lost(result);
    };
}

} // namespace host
