/*
 * Runs HTTP transfers through one libcurl multi handle on a dedicated worker thread. Callers of
 * start() only append to a mutex-guarded inbox and wake the worker, which turns each entry into a
 * Transfer, drives them all together and reports each result through its completion. The easy
 * handles and the list of active transfers belong to the worker alone, so they need no lock.
 * Shutdown sets a flag under the same mutex, wakes the worker and joins it; before leaving, the
 * worker answers whatever is waiting or running as cancelled.
 */
#include "platform/HttpCurl.hpp"

#include <curl/curl.h>

#include <iterator>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace nv {
namespace {

class CurlTransport final : public HttpTransport {
public:
    CurlTransport()
    {
        static std::once_flag curlReady;
        std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_multi = curl_multi_init();
        // Started last, because run() uses the multi handle at once.
        m_worker = std::thread([this] { run(); });
    }

    ~CurlTransport() override
    {
        // The worker must have ended before the multi handle it polls is freed.
        shutdown();
        curl_multi_cleanup(m_multi);
    }

    void start(HttpRequest request, HttpDone done) override
    {
        {
            std::unique_lock lock(m_mutex);
            if (m_stopping) {
                // The completion runs foreign code, so the lock is released before it is called.
                lock.unlock();
                HttpResponse r;
                r.error = "request cancelled";
                done(std::move(r));
                return;
            }
            m_incoming.push_back({std::move(request), std::move(done)});
        }
        curl_multi_wakeup(m_multi);
    }

    // Can be called repeatedly: the client calls it and the destructor calls it again, when the
    // thread is no longer joinable. It must not be called from a completion on the worker, which
    // cannot join itself.
    void shutdown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        curl_multi_wakeup(m_multi);
        if (m_worker.joinable())
            m_worker.join();
    }

private:
    struct Incoming {
        HttpRequest request;
        HttpDone done;
    };

    // curl holds raw pointers to this object and its error buffer, so it must stay in place until
    // the easy handle is cleaned up.
    struct Transfer {
        CURL* easy = nullptr;
        std::string url;
        HttpResponse response;
        HttpDone done;
        std::size_t limit = 0;
        // Tells a stop caused by the size cap from other write errors, since curl reports both
        // with the same code.
        bool overLimit = false;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Tested before appending, so the body never grows past the limit: with 8 bytes held and a
        // limit of 10, a chunk of 3 is refused whole.
        if (t->response.body.size() + n > t->limit) {
            t->overLimit = true;
            return 0;   // makes curl stop with a write error
        }
        t->response.body.insert(t->response.body.end(), data, data + n);
        return n;
    }

    // Runs on the worker. If setup fails, the transfer still goes through finish(), so its
    // completion is called.
    void begin(Incoming&& in)
    {
        Transfer& t = m_active.emplace_back();
        t.url = std::move(in.request.url);
        t.done = std::move(in.done);
        const HttpSettings& settings = in.request.settings;
        t.limit = settings.maxResponseBytes;
        t.easy = curl_easy_init();
        if (!t.easy) {
            t.response.error = "cannot create a transfer";
            finish(std::prev(m_active.end()));
            return;
        }
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // The client checks only the first address; this holds redirect targets to the same two
        // schemes.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // With zero or fewer redirects allowed, none is followed, and a 302 is then reported as
        // "HTTP status 302".
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, settings.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, settings.maxRedirects);
        // Keeps curl from using signals for timeouts, which does not suit a process with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeout.count()));
        // Ends a transfer early when the server announces a size over the limit; onBody covers
        // answers whose size is not known beforehand.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "novaren/0.1");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransport::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
            t.response.error = "cannot start the transfer";
            finish(std::prev(m_active.end()));
        }
    }

    // The handle is detached and freed while its Transfer still exists. The completion and
    // response are then moved out, because erasing destroys them, and the completion runs last,
    // when the list no longer holds the transfer.
    void finish(std::list<Transfer>::iterator it)
    {
        if (it->easy) {
            curl_multi_remove_handle(m_multi, it->easy);
            curl_easy_cleanup(it->easy);
            it->easy = nullptr;
        }
        HttpDone done = std::move(it->done);
        HttpResponse r = std::move(it->response);
        m_active.erase(it);
        done(std::move(r));
    }

    void complete(Transfer& t, CURLcode result)
    {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.response.status = status;
        if (result == CURLE_OK) {
            // An HTTP error keeps its body: a 404 page arrives together with "HTTP status 404".
            // Transport failures below drop the partial body.
            if (status < 200 || status >= 300)
                t.response.error = "HTTP status " + std::to_string(status);
        } else {
            t.response.body.clear();
            // The cap is tested first, as curl's own text would only speak of a failed write.
            // After that, the detailed error buffer is preferred to the general text for the code.
            if (t.overLimit || result == CURLE_FILESIZE_EXCEEDED)
                t.response.error = "response larger than " + std::to_string(t.limit) + " bytes";
            else if (t.errorBuffer[0])
                t.response.error = t.errorBuffer;
            else
                t.response.error = curl_easy_strerror(result);
        }
        // finish() needs an iterator, while curl hands back only the address, so the entry is
        // found by comparing addresses.
        for (auto it = m_active.begin(); it != m_active.end(); ++it) {
            if (&*it == &t) {
                finish(it);
                return;
            }
        }
    }

    void run()
    {
        for (;;) {
            std::vector<Incoming> batch;
            bool stop;
            {
                std::lock_guard lock(m_mutex);
                // Taking the inbox and the flag under one lock means that a batch seen with stop
                // set is the last: start() adds nothing after that.
                batch.swap(m_incoming);
                stop = m_stopping;
            }
            if (stop) {
                for (auto& in : batch) {
                    HttpResponse r;
                    r.error = "request cancelled";
                    in.done(std::move(r));
                }
                while (!m_active.empty()) {
                    // Data received so far is discarded, so a cancelled request carries only its
                    // error.
                    m_active.front().response.body.clear();
                    m_active.front().response.error = "request cancelled";
                    finish(m_active.begin());
                }
                return;
            }
            for (auto& in : batch)
                begin(std::move(in));

            int running = 0;
            curl_multi_perform(m_multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &queued)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                // Copied before complete(), because removing the easy handle from the multi handle
                // invalidates the message.
                const CURLcode result = msg->data.result;
                if (t)
                    complete(*t, result);
            }
            // Sleeps until there is socket activity, a curl timeout, a wakeup or one second has
            // passed. A wakeup sent before the poll begins makes it return at once, so a request
            // queued after the swap above is not left waiting.
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
    }

    // Guards m_incoming and m_stopping, the two members that callers and the worker both change or
    // read while running.
    std::mutex m_mutex;
    std::vector<Incoming> m_incoming;
    bool m_stopping = false;
    CURLM* m_multi = nullptr;
    std::list<Transfer> m_active;   // list: transfers keep their address while curl holds it
    std::thread m_worker;
};

} // namespace

std::unique_ptr<HttpTransport> makeCurlTransport()
{
    return std::make_unique<CurlTransport>();
}

} // namespace nv
