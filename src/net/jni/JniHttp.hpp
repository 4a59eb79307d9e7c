#pragma once
// The engine's HTTP on a phone: each GET is handed to the app's Java side
// (HVNetwork.httpGet), which fetches it on a thread of its own and answers through
// HVNetwork.NativeHttpCB with the request's id.

#include "platform/Http.hpp"

#include <jni.h>

#include <memory>

namespace jni {

std::unique_ptr<nv::HttpTransport> makeJavaHttpTransport();

// The answer for request `id` arrived from the Java side; unknown ids are dropped.
void deliverHttpAnswer(jlong id, nv::HttpResponse response);

} // namespace jni
