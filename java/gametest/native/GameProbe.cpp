// Native half of the JVM game test: the whole library (renderer entry included) plus a few
// calls that let the Java test look at the running game and connect it.

#include "app/GameApp.hpp"
#include "game/Startup.hpp"
#include "lobby/MainMenu.hpp"
#include "net/Dispatcher.hpp"
#include "net/HVNetworkBrg.hpp"
#include "platform/Director.hpp"
#include "platform/Label.hpp"
#include "platform/Paths.hpp"
#include "ui/GenericP.hpp"

#include <jni.h>

#include <string>
#include <thread>

namespace {

// The handler that watch registers fills these fields and the getters below read them. They are
// plain fields, so read them on the thread that runs the handler.
struct Watch {
    std::thread::id frameThread;
    bool onFrameThread = true;
    int reads = 0;
    int lastParam = 0;
    int lastValue = 0;
    // -1 means no watched packet has arrived yet, since 0 is the length of a packet with an empty
    // body.
    long lastBodyLength = -1;
};

Watch g_watch;

std::string fromJava(JNIEnv* env, jstring s)
{
    if (!s)
        return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    // The characters are copied before they are released, so the result doesn't depend on the Java
    // string. A null string, or null characters from the JVM, gives an empty text.
    std::string out = chars ? chars : "";
    if (chars)
        env->ReleaseStringUTFChars(s, chars);
    return out;
}

// The pointer is borrowed: the app keeps ownership of the menu, so ask again on each call instead
// of storing it. Null when there is no app or no menu.
MainMenu* lobby()
{
    GameApp* app = GameApp::shared();
    return app ? app->m_pMainMenu.get() : nullptr;
}

bool sceneShowsText(const std::string& text)
{
    nv::Scene* scene = nv::Director::instance().getRunningScene();
    if (!scene)
        return false;
    bool found = false;
    scene->visit([&](nv::Node& node, int) {
        // A hidden node is left before its text is compared, so a label that exists but is not
        // visible does not count as shown.
        if (!node.isVisible())
            return false;
        if (auto* label = dynamic_cast<nv::Label*>(&node); label && label->getString() == text)
            found = true;
        return !found;
    });
    return found;
}

} // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_hv_lib_GameProbe_setup(JNIEnv* env, jclass, jstring dataDir, jstring assetDir)
{
    nv::Paths::setDataDir(fromJava(env, dataDir));
    nv::Paths::setAssetDir(fromJava(env, assetDir));
    // The reset comes before the thread is recorded, because it would wipe frameThread. Call setup
    // on the thread that runs the frames: the calling thread becomes the one the handler is
    // checked against.
    g_watch = Watch{};
    g_watch.frameThread = std::this_thread::get_id();
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_hv_lib_GameProbe_lobbyRunning(JNIEnv*, jclass)
{
    MainMenu* menu = lobby();
    return menu && menu->isRunning() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_hv_lib_GameProbe_watch(JNIEnv*, jclass, jint command)
{
    GameApp* app = GameApp::shared();
    if (!app)
        return JNI_FALSE;
    app->handlers().add(command, [](GameApp& a, const ReceivedPacket& packet) {
        // The flag is sticky: one packet handled on another thread keeps it false until the next
        // setup.
        if (std::this_thread::get_id() != g_watch.frameThread)
            g_watch.onFrameThread = false;
        a.hideNetworkDialog();
        ++g_watch.reads;
        g_watch.lastParam = packet.header.nParam;
        g_watch.lastValue = packet.bodyReader().i32(0);
        g_watch.lastBodyLength = static_cast<long>(packet.bodyLength);
    });
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_hv_lib_GameProbe_connect(JNIEnv*, jclass)
{
    GameApp* app = GameApp::shared();
    // The result is what connect() returned; connected() reads the app's own flag and may be
    // polled afterwards.
    return app && app->m_pNetwork && app->m_pNetwork->connect() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_hv_lib_GameProbe_connected(JNIEnv*, jclass)
{
    GameApp* app = GameApp::shared();
    return app && app->m_bConnected ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_hv_lib_GameProbe_reads(JNIEnv*, jclass)
{
    return g_watch.reads;
}

JNIEXPORT jint JNICALL Java_com_hv_lib_GameProbe_lastParam(JNIEnv*, jclass)
{
    return g_watch.lastParam;
}

JNIEXPORT jint JNICALL Java_com_hv_lib_GameProbe_lastValue(JNIEnv*, jclass)
{
    return g_watch.lastValue;
}

JNIEXPORT jlong JNICALL Java_com_hv_lib_GameProbe_lastBodyLength(JNIEnv*, jclass)
{
    return g_watch.lastBodyLength;
}

JNIEXPORT jboolean JNICALL Java_com_hv_lib_GameProbe_onFrameThread(JNIEnv*, jclass)
{
    // Also true when no packet has arrived, so it means something only once reads() is above 0.
    return g_watch.onFrameThread ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_hv_lib_GameProbe_networkErrorShown(JNIEnv*, jclass)
{
    MainMenu* menu = lobby();
    // Pointers are checked before use, then both texts must match a visible label exactly, so
    // rewording the dialog in the game means changing them here too.
    return menu && menu->popup && menu->popup->isGenericShown() && sceneShowsText("네트워크 에러") &&
                   sceneShowsText("네트워크 상태를 확인해 주세요.")
               ? JNI_TRUE
               : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_hv_lib_GameProbe_shutdown(JNIEnv*, jclass)
{
    // The application goes down first, while the director still exists.
    novarenShutdownApplication();
    nv::Director::destroyInstance();
}

} // extern "C"
