/*
 * Checks and tracks outgoing GET requests, passes them to a pluggable transport and posts their
 * answers to the main queue. A request goes through get(), which consults the session tap, checks
 * the address, records an entry under a fresh id and starts the transport with a completion that
 * knows just that id. The completion ends in Impl::finish, which removes the entry under the
 * mutex, so a second completion finds nothing. The destructor closes the client, shuts the
 * transport down and answers what remains. The shared client and the transport factory live in
 * function-local statics that instance() brings together on first use.
 */
#include "platform/Http.hpp"

#include "platform/MainQueue.hpp"
#include "platform/SessionTap.hpp"

#if NOVAREN_HTTP_CURL
#include "platform/HttpCurl.hpp"
#endif

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace nv {
namespace {

std::unique_ptr<HttpClient>& clientSlot()
{
    static std::unique_ptr<HttpClient> slot;
    return slot;
}

HttpTransportFactory& factorySlot()
{
    static HttpTransportFactory factory;
    return factory;
}

// Letters are allowed anywhere in a scheme; digits, '+', '-' and '.' only after the first
// character, so "h2:" has the shape of a scheme and "2h:" does not.
bool schemeCharacter(unsigned char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return first ? letter : letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Refuses anything but an absolute http or https address with a host before a transport sees
// it: whatever the transport, the game server's addresses never reach files or other schemes.
bool allowedAddress(const std::string& url, std::string& why)
{
    for (const char ch : url) {
        // Bytes from 0x80 up would be negative where char is signed and would then pass for
        // control characters, hence the cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) {
            why = "malformed address";
            return false;
        }
    }
    if (url.empty()) {
        why = "malformed address";
        return false;
    }
    const std::size_t colon = url.find(':');
    // The text before the first colon must be shaped like a scheme. "/list" has no colon and fails
    // here, while "localhost:8080" passes and is refused below because "localhost" is not an
    // allowed scheme.
    bool schemeShaped = colon != std::string::npos && colon > 0;
    for (std::size_t i = 0; schemeShaped && i < colon; ++i)
        schemeShaped = schemeCharacter(static_cast<unsigned char>(url[i]), i == 0);
    if (!schemeShaped) {
        why = "address without a scheme";
        return false;
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (scheme != "http" && scheme != "https") {
        why = "scheme not allowed: " + scheme;
        return false;
    }
    // compare() clips at the end of the string, so "http:" is simply unequal here. Once this
    // passes, colon + 3 is at most url.size().
    if (url.compare(colon, 3, "://") != 0) {
        why = "malformed address";
        return false;
    }
    const std::size_t from = colon + 3;
    const std::size_t to = url.find_first_of("/?#", from);
    std::string authority = url.substr(from, to == std::string::npos ? std::string::npos : to - from);
    // User info is cut before the port is looked for: "u:p@host:80" becomes "host:80". Otherwise
    // the colon in "u:p" would be taken for the port's.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    std::string host = authority;
    std::string port;
    // A bracketed host contains colons of its own, so the port is looked for only after the ']':
    // "[::1]:8080" gives host "[::1]" and port "8080".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) {
            why = "malformed address";
            return false;
        }
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                why = "malformed address";
                return false;
            }
            port = authority.substr(close + 2);
        }
    } else if (const std::size_t c = authority.find(':'); c != std::string::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    if (host.empty() || host == "[]") {
        why = "address without a host";
        return false;
    }
    // The length and digit tests come first so that std::stoul can neither throw nor overflow:
    // "65536" gets as far as the value test, "123456" does not. An empty port, as in "host:", is
    // accepted.
    if (port.size() > 5 || (!port.empty() && port.find_first_not_of("0123456789") != std::string::npos) ||
        (!port.empty() && std::stoul(port) > 65535)) {
        why = "malformed address";
        return false;
    }
    return true;
}

} // namespace

// What the client owes: every request sent and not yet answered. Shared with the transports'
// completions, which may outlive the client (a late answer then finds nobody and is dropped).
struct HttpClient::Impl {
    struct Open {
        std::string url;
        std::string tag;
        HttpCallback callback;
        // The cap in force when the request was sent; a later setSettings() does not change it.
        std::size_t limit = 0;
    };

    // Guards settings, open, nextId and closed. The in-flight count is atomic and is read without
    // it.
    std::mutex mutex;
    HttpSettings settings;
    std::unordered_map<std::uint64_t, Open> open;
    std::uint64_t nextId = 1;
    bool closed = false;
    std::atomic<std::size_t> inFlight{0};

    // Called without the mutex held. The count drops after the post, so a request stops counting
    // only once its callback is queued; with an empty callback nothing is posted, but the count
    // still drops.
    void answer(HttpCallback callback, HttpResponse response)
    {
        if (callback) {
            MainQueue::instance().post([cb = std::move(callback), r = std::move(response)]() { cb(r); });
        }
        inFlight.fetch_sub(1);
    }

    // Moving the entry out under the lock decides which of several completions wins. The rest
    // works on the local copy, so the main queue is never entered with the mutex held.
    void finish(std::uint64_t id, HttpResponse response)
    {
        Open o;
        {
            std::lock_guard lock(mutex);
            auto it = open.find(id);
            if (it == open.end())
                return;   // answered already, or cancelled
            o = std::move(it->second);
            open.erase(it);
        }
        response.url = std::move(o.url);
        response.tag = std::move(o.tag);
        // Checked here whatever the transport did. With a limit of 100, a body of 100 bytes passes
        // and one of 101 is dropped and replaced by an error, while the status stays.
        if (response.body.size() > o.limit) {
            response.body.clear();
            response.error = "response larger than " + std::to_string(o.limit) + " bytes";
        }
        answer(std::move(o.callback), std::move(response));
    }
};

std::unique_ptr<HttpTransport> HttpClient::defaultTransport()
{
#if NOVAREN_HTTP_CURL
    return makeCurlTransport();
#else
    return nullptr;
#endif
}

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport)
    : m_impl(std::make_shared<Impl>()), m_transport(std::move(transport))
{
}

// Closing comes first so that no new entry is added during shutdown. The transport is shut down
// with the mutex free, because its completions take it in finish(). Entries it did not answer are
// swapped out and answered here.
HttpClient::~HttpClient()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->closed = true;
    }
    if (m_transport)
        m_transport->shutdown();
    std::unordered_map<std::uint64_t, Impl::Open> left;
    {
        std::lock_guard lock(m_impl->mutex);
        left.swap(m_impl->open);
    }
    for (auto& [id, o] : left) {
        HttpResponse r;
        r.url = std::move(o.url);
        r.tag = std::move(o.tag);
        r.error = "request cancelled";
        m_impl->answer(std::move(o.callback), std::move(r));
    }
    m_transport.reset();
}

HttpClient& HttpClient::instance()
{
    auto& slot = clientSlot();
    if (!slot) {
        const HttpTransportFactory& factory = factorySlot();
        // A factory may return null; the client then exists without a transport and get() answers
        // with an error.
        slot = std::make_unique<HttpClient>(factory ? factory() : defaultTransport());
    }
    return *slot;
}

// A shared client that already exists keeps its transport; the new factory takes effect after
// destroyInstance() or before the first instance().
void HttpClient::setTransportFactory(HttpTransportFactory factory)
{
    factorySlot() = std::move(factory);
}

HttpClient* HttpClient::existing()
{
    return clientSlot().get();
}

void HttpClient::destroyInstance()
{
    clientSlot().reset();
}

void HttpClient::setSettings(const HttpSettings& settings)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->settings = settings;
}

HttpSettings HttpClient::settings() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->settings;
}

void HttpClient::get(const std::string& url, const std::string& tag, HttpCallback callback)
{
    if (SessionTap* tap = sessionTap()) {
        // A replay answers from its file; a recording hears the answer as the game does.
        if (tap->takeHttpRequest(url, tag, callback))
            return;
        if (callback)
            callback = [inner = std::move(callback)](const HttpResponse& r) {
                // The tap is looked up again when the answer is delivered, since the one seen at
                // sending may no longer be set by then.
                if (SessionTap* t = sessionTap())
                    t->httpAnswer(r);
                inner(r);
            };
    }
    // Counted before any path that can reach answer(), which subtracts one each time; the unsigned
    // count would otherwise wrap below zero. A request the tap took is not counted.
    m_impl->inFlight.fetch_add(1);
    // Refusals take the same queue as real answers, so the callback does not run inside get(). The
    // callback is moved out, so each path returns right after calling this.
    const auto refuse = [&](std::string error) {
        HttpResponse r;
        r.url = url;
        r.tag = tag;
        r.error = std::move(error);
        m_impl->answer(std::move(callback), std::move(r));
    };
    std::string why;
    if (!allowedAddress(url, why)) {
        refuse("refused: " + why);
        return;
    }
    std::uint64_t id = 0;
    HttpRequest request;
    {
        std::unique_lock lock(m_impl->mutex);
        if (m_impl->closed) {
            lock.unlock();
            refuse("request cancelled");
            return;
        }
        id = m_impl->nextId++;
        request.url = url;
        request.settings = m_impl->settings;
        // The entry must exist before the transport starts, because a completion may run before
        // start() returns and would find nothing to answer.
        m_impl->open.emplace(id, Impl::Open{url, tag, std::move(callback), request.settings.maxResponseBytes});
    }
    // The weak pointer keeps a completion held by a transport from prolonging the life of Impl;
    // once the client is gone, lock() yields null and the answer is dropped.
    HttpDone done = [weak = std::weak_ptr<Impl>(m_impl), id](HttpResponse r) {
        if (auto impl = weak.lock())
            impl->finish(id, std::move(r));
    };
    if (!m_transport) {
        HttpResponse r;
        r.error = "no HTTP transport in this build";
        done(std::move(r));
        return;
    }
    // Called with the mutex released: a transport that completes at once re-enters finish(), which
    // locks the same non-recursive mutex.
    m_transport->start(std::move(request), std::move(done));
}

std::size_t HttpClient::inFlight() const
{
    return m_impl->inFlight.load();
}

} // namespace nv
