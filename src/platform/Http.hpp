#pragma once
// The engine's HTTP client: GET requests performed on a worker thread, each answered exactly once
// on the main thread (through MainQueue, so at the next frame step), failures included.
// Addresses come from the game server, so only http and https are allowed and answers are
// size-limited.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nv {

struct HttpResponse {
    std::string url;
    std::string tag;                  // the request's tag, handed back unchanged
    long status = 0;                  // HTTP status; 0 when no HTTP answer arrived
    std::vector<unsigned char> body;  // what arrived (kept on HTTP errors, cleared on transport errors)
    std::string error;                // empty on success; otherwise why the request failed

    // A complete answer with a 2xx status.
    bool succeeded() const { return error.empty() && status >= 200 && status < 300; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

struct HttpSettings {
    std::size_t maxResponseBytes = 4 * 1024 * 1024;
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    long maxRedirects = 5;
};

class HttpClient {
public:
    static HttpClient& instance();
    // The client if one was made, else nullptr (for observers that must not start a worker).
    static HttpClient* existing();
    // Cancels what is in flight (each cancelled request is still answered, with an error, through
    // the main queue), joins the worker and frees the client.
    static void destroyInstance();

    // Applies to requests sent afterwards.
    void setSettings(const HttpSettings& settings);
    HttpSettings settings() const;

    // Queues a GET request. The callback runs on the main thread when MainQueue is drained, once.
    void get(const std::string& url, const std::string& tag, HttpCallback callback);

    // Requests sent and not yet handed to the main queue.
    std::size_t inFlight() const;

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace nv
