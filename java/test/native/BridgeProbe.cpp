// Native half of the JVM bridge test: drives HVNetworkBrg through the real JNI Java side and
// records what reaches its callbacks. Built only into the test library.

#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "platform/Http.hpp"
#include "platform/MainQueue.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/PackHeader.hpp"

#include <jni.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// The scrambler is built on the bridge and declared after it. Members are destroyed in reverse
// order, so the scrambler goes before the bridge it refers to.
struct Probe {
    std::unique_ptr<HVNetworkBrg> bridge;
    std::unique_ptr<XOREncrypt> scrambler;
    std::thread::id frameThread;
    bool allOnFrameThread = true;
    int connectTrue = 0;
    int connectFalse = 0;
    int reads = 0;
    int disconnects = 0;
    // -1 means no packet has been read since setup; the body lengths below use it the same way.
    int lastCommand = -1;
    long lastBodyLength = -1;
    // Of the last command-1 answer.
    int loginParam = 0;
    long loginBodyLength = -1;
    std::string loginName;
    // The engine's HTTP answers, one line each: tag, status, body length, error.
    std::string httpAnswers;
};

// Created by setup and freed by teardown. The callbacks and the getters use it without a null
// check, so setup must come first and none of them may run after teardown.
std::unique_ptr<Probe> g_probe;

// The table the Java test checks against: byte i = (i * 7 + 3) mod 256.
wire::KeyTable testTable()
{
    std::array<unsigned char, wire::KeyTable::kSize> t{};
    // For example byte 0 is 3, byte 1 is 10 and byte 36 is 255; byte 37 would be 262 and wraps to
    // 6.
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<unsigned char>((i * 7 + 3) & 0xFF);
    return wire::KeyTable(t);
}

// Called first in the connect, disconnect, read and HTTP callbacks. One call from another thread
// clears the flag until the next setup.
void onThread()
{
    if (std::this_thread::get_id() != g_probe->frameThread)
        g_probe->allOnFrameThread = false;
}

std::string fromJava(JNIEnv* env, jstring s)
{
    if (!s)
        return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars)
        env->ReleaseStringUTFChars(s, chars);
    return out;
}

} // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_hv_lib_BridgeProbe_setup(JNIEnv* env, jclass, jstring host)
{
    // A repeated setup replaces the earlier probe, so all counters start again. The frame thread
    // is recorded before the callbacks are installed, because they compare against it; setup must
    // therefore run on the thread expected to deliver them.
    g_probe = std::make_unique<Probe>();
    g_probe->frameThread = std::this_thread::get_id();
    g_probe->bridge = std::make_unique<HVNetworkBrg>(fromJava(env, host));
    g_probe->scrambler = std::make_unique<XOREncrypt>(*g_probe->bridge, testTable());
    // The callbacks capture nothing and look up g_probe when they run, so they write to whichever
    // probe is current at that moment.
    g_probe->bridge->SetNetworkLib(
        [](bool ok) {
            onThread();
            // The conditional picks the counter itself, not a copy of its value, so the increment
            // lands in the probe.
            ++(ok ? g_probe->connectTrue : g_probe->connectFalse);
        },
        [](bool) {
            onThread();
            ++g_probe->disconnects;
        },
        [](const ReceivedPacket& p) {
            onThread();
            ++g_probe->reads;
            g_probe->lastCommand = p.command;
            g_probe->lastBodyLength = static_cast<long>(p.bodyLength);
            // Login answers are kept apart from the last packet's fields, so a later packet with
            // another command does not overwrite them. The name field is the 20 bytes from offset
            // 208, that is bytes 208 to 227.
            if (p.command == CMD_LOGIN) {
                g_probe->loginParam = p.header.nParam;
                g_probe->loginBodyLength = static_cast<long>(p.bodyLength);
                // The name travels through the Java side's decoder.
                g_probe->loginName = readTextField(*g_probe->bridge, p.bodyReader(), 208, 20, TextTrim::Trailing);
            }
        },
        [](int) {});
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_hv_lib_BridgeProbe_connect(JNIEnv*, jclass)
{
    // This is the immediate result of the call. The outcome reported to the connect callback is
    // counted separately in connectTrue and connectFalse.
    return g_probe->bridge->connect() ? JNI_TRUE : JNI_FALSE;
}

// A login request as the game builds it: scrambled id and device identity, the model text.
JNIEXPORT jboolean JNICALL Java_com_hv_lib_BridgeProbe_sendLogin(JNIEnv* env, jclass, jstring id)
{
    HVNetworkBrg& b = *g_probe->bridge;
    // The 180 bytes are laid out by offset and size: the id in 0 to 19, the device identity in 40
    // to 139, the model in 140 to 179. Bytes 20 to 39 are not written here. A field that moves or
    // grows must still end by 180.
    wire::BodyWriter body(180);
    writeScrambledField(*g_probe->scrambler, body, 0, 20, fromJava(env, id));
    writeScrambledField(*g_probe->scrambler, body, 40, 100, b.getDeviceUdid());
    writeTextField(b, body, 140, 40, b.getDeviceName());

    _PACK_HEADER h;
    h.nId = b.getIdentifier(0);
    // The length counts the body alone, 180 here, without the header. All fields must be set
    // before encode, which writes them into the byte array that is sent.
    h.nLength = static_cast<int32_t>(body.size());
    h.nCommand = CMD_LOGIN;
    h.cVersion = wire::kProtocolVersion;
    h.cFlag = 0;
    h.nParam = 1;
    unsigned char header[wire::kHeaderSize];
    h.encode(header);
    return b.send(header, sizeof header, body.data(), static_cast<int>(body.size())) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_hv_lib_BridgeProbe_sendEmpty(JNIEnv*, jclass, jint command)
{
    _PACK_HEADER h;
    h.nId = g_probe->bridge->getIdentifier(0);
    // The header holds the command in 16 bits, so the Java side must pass a value that fits.
    h.nCommand = static_cast<int16_t>(command);
    h.cVersion = wire::kProtocolVersion;
    unsigned char header[wire::kHeaderSize];
    h.encode(header);
    return g_probe->bridge->send(header, sizeof header, nullptr, 0) ? JNI_TRUE : JNI_FALSE;
}

// These getters read plain fields that the callbacks write, so call them on the frame thread,
// between callbacks.
JNIEXPORT jint JNICALL Java_com_hv_lib_BridgeProbe_connectTrue(JNIEnv*, jclass) { return g_probe->connectTrue; }
JNIEXPORT jint JNICALL Java_com_hv_lib_BridgeProbe_connectFalse(JNIEnv*, jclass) { return g_probe->connectFalse; }
JNIEXPORT jint JNICALL Java_com_hv_lib_BridgeProbe_reads(JNIEnv*, jclass) { return g_probe->reads; }
JNIEXPORT jint JNICALL Java_com_hv_lib_BridgeProbe_disconnects(JNIEnv*, jclass) { return g_probe->disconnects; }
JNIEXPORT jint JNICALL Java_com_hv_lib_BridgeProbe_lastCommand(JNIEnv*, jclass) { return g_probe->lastCommand; }
JNIEXPORT jlong JNICALL Java_com_hv_lib_BridgeProbe_lastBodyLength(JNIEnv*, jclass) { return g_probe->lastBodyLength; }
JNIEXPORT jint JNICALL Java_com_hv_lib_BridgeProbe_loginParam(JNIEnv*, jclass) { return g_probe->loginParam; }
JNIEXPORT jlong JNICALL Java_com_hv_lib_BridgeProbe_loginBodyLength(JNIEnv*, jclass) { return g_probe->loginBodyLength; }

JNIEXPORT jboolean JNICALL Java_com_hv_lib_BridgeProbe_allOnFrameThread(JNIEnv*, jclass)
{
    // Starts out true, so check it together with a counter that shows a callback has run.
    return g_probe->allOnFrameThread ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_hv_lib_BridgeProbe_loginName(JNIEnv* env, jclass)
{
    return env->NewStringUTF(g_probe->loginName.c_str());
}

// A GET through the engine's HTTP client, which the library's load hook gave the Java transport.
JNIEXPORT void JNICALL Java_com_hv_lib_BridgeProbe_httpGet(JNIEnv* env, jclass, jstring url, jstring tag, jint maxBytes,
                                                         jint totalTimeoutMillis, jint maxRedirects)
{
    auto& http = nv::HttpClient::instance();
    nv::HttpSettings s;
    // The cast is to an unsigned size, so maxBytes must not be negative. The settings go to the
    // shared client and stay in place after this request.
    s.maxResponseBytes = static_cast<std::size_t>(maxBytes);
    s.totalTimeout = std::chrono::milliseconds(totalTimeoutMillis);
    s.maxRedirects = maxRedirects;
    http.setSettings(s);
    http.get(fromJava(env, url), fromJava(env, tag), [](const nv::HttpResponse& r) {
        onThread();
        // The fourth column is the first byte of the body, or nothing for an empty body. A 200
        // answer tagged t with the body "ok" adds t, 200, 2, o and the error text, separated by
        // tabs.
        g_probe->httpAnswers += r.tag + "\t" + std::to_string(r.status) + "\t" + std::to_string(r.body.size()) + "\t" +
                                (r.body.empty() ? "" : std::string(1, static_cast<char>(r.body[0]))) + "\t" + r.error +
                                "\n";
    });
}

// Runs what the main queue holds (the frame step's drain) and hands over the answers so far.
JNIEXPORT jstring JNICALL Java_com_hv_lib_BridgeProbe_httpDrain(JNIEnv* env, jclass)
{
    // Draining comes first so that answers waiting in the queue are included. The text is not
    // cleared, so each call returns everything since setup, not just the new lines.
    nv::MainQueue::instance().drain();
    return env->NewStringUTF(g_probe->httpAnswers.c_str());
}

JNIEXPORT jint JNICALL Java_com_hv_lib_BridgeProbe_httpInFlight(JNIEnv*, jclass)
{
    return static_cast<jint>(nv::HttpClient::instance().inFlight());
}

JNIEXPORT void JNICALL Java_com_hv_lib_BridgeProbe_httpShutdown(JNIEnv*, jclass)
{
    // The probe is left alone, so answers already collected can still be read until teardown.
    nv::HttpClient::destroyInstance();
}

JNIEXPORT void JNICALL Java_com_hv_lib_BridgeProbe_teardown(JNIEnv*, jclass)
{
    // An HTTP callback still waiting in the main queue would use the probe, so drain the queue
    // before this call.
    g_probe.reset();
}

} // extern "C"
