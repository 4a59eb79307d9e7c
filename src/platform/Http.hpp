#pragma once
// The engine's HTTP client: GET requests performed on a worker thread, each answered exactly once
// on the main thread (through MainQueue, so at the next frame step), failures included.
// Addresses come from the game server, so only http and https are allowed and answers are
// size-limited.
//
// The transfer itself is a transport's: libcurl on the desktop, the app's Java side on a phone.
// The client keeps the promises whatever the transport does: addresses are checked before a
// transport sees them, an answer over the byte cap is refused, a request is answered once (a
// second or late answer is dropped), and what is still open when the client goes is answered
// with an error.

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

// One GET handed to a transport, with the settings in force when it was sent.
struct HttpRequest {
    std::string url;   // absolute http or https, checked by the client
    HttpSettings settings;
};

// Finishes one request: status, body and error of the answer (url and tag are the client's).
// Safe to call from any thread, also after the client is gone; only the first call counts.
using HttpDone = std::function<void(HttpResponse)>;

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Starts the transfer; `done` is called when it ends, on any thread, possibly before
    // start() returns. The transport applies the settings' limits while it fetches.
    virtual void start(HttpRequest request, HttpDone done) = 0;
    // Ends every transfer before the client goes; answers after this are dropped.
    virtual void shutdown() {}
};

// Makes the transport of the client instance() creates. Installed by the layer that knows the
// platform (the JNI library on a phone); without one the build's default is used.
using HttpTransportFactory = std::function<std::unique_ptr<HttpTransport>()>;

class HttpClient {
public:
    // The shared client, made on first use with the installed transport.
    static HttpClient& instance();
    // Applies to the shared client made next (an empty factory restores the default).
    static void setTransportFactory(HttpTransportFactory factory);
    // libcurl where the build has it (NOVAREN_HTTP_CURL), else none: every request then fails.
    static std::unique_ptr<HttpTransport> defaultTransport();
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

    // A client of its own over `transport` (null: every request is answered with an error).
    explicit HttpClient(std::unique_ptr<HttpTransport> transport);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;   // shared with the transport's completions
    std::unique_ptr<HttpTransport> m_transport;
};

} // namespace nv
