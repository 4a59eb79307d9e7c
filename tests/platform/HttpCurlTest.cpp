/*
 * Runs the shared nv::HttpClient over real sockets against a small server on loopback, with no
 * transport installed by the tests. The path in the address picks what the server does: answer,
 * redirect, send too much or stay silent. Finished requests wait in the main queue until the test
 * thread drains it, and the fixture notes on which thread each callback ran. Most tests start a
 * server, call get(), and let expectDeliveredOnDrain() wait, drain and check the count before they
 * look at the answers.
 */
#include "platform/Http.hpp"
#include "platform/MainQueue.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A small HTTP/1.1 server on loopback. Each path picks a behaviour; every connection gets its
// own thread so a silent answer does not hold up the others.
class LoopbackServer {
public:
    // Binds to port 0 so the kernel picks a free port, then reads the number back with
    // getsockname(). The socket is listening before the accept thread starts, so url() works and
    // connections queue up as soon as the constructor returns.
    LoopbackServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0)
            std::abort();
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackServer()
    {
        // The order matters. The flag ends the accept loop and any silent answer; the acceptor is
        // joined first because it alone adds to m_connections, so the list is stable while its
        // threads are joined. The listening socket is closed last, when nobody polls it any more.
        m_stop = true;
        m_acceptor.join();
        for (auto& t : m_connections)
            t.join();
        ::close(m_listen);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Goes up once a request has been read and before its answer is sent, so a test can tell that
    // even a silent request has arrived.
    int requestsSeen() const { return m_requests.load(); }

    // Size of both /big answers; tests set their limits below it or exactly at it.
    static constexpr std::size_t kBigBody = 5000;

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // Wakes every 20 ms to look at m_stop; a blocking accept() would keep the destructor
            // waiting for a connection that may never come.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd >= 0)
                m_connections.emplace_back([this, fd] { serve(fd); });
        }
    }

    void sendAll(int fd, const std::string& s)
    {
        std::size_t done = 0;
        while (done < s.size()) {
            // The client may hang up in the middle of a body, for instance over the size limit.
            // MSG_NOSIGNAL turns that into an error return; otherwise SIGPIPE would end the whole
            // test program.
            const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            // send() may take only part of the data, so the loop goes on from where it stopped.
            done += static_cast<std::size_t>(n);
        }
    }

    // The length is taken from the body, so the 27 bytes of the /missing page announce 27. Text in
    // extra must be whole header lines, each with its own \r\n, because the next header follows
    // directly.
    static std::string response(const std::string& statusLine, const std::string& body, const std::string& extra = "")
    {
        return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra
               + "Connection: close\r\n\r\n" + body;
    }

    void serve(int fd)
    {
        std::string request;
        char buf[1024];
        // The header may come in several pieces, so it reads on until the blank line that ends it.
        // A closed connection or a stopping server ends the loop too, with whatever has come so
        // far.
        while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        ++m_requests;
        // The path lies between the first two spaces: in "GET /big HTTP/1.1" they are at 3 and 8,
        // so 8 - 3 - 1 = 4 characters from position 4 give "/big". Without any space the path is
        // empty and falls through to the 400 answer.
        const auto sp1 = request.find(' ');
        const auto sp2 = request.find(' ', sp1 + 1);
        const std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);

        if (path == "/picture") {
            sendAll(fd, response("200 OK", std::string(3000, 'P'), "Content-Type: image/png\r\n"));
        } else if (path == "/missing") {
            sendAll(fd, response("404 Not Found", "<html>no such notice</html>"));
        } else if (path == "/big") {
            sendAll(fd, response("200 OK", std::string(kBigBody, 'B')));
        } else if (path == "/big-unsized") {
            // No length announced: the limit must hold while the bytes stream in.
            sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(kBigBody, 'U'));
        } else if (path == "/moved") {
            // A relative target, so following it brings a second request to this same server.
            sendAll(fd, response("302 Found", "", "Location: /picture\r\n"));
        } else if (path == "/moved-elsewhere") {
            sendAll(fd, response("302 Found", "", "Location: ftp://127.0.0.1/secret\r\n"));
        } else if (path == "/silent") {
            // Keeps the connection open without sending a byte until the server is destroyed, so
            // only the client can end the request earlier.
            while (!m_stop)
                std::this_thread::sleep_for(10ms);
        } else {
            sendAll(fd, response("400 Bad Request", ""));
        }
        ::close(fd);
    }

    int m_listen = -1;
    unsigned short m_port = 0;
    // Set by the test thread and read by the acceptor and all connection threads, hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

// A port with nothing listening on it.
unsigned short closedPort()
{
    // Binds to port 0 to get a free number from the kernel, never calls listen(), and closes the
    // socket again, so a connection to that port is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

struct Answer {
    nv::HttpResponse response;
    // The thread the callback ran on, not the one that fetched the answer.
    std::thread::id thread;
};

// Works on the shared client and the shared main queue, and rebuilds both around each test so that
// settings and waiting answers do not leak into the next one.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        // The proxy exception above is in place before the client is built, so loopback requests
        // do not go to a proxy named in the environment.
        nv::HttpClient::destroyInstance();
        nv::MainQueue::destroyInstance();
        nv::HttpSettings s;
        s.connectTimeout = 5s;
        // Shorter than the 30 s in waitUntilAnswered(), so a stuck request comes back as a timeout
        // answer before the wait gives up.
        s.totalTimeout = 20s;
        nv::HttpClient::instance().setSettings(s);
    }
    void TearDown() override
    {
        // Client first: it queues answers for open requests while it is destroyed.
        nv::HttpClient::destroyInstance();
        nv::MainQueue::destroyInstance();
    }

    nv::HttpCallback collect()
    {
        return [this](const nv::HttpResponse& r) { answers.push_back({r, std::this_thread::get_id()}); };
    }

    // Waits (without draining) until the client has handed every answer to the main queue.
    static bool waitUntilAnswered(std::chrono::milliseconds limit = 30s)
    {
        // The steady clock keeps the limit right even if the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (nv::HttpClient::instance().inFlight() != 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // The answers only arrive through a drain on this thread, and each request gets one.
    void expectDeliveredOnDrain(std::size_t count)
    {
        ASSERT_TRUE(waitUntilAnswered());
        EXPECT_TRUE(answers.empty()) << "answered before the main queue was drained";
        nv::MainQueue::instance().drain();
        ASSERT_EQ(answers.size(), count);
        for (const auto& a : answers)
            EXPECT_EQ(a.thread, std::this_thread::get_id());
        // A second drain would bring out a duplicate answer that was queued behind the first.
        nv::MainQueue::instance().drain();
        EXPECT_EQ(answers.size(), count) << "a request was answered twice";
    }

    // Needs no lock, since callbacks run on the test thread that drains the queue.
    std::vector<Answer> answers;
};

TEST_F(HttpTest, SuccessCarriesStatusBodyAndTag)
{
    LoopbackServer server;
    nv::HttpClient::instance().get(server.url("/picture"), "tag1", collect());
    expectDeliveredOnDrain(1);
    const auto& r = answers[0].response;
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.tag, "tag1");
    EXPECT_EQ(r.url, server.url("/picture"));
    EXPECT_EQ(r.body.size(), 3000u);
    EXPECT_EQ(r.error, "");
}

TEST_F(HttpTest, SeveralRequestsAtOnceAreEachAnsweredWithTheirOwnTag)
{
    LoopbackServer server;
    auto& http = nv::HttpClient::instance();
    http.get(server.url("/picture"), "tag1", collect());
    http.get(server.url("/missing"), "tag2", collect());
    http.get(server.url("/picture"), "tag3", collect());
    expectDeliveredOnDrain(3);
    std::vector<std::string> tags;
    // The requests run side by side and may finish in any order, so the status is looked up by tag
    // and the tags are sorted before comparing.
    for (const auto& a : answers) {
        tags.push_back(a.response.tag);
        EXPECT_EQ(a.response.status, a.response.tag == "tag2" ? 404 : 200) << a.response.tag;
    }
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<std::string>{"tag1", "tag2", "tag3"}));
}

TEST_F(HttpTest, HttpErrorKeepsStatusAndBody)
{
    LoopbackServer server;
    nv::HttpClient::instance().get(server.url("/missing"), "tag2", collect());
    expectDeliveredOnDrain(1);
    const auto& r = answers[0].response;
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "<html>no such notice</html>");
    // An HTTP error sets the error text as well as keeping the page the server sent.
    EXPECT_NE(r.error, "");
}

TEST_F(HttpTest, ConnectionRefusedIsAnsweredAsAFailure)
{
    nv::HttpClient::instance().get("http://127.0.0.1:" + std::to_string(closedPort()) + "/x", "tag3", collect());
    expectDeliveredOnDrain(1);
    const auto& r = answers[0].response;
    EXPECT_FALSE(r.succeeded());
    // Status 0 means no HTTP answer came at all, unlike a 404.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.tag, "tag3");
    EXPECT_NE(r.error, "");
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpTest, AnswersOverTheSizeLimitAreRefusedWithOrWithoutALength)
{
    LoopbackServer server;
    auto& http = nv::HttpClient::instance();
    // Changes a copy of the current settings, so the timeouts from SetUp() stay as they are.
    auto s = http.settings();
    s.maxResponseBytes = 1000;
    http.setSettings(s);
    // All three bodies exceed 1000 bytes: 5000 with a length, 5000 without one, and 3000 with one.
    http.get(server.url("/big"), "sized", collect());
    http.get(server.url("/big-unsized"), "unsized", collect());
    http.get(server.url("/picture"), "over too", collect());
    expectDeliveredOnDrain(3);
    for (const auto& a : answers) {
        SCOPED_TRACE(a.response.tag);
        EXPECT_FALSE(a.response.succeeded());
        EXPECT_TRUE(a.response.body.empty());
        EXPECT_NE(a.response.error.find("larger than 1000"), std::string::npos) << a.response.error;
    }

    // Exactly at the limit is fine.
    answers.clear();
    // The list was emptied first because expectDeliveredOnDrain() insists on finding no answers
    // before its drain. The limit now equals the 5000 bytes that are sent.
    s.maxResponseBytes = LoopbackServer::kBigBody;
    http.setSettings(s);
    http.get(server.url("/big-unsized"), "at limit", collect());
    expectDeliveredOnDrain(1);
    EXPECT_TRUE(answers[0].response.succeeded()) << answers[0].response.error;
    EXPECT_EQ(answers[0].response.body.size(), LoopbackServer::kBigBody);
}

TEST_F(HttpTest, ASilentServerRunsIntoTheTimeout)
{
    LoopbackServer server;
    auto& http = nv::HttpClient::instance();
    auto s = http.settings();
    // The server never answers this path, so only this limit can end the request, long before the
    // 30 s wait runs out.
    s.totalTimeout = 300ms;
    http.setSettings(s);
    http.get(server.url("/silent"), "tag1", collect());
    expectDeliveredOnDrain(1);
    const auto& r = answers[0].response;
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpTest, OnlyHttpAndHttpsAddressesAreFetched)
{
    LoopbackServer server;
    auto& http = nv::HttpClient::instance();
    const std::vector<std::string> refused = {
        "file:///etc/passwd", "ftp://127.0.0.1/notice.png", "gopher://127.0.0.1/", "127.0.0.1/no-scheme", "", "http//broken",
    };
    // The address doubles as the tag, so a failing check names the entry it is about.
    for (const auto& url : refused)
        http.get(url, url, collect());
    expectDeliveredOnDrain(refused.size());
    for (const auto& a : answers) {
        EXPECT_FALSE(a.response.succeeded()) << a.response.tag;
        EXPECT_EQ(a.response.error.rfind("refused", 0), 0u) << a.response.tag << ": " << a.response.error;
    }

    // Redirects are followed, but only to http or https.
    answers.clear();
    http.get(server.url("/moved"), "moved", collect());
    http.get(server.url("/moved-elsewhere"), "elsewhere", collect());
    expectDeliveredOnDrain(2);
    for (const auto& a : answers) {
        if (a.response.tag == "moved") {
            EXPECT_TRUE(a.response.succeeded()) << a.response.error;
            // The 3000 bytes are those of /picture, which shows that the redirect was followed to
            // its target.
            EXPECT_EQ(a.response.body.size(), 3000u);
        } else {
            // The address given to get() was a good one here; it is the ftp target of the redirect
            // that makes the request fail.
            EXPECT_FALSE(a.response.succeeded());
        }
    }
}

TEST_F(HttpTest, DestroyingTheClientAnswersWhatIsStillInFlight)
{
    LoopbackServer server;
    nv::HttpClient::instance().get(server.url("/silent"), "tag1", collect());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Waits until the server has read the request, so the client is destroyed while it is truly
    // waiting for an answer and not before it has connected.
    while (server.requestsSeen() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(server.requestsSeen(), 1);
    nv::HttpClient::destroyInstance();   // joins the worker
    // Destroying the client only queues the answer; the callback still waits for the drain.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(nv::MainQueue::instance().drain(), 1u);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].response.tag, "tag1");
    EXPECT_FALSE(answers[0].response.succeeded());
    EXPECT_NE(answers[0].response.error, "");
}

} // namespace
