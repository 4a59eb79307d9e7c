#include "platform/Http.hpp"

#include "platform/SessionTap.hpp"

#include "platform/Log.hpp"
#include "platform/MainQueue.hpp"

#include <curl/curl.h>

#include <atomic>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

namespace nv {
namespace {

std::unique_ptr<HttpClient>& clientSlot()
{
    static std::unique_ptr<HttpClient> slot;
    return slot;
}

// Refuses anything but an absolute http or https address before it reaches the transfer code.
bool allowedScheme(const std::string& url, std::string& why)
{
    CURLU* u = curl_url();
    if (!u) {
        why = "out of memory";
        return false;
    }
    bool ok = false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        why = "malformed address";
    } else {
        char* scheme = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) {
            const std::string s = scheme;
            ok = s == "http" || s == "https";
            if (!ok)
                why = "scheme not allowed: " + s;
        } else {
            why = "address without a scheme";
        }
        curl_free(scheme);
    }
    curl_url_cleanup(u);
    return ok;
}

} // namespace

struct HttpClient::Impl {
    struct Request {
        std::string url;
        std::string tag;
        HttpCallback callback;
        HttpSettings settings;
    };

    struct Transfer {
        CURL* easy = nullptr;
        HttpResponse response;
        HttpCallback callback;
        std::size_t limit = 0;
        bool overLimit = false;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    mutable std::mutex mutex;
    HttpSettings settings;
    std::vector<Request> incoming;
    bool stopping = false;
    std::atomic<std::size_t> inFlight{0};
    CURLM* multi = nullptr;
    std::list<Transfer> active;   // list: transfers keep their address while curl holds it
    std::thread worker;

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->response.body.size() + n > t->limit) {
            t->overLimit = true;
            return 0;   // makes curl stop with a write error
        }
        t->response.body.insert(t->response.body.end(), data, data + n);
        return n;
    }

    void answer(HttpCallback callback, HttpResponse response)
    {
        if (callback) {
            MainQueue::instance().post([cb = std::move(callback), r = std::move(response)]() { cb(r); });
        }
        inFlight.fetch_sub(1);
    }

    void start(Request&& req)
    {
        Transfer& t = active.emplace_back();
        t.response.url = std::move(req.url);
        t.response.tag = std::move(req.tag);
        t.callback = std::move(req.callback);
        t.limit = req.settings.maxResponseBytes;
        t.easy = curl_easy_init();
        if (!t.easy) {
            t.response.error = "cannot create a transfer";
            finish(std::prev(active.end()));
            return;
        }
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.response.url.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, req.settings.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, req.settings.maxRedirects);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(req.settings.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(req.settings.totalTimeout.count()));
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "novaren/0.1");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            t.response.error = "cannot start the transfer";
            finish(std::prev(active.end()));
        }
    }

    void finish(std::list<Transfer>::iterator it)
    {
        if (it->easy) {
            curl_multi_remove_handle(multi, it->easy);
            curl_easy_cleanup(it->easy);
            it->easy = nullptr;
        }
        HttpCallback cb = std::move(it->callback);
        HttpResponse r = std::move(it->response);
        active.erase(it);
        answer(std::move(cb), std::move(r));
    }

    void complete(Transfer& t, CURLcode result)
    {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.response.status = status;
        if (result == CURLE_OK) {
            if (status < 200 || status >= 300)
                t.response.error = "HTTP status " + std::to_string(status);
        } else {
            t.response.body.clear();
            if (t.overLimit || result == CURLE_FILESIZE_EXCEEDED)
                t.response.error = "response larger than " + std::to_string(t.limit) + " bytes";
            else if (t.errorBuffer[0])
                t.response.error = t.errorBuffer;
            else
                t.response.error = curl_easy_strerror(result);
        }
        for (auto it = active.begin(); it != active.end(); ++it) {
            if (&*it == &t) {
                finish(it);
                return;
            }
        }
    }

    void run()
    {
        for (;;) {
            std::vector<Request> batch;
            bool stop;
            {
                std::lock_guard lock(mutex);
                batch.swap(incoming);
                stop = stopping;
            }
            if (stop) {
                for (auto& req : batch) {
                    HttpResponse r;
                    r.url = std::move(req.url);
                    r.tag = std::move(req.tag);
                    r.error = "request cancelled";
                    answer(std::move(req.callback), std::move(r));
                }
                while (!active.empty()) {
                    active.front().response.body.clear();
                    active.front().response.error = "request cancelled";
                    finish(active.begin());
                }
                return;
            }
            for (auto& req : batch)
                start(std::move(req));

            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                const CURLcode result = msg->data.result;
                if (t)
                    complete(*t, result);
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

HttpClient::HttpClient() : m_impl(std::make_unique<Impl>())
{
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_impl->multi = curl_multi_init();
    m_impl->worker = std::thread([impl = m_impl.get()] { impl->run(); });
}

HttpClient::~HttpClient()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    curl_multi_wakeup(m_impl->multi);
    if (m_impl->worker.joinable())
        m_impl->worker.join();
    curl_multi_cleanup(m_impl->multi);
}

HttpClient& HttpClient::instance()
{
    auto& slot = clientSlot();
    if (!slot)
        slot.reset(new HttpClient());
    return *slot;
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
                if (SessionTap* t = sessionTap())
                    t->httpAnswer(r);
                inner(r);
            };
    }
    m_impl->inFlight.fetch_add(1);
    std::string why;
    if (!allowedScheme(url, why)) {
        HttpResponse r;
        r.url = url;
        r.tag = tag;
        r.error = "refused: " + why;
        m_impl->answer(std::move(callback), std::move(r));
        return;
    }
    {
        std::unique_lock lock(m_impl->mutex);
        if (m_impl->stopping) {
            lock.unlock();
            HttpResponse r;
            r.url = url;
            r.tag = tag;
            r.error = "request cancelled";
            m_impl->answer(std::move(callback), std::move(r));
            return;
        }
        m_impl->incoming.push_back({url, tag, std::move(callback), m_impl->settings});
    }
    curl_multi_wakeup(m_impl->multi);
}

std::size_t HttpClient::inFlight() const
{
    return m_impl->inFlight.load();
}

} // namespace nv
