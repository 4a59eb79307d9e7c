/*
 * Carries HTTP requests to Java and brings each answer back to the callback that waits for it. A
 * request is stored under a fresh id, the id travels through httpGet, and deliverHttpAnswer uses
 * it to find the callback again. The table of waiting requests is shared by all transports and
 * locked, as answers can come in on other threads. Whoever removes an entry gets its callback, so
 * it runs at most once.
 */
#include "net/jni/JniHttp.hpp"

#include "net/HVNetworkBrg.hpp"
#include "net/jni/JniHelper.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace jni {
namespace {

class JavaHttpTransport;

// Requests the Java side holds, by the id it answers with. Global because the answer arrives
// through a static native method that knows nothing but the id.
struct Pending {
    // Only compared in shutdown() to find a transport's own entries, never dereferenced.
    const JavaHttpTransport* owner = nullptr;
    nv::HttpDone done;
};
std::mutex g_mutex;
std::unordered_map<jlong, Pending> g_pending;
jlong g_nextId = 1;

jint clampToInt(long long v)
{
    // Negative values become 0 and values above INT_MAX become INT_MAX, instead of wrapping in the
    // cast.
    return static_cast<jint>(std::clamp<long long>(v, 0, INT_MAX));
}

// Hands the callback out so that it runs after the lock is released; a callback that starts
// another request would otherwise block on g_mutex.
nv::HttpDone take(jlong id)
{
    std::lock_guard lock(g_mutex);
    auto it = g_pending.find(id);
    if (it == g_pending.end())
        return nullptr;
    nv::HttpDone done = std::move(it->second.done);
    g_pending.erase(it);
    return done;
}

class JavaHttpTransport final : public nv::HttpTransport {
public:
    ~JavaHttpTransport() override { shutdown(); }

    void start(nv::HttpRequest request, nv::HttpDone done) override
    {
        jlong id = 0;
        {
            std::lock_guard lock(g_mutex);
            id = g_nextId++;
            // Stored before Java is called, because the answer may arrive before that call
            // returns.
            g_pending.emplace(id, Pending{this, std::move(done)});
        }
        if (!call(id, request)) {
            // Empty if an answer or a shutdown has already removed the entry; the error is then
            // not reported.
            if (nv::HttpDone d = take(id)) {
                nv::HttpResponse r;
                r.error = "cannot start the transfer";
                d(std::move(r));
            }
        }
    }

    // The Java side's threads run out on their own timeouts; what they answer later is dropped.
    void shutdown() override
    {
        std::lock_guard lock(g_mutex);
        for (auto it = g_pending.begin(); it != g_pending.end();)
            it = it->second.owner == this ? g_pending.erase(it) : std::next(it);
    }

private:
    static bool call(jlong id, const nv::HttpRequest& request)
    {
        JniMethodInfor m;
        if (!getStaticMethodInfo(m, HVNetworkBrg::kJavaClass, "httpGet", "(JLjava/lang/String;IIII)Z"))
            return false;
        jstring url = toJString(m.env, request.url);
        if (!url)
            return false;
        LocalRef urlRef(m.env, url);
        const nv::HttpSettings& s = request.settings;
        const jboolean started = m.env->CallStaticBooleanMethod(
            m.classID, m.methodID, id, url, static_cast<jint>(std::min<std::size_t>(s.maxResponseBytes, INT_MAX)),
            clampToInt(s.connectTimeout.count()), clampToInt(s.totalTimeout.count()), clampToInt(s.maxRedirects));
        if (exceptionRaised(m.env, "httpGet"))
            return false;
        return started == JNI_TRUE;
    }
};

} // namespace

std::unique_ptr<nv::HttpTransport> makeJavaHttpTransport()
{
    return std::make_unique<JavaHttpTransport>();
}

void deliverHttpAnswer(jlong id, nv::HttpResponse response)
{
    if (nv::HttpDone done = take(id))
        done(std::move(response));
}

} // namespace jni
