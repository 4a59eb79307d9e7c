// The app's control of the flight recorder and of the pause and resume it records: the Java
// side starts the recorder as early as it can (before the surface starts, so the settings and
// the start are in the file), asks for a file when the player reports a problem, and reports
// the app going to the background and coming back.

#include "app/SessionRecording.hpp"
#include "game/Startup.hpp"
#include "net/jni/JniHelper.hpp"
#include "platform/Log.hpp"

#include <jni.h>

#include <memory>

namespace {

std::unique_ptr<rec::Recorder> g_recorder;

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_hv_lib_NovarenRenderer_nativePause(JNIEnv*, jclass)
{
    novarenEnterBackground();
}

JNIEXPORT void JNICALL Java_com_hv_lib_NovarenRenderer_nativeResume(JNIEnv*, jclass)
{
    novarenEnterForeground();
}

// Starts recording (once; later calls only change nothing). `crashPath`: where a crash or an
// error in the game loop writes the file; `minutes` and `bytes` bound the ring (0: defaults).
JNIEXPORT jboolean JNICALL Java_com_hv_lib_NovarenRecorder_nativeStart(JNIEnv* env, jclass, jstring crashPath,
                                                                        jdouble minutes, jlong bytes)
{
    if (g_recorder)
        return JNI_TRUE;
    SessionRecordingOptions options;
    if (minutes > 0)
        options.ring.minutes = static_cast<double>(minutes);
    if (bytes > 0)
        options.ring.byteCap = static_cast<std::size_t>(bytes);
    options.crashPath = jni::toText(env, crashPath).value_or(std::string());
    options.facts = {{"host", "app"}};
    g_recorder = startSessionRecording(options);
    rec::Recorder::installCrashHandlers();
    return JNI_TRUE;
}

// Writes what the ring holds to `path`; false when nothing records or the file could not be made.
JNIEXPORT jboolean JNICALL Java_com_hv_lib_NovarenRecorder_nativeWrite(JNIEnv* env, jclass, jstring path,
                                                                        jstring reason)
{
    if (!g_recorder)
        return JNI_FALSE;
    const auto target = jni::toText(env, path);
    if (!target || target->empty())
        return JNI_FALSE;
    std::string error;
    if (!g_recorder->writeTo(*target, jni::toText(env, reason).value_or("asked"), error)) {
        nv::log("NovarenRecorder: %s", error.c_str());
        return JNI_FALSE;
    }
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_hv_lib_NovarenRecorder_nativeStop(JNIEnv*, jclass)
{
    if (g_recorder)
        stopSessionRecording(*g_recorder);
    g_recorder.reset();
}

} // extern "C"
