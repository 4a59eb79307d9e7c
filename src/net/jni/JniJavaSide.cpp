/*
 * Carries each request to a static Java method: look up the method, convert the arguments, call,
 * check for an exception, convert the result. Every step can end the request early, and the
 * exception check always precedes any use of the result. Local references are held in LocalRef
 * objects, because a native thread that stays attached would otherwise pile them up until it
 * detaches. No state is kept here; the class and the method ids come from the cache behind
 * getStaticMethodInfo.
 */
#include "net/jni/JniJavaSide.hpp"

#include "net/HVNetworkBrg.hpp"
#include "net/jni/JniHelper.hpp"
#include "platform/Log.hpp"

namespace {

constexpr const char* kClass = HVNetworkBrg::kJavaClass;

// Shared by the getters that take no argument and return a string. The name serves both as the
// Java method to find and as the label in the exception log.
std::optional<std::string> stringGetter(const char* name)
{
    jni::JniMethodInfor m;
    if (!jni::getStaticMethodInfo(m, kClass, name, "()Ljava/lang/String;"))
        return std::nullopt;
    auto s = static_cast<jstring>(m.env->CallStaticObjectMethod(m.classID, m.methodID));
    if (jni::exceptionRaised(m.env, name)) {
        if (s)
            m.env->DeleteLocalRef(s);
        return std::nullopt;
    }
    // Declared before the conversion so that the reference outlives toText and is released on
    // return. A null string from Java passes through and comes out as nullopt.
    jni::LocalRef ref(m.env, s);
    return jni::toText(m.env, s);
}

} // namespace

// Three outcomes: nullopt when the call could not be made or threw, otherwise the true or false
// that Java returned.
std::optional<bool> JniJavaSide::connect(const std::string& host, int port)
{
    jni::JniMethodInfor m;
    if (!jni::getStaticMethodInfo(m, kClass, "connect", "(Ljava/lang/String;I)Z"))
        return std::nullopt;
    jstring jhost = jni::toJString(m.env, host);
    if (!jhost)
        return std::nullopt;
    jni::LocalRef hostRef(m.env, jhost);
    // The JNI call is variadic, so nothing converts the arguments to the signature; the casts make
    // the port the 32-bit int that "I" stands for.
    jboolean ok = m.env->CallStaticBooleanMethod(m.classID, m.methodID, jhost, static_cast<jint>(port));
    if (jni::exceptionRaised(m.env, "connect"))
        return std::nullopt;
    return ok == JNI_TRUE;
}

// The lengths travel beside the arrays because the Java signature "([BI[BI)Z" takes both. As in
// connect, nullopt means the call failed and false is Java's own answer.
std::optional<bool> JniJavaSide::sendPacket(const unsigned char* header, int headerLength, const unsigned char* body,
                                            int bodyLength)
{
    jni::JniMethodInfor m;
    if (!jni::getStaticMethodInfo(m, kClass, "sendPacket", "([BI[BI)Z"))
        return std::nullopt;
    // Checked before the cast below, where -1 would turn into a huge unsigned length.
    if (headerLength < 0)
        return std::nullopt;
    jbyteArray jheader = jni::toByteArray(m.env, header, static_cast<std::size_t>(headerLength));
    if (!jheader)
        return std::nullopt;
    jni::LocalRef headerRef(m.env, jheader);
    // Stays null for a packet without a body, so Java receives a null array and length 0, not an
    // empty array.
    jbyteArray jbody = nullptr;
    if (bodyLength > 0) {
        jbody = jni::toByteArray(m.env, body, static_cast<std::size_t>(bodyLength));
        if (!jbody)
            return std::nullopt;
    } else {
        // A negative length is treated like an empty body, so Java never sees a value below zero.
        bodyLength = 0;
    }
    // Holds null when there is no body; LocalRef then deletes nothing.
    jni::LocalRef bodyRef(m.env, jbody);
    jboolean ok = m.env->CallStaticBooleanMethod(m.classID, m.methodID, jheader, static_cast<jint>(headerLength), jbody,
                                                 static_cast<jint>(bodyLength));
    if (jni::exceptionRaised(m.env, "sendPacket"))
        return std::nullopt;
    return ok == JNI_TRUE;
}

// The value from Java is passed on unchanged, zero and negative numbers included; only nullopt
// signals a failed call.
std::optional<int> JniJavaSide::getIdentifier(int argument)
{
    jni::JniMethodInfor m;
    if (!jni::getStaticMethodInfo(m, kClass, "JniGetIdentifier", "(I)I"))
        return std::nullopt;
    jint id = m.env->CallStaticIntMethod(m.classID, m.methodID, static_cast<jint>(argument));
    if (jni::exceptionRaised(m.env, "JniGetIdentifier"))
        return std::nullopt;
    return static_cast<int>(id);
}

std::optional<std::string> JniJavaSide::getPhoneNum()
{
    return stringGetter("JniGetPhoneNum");
}

std::optional<std::string> JniJavaSide::getModel()
{
    return stringGetter("JniGetModel");
}

std::optional<std::string> JniJavaSide::getGcmKey()
{
    return stringGetter("JniGetGcmKey");
}

// Java does the encoding and the bytes are copied out before the array reference is released. A
// null array from Java gives nullopt, an empty one an empty vector.
std::optional<std::vector<unsigned char>> JniJavaSide::utfEncoding(const std::string& utf8)
{
    jni::JniMethodInfor m;
    if (!jni::getStaticMethodInfo(m, kClass, "JniUTFEncoding", "(Ljava/lang/String;)[B"))
        return std::nullopt;
    jstring text = jni::toJString(m.env, utf8);
    if (!text)
        return std::nullopt;
    jni::LocalRef textRef(m.env, text);
    auto array = static_cast<jbyteArray>(m.env->CallStaticObjectMethod(m.classID, m.methodID, text));
    // The result is looked at only after this check, as it has no meaning when the method threw.
    if (jni::exceptionRaised(m.env, "JniUTFEncoding")) {
        if (array)
            m.env->DeleteLocalRef(array);
        return std::nullopt;
    }
    jni::LocalRef arrayRef(m.env, array);
    return jni::toBytes(m.env, array);
}

// The reverse of utfEncoding: bytes go in as a Java array and text comes back as UTF-8. A null
// pointer with length 0 still reaches Java, as an empty array, while null with a longer length
// fails in toByteArray.
std::optional<std::string> JniJavaSide::utfDecoding(const unsigned char* bytes, std::size_t length)
{
    jni::JniMethodInfor m;
    if (!jni::getStaticMethodInfo(m, kClass, "JniUTFDecoding", "([B)Ljava/lang/String;"))
        return std::nullopt;
    jbyteArray array = jni::toByteArray(m.env, bytes, length);
    if (!array)
        return std::nullopt;
    jni::LocalRef arrayRef(m.env, array);
    auto text = static_cast<jstring>(m.env->CallStaticObjectMethod(m.classID, m.methodID, array));
    if (jni::exceptionRaised(m.env, "JniUTFDecoding")) {
        if (text)
            m.env->DeleteLocalRef(text);
        return std::nullopt;
    }
    jni::LocalRef textRef(m.env, text);
    return jni::toText(m.env, text);
}

// The Java method returns void, so true says only that it was found and came back without an
// exception, not that a page was opened.
bool JniJavaSide::openUrl(const std::string& address)
{
    jni::JniMethodInfor m;
    if (!jni::getStaticMethodInfo(m, kClass, "JniOpenUrl", "(Ljava/lang/String;)V"))
        return false;
    jstring jaddress = jni::toJString(m.env, address);
    if (!jaddress)
        return false;
    jni::LocalRef addressRef(m.env, jaddress);
    m.env->CallStaticVoidMethod(m.classID, m.methodID, jaddress);
    return !jni::exceptionRaised(m.env, "JniOpenUrl");
}

// As with openUrl, the result reports a completed call and nothing about what Java did with the
// argument.
bool JniJavaSide::kakaoRun(int argument)
{
    jni::JniMethodInfor m;
    if (!jni::getStaticMethodInfo(m, kClass, "kakaoRun", "(I)V"))
        return false;
    m.env->CallStaticVoidMethod(m.classID, m.methodID, static_cast<jint>(argument));
    return !jni::exceptionRaised(m.env, "kakaoRun");
}
