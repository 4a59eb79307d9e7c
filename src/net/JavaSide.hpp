#pragma once
// The app's Java part as the library sees it: the static methods of com/hv/lib/HVNetwork.
// Three implementations exist: the real JNI calls (net/jni, phone and desktop JVM; JNI_OnLoad
// selects it), the desktop runner's own TCP client (host/DesktopJavaSide) and a scripted one for
// tests (tests/support/ScriptedJavaSide). Only the first ships in the library; whoever runs the
// game selects its own with setJavaSide() before building GameApp, and HVNetworkBrg asks for it
// on every call.
//
// Every operation can fail the way a JNI call fails when the Java method is missing or throws:
// an empty optional. HVNetworkBrg turns that into the bridge's failure rules (send sends
// nothing, connect reports nothing, getters give empty text, conversions give null).
//
// Incoming packets and disconnects do not come through this interface: an implementation
// delivers them through HVNetworkBrg::NativeCReadCB and HVNetworkBrg::NativeCDisconnectCB on
// the main thread, exactly as the exported JNI entry points do.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class JavaSide {
public:
    virtual ~JavaSide() = default;

    // "connect" (Ljava/lang/String;I)Z: synchronous; true when connected.
    virtual std::optional<bool> connect(const std::string& host, int port) = 0;
    // "sendPacket" ([BI[BI)Z: `body` is null when `bodyLength` is 0.
    virtual std::optional<bool> sendPacket(const unsigned char* header, int headerLength,
                                           const unsigned char* body, int bodyLength) = 0;
    // "JniGetIdentifier" (I)I
    virtual std::optional<int> getIdentifier(int argument) = 0;
    // "JniGetPhoneNum", "JniGetModel", "JniGetGcmKey" ()Ljava/lang/String; (null -> empty optional)
    virtual std::optional<std::string> getPhoneNum() = 0;
    virtual std::optional<std::string> getModel() = 0;
    virtual std::optional<std::string> getGcmKey() = 0;
    // "JniUTFEncoding" (Ljava/lang/String;)[B: UTF-8 text to UTF-16 bytes.
    virtual std::optional<std::vector<unsigned char>> utfEncoding(const std::string& utf8) = 0;
    // "JniUTFDecoding" ([B)Ljava/lang/String;: UTF-16 bytes to UTF-8 text.
    virtual std::optional<std::string> utfDecoding(const unsigned char* bytes, std::size_t length) = 0;
    // "JniOpenUrl" (Ljava/lang/String;)V; false when the call could not be made.
    virtual bool openUrl(const std::string& address) = 0;
    // "kakaoRun" (I)V
    virtual bool kakaoRun(int argument) = 0;
};

// Selects the Java side for the whole process; null means none (every call fails as a missing
// method does). Call on the main thread before the bridge is used.
void setJavaSide(std::shared_ptr<JavaSide> side);
std::shared_ptr<JavaSide> javaSide();
