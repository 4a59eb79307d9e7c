// Renderer entry points of the app's own Java class com/hv/lib/NovarenRenderer: the surface
// start (first start builds the one application; later starts keep it) and the frame step.

#include "game/Startup.hpp"

#include <jni.h>

extern "C" {

JNIEXPORT void JNICALL Java_com_hv_lib_NovarenRenderer_nativeInit(JNIEnv*, jclass, jint width, jint height)
{
    novarenStartApplication(static_cast<int>(width), static_cast<int>(height));
}

JNIEXPORT void JNICALL Java_com_hv_lib_NovarenRenderer_nativeStep(JNIEnv*, jclass, jdouble seconds)
{
    novarenStepFrame(static_cast<double>(seconds));
}

} // extern "C"
