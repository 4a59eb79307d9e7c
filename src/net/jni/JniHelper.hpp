#pragma once
// JNI plumbing shared by the bridge's Java side and the exported entry points: the process's
// Java VM (handed over when the library is loaded), the calling thread's environment, cached
// static-method look-ups on com/hv/lib/HVNetwork, exception checks and text/array conversions.
//
// Platform practice this follows: the class is looked up once at load time and kept as a global
// reference (threads the library starts cannot find the app's classes), method ids are cached,
// a thread that is not attached is attached (and detached again when it ends), and every call is
// followed by a check for a pending Java exception, which is logged and cleared.

#include <jni.h>

#include <optional>
#include <string>
#include <vector>

namespace jni {

// The result of a static-method look-up.
struct JniMethodInfor {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;     // a global reference owned by the cache; never deleted by callers
    jmethodID methodID = nullptr;
};

// Stores the VM and looks up the bridge class. Called from JNI_OnLoad.
void setJavaVM(JavaVM* vm, JNIEnv* env);
// Drops the cached class and method ids. Called from JNI_OnUnload.
void clearJavaVM();
JavaVM* javaVM();

// The calling thread's environment for JNI 1.4, attaching the thread when needed; null (logged)
// when there is no VM or attaching failed.
JNIEnv* getEnv();

// Fills `info` for a static method of `classPath`, which must be the bridge class (the only one
// looked up at load time). Logs and answers false when the class or the method is missing.
bool getStaticMethodInfo(JniMethodInfor& info, const char* classPath, const char* methodName, const char* signature);

// True (after logging and clearing it) when the last call left a Java exception pending.
bool exceptionRaised(JNIEnv* env, const char* during);

// jstring -> UTF-8 (through the string's UTF-16 characters, so characters beyond the basic
// plane come out as standard UTF-8). A null string gives nullopt.
std::optional<std::string> toText(JNIEnv* env, jstring s);
// UTF-8 -> new local jstring, or null when it could not be created.
jstring toJString(JNIEnv* env, const std::string& utf8);
// Byte array -> bytes; a null array gives nullopt.
std::optional<std::vector<unsigned char>> toBytes(JNIEnv* env, jbyteArray array);
// Bytes -> new local byte array; null input or a failed allocation gives null.
jbyteArray toByteArray(JNIEnv* env, const unsigned char* bytes, std::size_t length);

// Deletes a local reference when it goes out of scope.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject ref) noexcept : m_env(env), m_ref(ref) {}
    ~LocalRef()
    {
        if (m_env && m_ref)
            m_env->DeleteLocalRef(m_ref);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const noexcept { return m_ref; }

private:
    JNIEnv* m_env;
    jobject m_ref;
};

} // namespace jni
