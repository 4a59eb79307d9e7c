// The library's load hook and the entry points com/hv/lib/HVNetwork calls. The Java side calls
// the packet entry points on the thread that runs the frame loop, one packet at a time, and the
// HTTP answer on its fetching thread (the answer is posted to the main queue from there).

#include "net/HVNetworkBrg.hpp"
#include "net/JavaSide.hpp"
#include "net/jni/JniHelper.hpp"
#include "net/jni/JniHttp.hpp"
#include "net/jni/JniJavaSide.hpp"
#include "platform/Http.hpp"
#include "platform/Log.hpp"

#include <memory>
#include <vector>

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK)
        return JNI_ERR;
    jni::setJavaVM(vm, env);
    setJavaSide(std::make_shared<JniJavaSide>());
    // The phone's HTTP is the app's; the engine's client fetches through it.
    nv::HttpClient::setTransportFactory(&jni::makeJavaHttpTransport);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*)
{
    nv::HttpClient::destroyInstance();
    nv::HttpClient::setTransportFactory(nullptr);
    setJavaSide(nullptr);
    jni::clearJavaVM();
}

JNIEXPORT void JNICALL Java_com_hv_lib_HVNetwork_NativeCReadCB(JNIEnv* env, jclass, jint command, jbyteArray header,
                                                               jint headerLength, jbyteArray body, jint bodyLength)
{
    // The lengths come from Java code; they are checked against the arrays before any copy.
    if (!header || headerLength != static_cast<jint>(wire::kHeaderSize) || env->GetArrayLength(header) < headerLength) {
        nv::log("ReadCB Result : %d", command);
        nv::log("ReadCB: packet %d dropped: header of %d bytes, expected %zu", command, header ? headerLength : 0,
                wire::kHeaderSize);
        return;
    }
    if (bodyLength < 0 || static_cast<std::size_t>(bodyLength) > wire::kMaxBodySize ||
        (bodyLength > 0 && (!body || env->GetArrayLength(body) < bodyLength))) {
        nv::log("ReadCB Result : %d", command);
        nv::log("ReadCB: packet %d dropped: body of %d bytes does not fit or did not arrive", command, bodyLength);
        return;
    }
    unsigned char headerBytes[wire::kHeaderSize];
    env->GetByteArrayRegion(header, 0, headerLength, reinterpret_cast<jbyte*>(headerBytes));
    std::vector<unsigned char> bodyBytes(static_cast<std::size_t>(bodyLength));
    if (bodyLength > 0)
        env->GetByteArrayRegion(body, 0, bodyLength, reinterpret_cast<jbyte*>(bodyBytes.data()));
    if (jni::exceptionRaised(env, "NativeCReadCB"))
        return;
    HVNetworkBrg::NativeCReadCB(command, headerBytes, sizeof headerBytes, bodyBytes.empty() ? nullptr : bodyBytes.data(),
                                bodyBytes.size());
}

JNIEXPORT void JNICALL Java_com_hv_lib_HVNetwork_NativeCDisconnectCB(JNIEnv*, jclass, jint result)
{
    HVNetworkBrg::NativeCDisconnectCB(result);
}

// One HTTP answer: the status (0 when none arrived), the body's first bodyLength bytes, and an
// error text (null on success).
JNIEXPORT void JNICALL Java_com_hv_lib_HVNetwork_NativeHttpCB(JNIEnv* env, jclass, jlong id, jint status,
                                                              jbyteArray body, jint bodyLength, jstring error)
{
    nv::HttpResponse r;
    r.status = status;
    if (auto text = jni::toText(env, error))
        r.error = *text;
    if (bodyLength < 0 || (bodyLength > 0 && (!body || env->GetArrayLength(body) < bodyLength))) {
        r.error = "malformed answer from the Java side";
    } else if (bodyLength > 0) {
        r.body.resize(static_cast<std::size_t>(bodyLength));
        env->GetByteArrayRegion(body, 0, bodyLength, reinterpret_cast<jbyte*>(r.body.data()));
        if (jni::exceptionRaised(env, "NativeHttpCB")) {
            r.body.clear();
            r.error = "malformed answer from the Java side";
        }
    }
    if (!r.error.empty())
        r.body.clear();
    if (r.error.empty() && (status < 200 || status >= 300))
        r.error = "HTTP status " + std::to_string(status);
    jni::deliverHttpAnswer(id, std::move(r));
}

} // extern "C"
