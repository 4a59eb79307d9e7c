/*
 * Keeps the process-wide link to Java and converts data in both directions. The load hook stores
 * the VM and a global reference to the bridge class; later calls obtain an environment for their
 * own thread, then a method id from a cache that fills on first use. VM, class and ids are shared
 * by all threads under one mutex. Nothing can be looked up before setJavaVM has run or after
 * clearJavaVM. Failures are logged and returned as null, false or an empty optional, with Java
 * exceptions cleared on the way.
 */
#include "net/jni/JniHelper.hpp"

#include "net/HVNetworkBrg.hpp"
#include "wire/Utf16.hpp"
#include "platform/Log.hpp"

#include <cstring>
#include <map>
#include <mutex>

namespace jni {
namespace {

// Guards the three variables below. It is not recursive, so code holding it must not call javaVM()
// or getEnv(), which lock it themselves.
std::mutex g_mutex;
JavaVM* g_vm = nullptr;
jclass g_bridgeClass = nullptr;                            // global reference
std::map<std::string, jmethodID> g_methods;                // "name signature" -> id

// Detaches a thread that getEnv() attached, when that thread ends.
struct AttachedThread {
    // Set only after getEnv() attached the thread itself, so threads that already belonged to Java
    // are not detached here.
    bool attached = false;
    ~AttachedThread()
    {
        if (!attached)
            return;
        // The VM is null once the library has been unloaded; there is nothing left to detach from
        // then.
        JavaVM* vm = javaVM();
        if (vm)
            vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

jmethodID lookUp(JNIEnv* env, jclass cls, const char* name, const char* signature)
{
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    // A failed look-up leaves an exception pending, and most JNI calls are not allowed until it is
    // cleared.
    if (env->ExceptionCheck())
        env->ExceptionClear();   // NoSuchMethodError: reported as a missing method below
    if (!id)
        nv::log("Failed to find static method id of %s", name);
    return id;
}

} // namespace

void setJavaVM(JavaVM* vm, JNIEnv* env)
{
    std::lock_guard lock(g_mutex);
    g_vm = vm;
    // Method ids belong to the class they were looked up in, so they go when that class is
    // replaced.
    g_methods.clear();
    if (g_bridgeClass && env) {
        env->DeleteGlobalRef(g_bridgeClass);
        g_bridgeClass = nullptr;
    }
    if (!env)
        return;
    jclass local = env->FindClass(HVNetworkBrg::kJavaClass);
    if (env->ExceptionCheck())
        env->ExceptionClear();
    if (!local) {
        nv::log("Failed to find class of %s", HVNetworkBrg::kJavaClass);
        return;
    }
    // FindClass returns a local reference that ends with the current native call; only the global
    // one may be kept for later calls and other threads.
    g_bridgeClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
}

void clearJavaVM()
{
    std::lock_guard lock(g_mutex);
    JNIEnv* env = nullptr;
    // Asks the VM directly, because getEnv() would lock g_mutex a second time and could attach the
    // thread just for this clean-up.
    if (g_vm && g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK && g_bridgeClass)
        env->DeleteGlobalRef(g_bridgeClass);
    g_bridgeClass = nullptr;
    g_methods.clear();
    g_vm = nullptr;
}

JavaVM* javaVM()
{
    std::lock_guard lock(g_mutex);
    return g_vm;
}

JNIEnv* getEnv()
{
    JavaVM* vm = javaVM();
    if (!vm) {
        nv::log("JNI: no Java VM");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (status == JNI_OK)
        return env;
    if (status != JNI_EDETACHED) {
        nv::log("JNI: cannot get the environment (JNI 1.4 not supported)");
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) {
        nv::log("JNI: cannot attach the thread");
        return nullptr;
    }
    // Touching the thread-local object also makes sure its destructor runs when this thread ends,
    // which is what detaches it.
    t_attached.attached = true;
    return env;
}

bool getStaticMethodInfo(JniMethodInfor& info, const char* classPath, const char* methodName, const char* signature)
{
    // Fetched before the lock below is taken, since getEnv() needs the same mutex.
    JNIEnv* env = getEnv();
    if (!env)
        return false;
    if (std::strcmp(classPath, HVNetworkBrg::kJavaClass) != 0) {
        // Only the bridge class is looked up at load time; another class could not be found
        // reliably from a thread the library started.
        nv::log("Failed to find class of %s", classPath);
        return false;
    }

    std::lock_guard lock(g_mutex);
    if (!g_bridgeClass) {
        nv::log("Failed to find class of %s", classPath);
        return false;
    }
    // The signature is part of the key so that overloads stay apart, as in "httpGet
    // (JLjava/lang/String;IIII)Z".
    std::string key = std::string(methodName) + " " + signature;
    auto it = g_methods.find(key);
    jmethodID id = nullptr;
    if (it != g_methods.end()) {
        id = it->second;
    } else {
        id = lookUp(env, g_bridgeClass, methodName, signature);
        // A missing method stays missing for this class; remember that too.
        g_methods.emplace(key, id);
        if (!id)
            return false;
    }
    // Reached with null only for a miss remembered from an earlier call; a first miss was logged
    // by lookUp and has already returned.
    if (!id) {
        nv::log("Failed to find static method id of %s", methodName);
        return false;
    }
    info.env = env;
    info.classID = g_bridgeClass;
    info.methodID = id;
    return true;
}

bool exceptionRaised(JNIEnv* env, const char* during)
{
    if (!env || !env->ExceptionCheck())
        return false;
    // The exception object has to be fetched before clearing, and cleared before the look-ups
    // below, which may not run while it is pending.
    jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "unknown exception";
    if (error) {
        jclass throwable = env->FindClass("java/lang/Throwable");
        if (throwable) {
            jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
            if (toString) {
                auto description = static_cast<jstring>(env->CallObjectMethod(error, toString));
                // toString() can throw as well. The text then stays "unknown exception", and the
                // second exception is cleared further down.
                if (!env->ExceptionCheck()) {
                    if (auto t = toText(env, description))
                        text = *t;
                }
                if (description)
                    env->DeleteLocalRef(description);
            }
            env->DeleteLocalRef(throwable);
        }
        if (env->ExceptionCheck())
            env->ExceptionClear();
        env->DeleteLocalRef(error);
    }
    nv::log("JNI: %s threw %s", during, text.c_str());
    return true;
}

std::optional<std::string> toText(JNIEnv* env, jstring s)
{
    if (!s)
        return std::nullopt;
    jsize units = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars)
        return std::nullopt;
    // Each unit is stored low byte first whatever the machine's byte order: 0xAC00 becomes 00 AC.
    std::vector<unsigned char> le(static_cast<std::size_t>(units) * 2);
    for (jsize i = 0; i < units; ++i) {
        le[2 * static_cast<std::size_t>(i)] = static_cast<unsigned char>(chars[i] & 0xFF);
        le[2 * static_cast<std::size_t>(i) + 1] = static_cast<unsigned char>(chars[i] >> 8);
    }
    env->ReleaseStringChars(s, chars);
    return wire::utf16leToUtf8(le.data(), le.size());
}

jstring toJString(JNIEnv* env, const std::string& utf8)
{
    // Goes through UTF-16 because JNI's own UTF-8 function expects a modified form, in which
    // characters beyond the basic plane are written differently.
    std::vector<unsigned char> le = wire::utf8ToUtf16le(utf8);
    std::vector<jchar> units(le.size() / 2);
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<jchar>(le[2 * i] | (le[2 * i + 1] << 8));
    jstring s = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (exceptionRaised(env, "NewString"))
        return nullptr;
    return s;
}

std::optional<std::vector<unsigned char>> toBytes(JNIEnv* env, jbyteArray array)
{
    if (!array)
        return std::nullopt;
    // An empty array gives an empty vector, which callers can tell from the nullopt of a null
    // array or a failed copy.
    jsize n = env->GetArrayLength(array);
    std::vector<unsigned char> out(static_cast<std::size_t>(n));
    if (n > 0)
        env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(out.data()));
    if (exceptionRaised(env, "GetByteArrayRegion"))
        return std::nullopt;
    return out;
}

jbyteArray toByteArray(JNIEnv* env, const unsigned char* bytes, std::size_t length)
{
    // A null pointer is refused only together with a length; null with length 0 gives an empty
    // Java array.
    if (!bytes && length > 0)
        return nullptr;
    jbyteArray array = env->NewByteArray(static_cast<jsize>(length));
    if (exceptionRaised(env, "NewByteArray") || !array)
        return nullptr;
    if (length > 0)
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(length), reinterpret_cast<const jbyte*>(bytes));
    if (exceptionRaised(env, "SetByteArrayRegion")) {
        env->DeleteLocalRef(array);
        return nullptr;
    }
    return array;
}

} // namespace jni
