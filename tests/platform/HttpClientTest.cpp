/*
 * Tests nv::HttpClient without a network. A fake transport files each request and its done
 * callback in a shared log, and the test calls those callbacks itself, in the number, order and
 * thread it wants. An answer goes from the done callback through the client to the main queue, and
 * reaches the fixture's list only when drain() runs. So a test makes a client, calls get(),
 * answers through the log, drains, and then looks at what was collected.
 */
#include "platform/Http.hpp"
#include "platform/MainQueue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Keeps what it was handed; the test decides when and how often each request is answered.
struct FakeLog {
    std::mutex mutex;
    // Parallel lists: dones[i] answers requests[i], because start() appends to both under one
    // lock.
    std::vector<nv::HttpRequest> requests;
    std::vector<nv::HttpDone> dones;
    int shutdowns = 0;
};

class FakeTransport : public nv::HttpTransport {
public:
    explicit FakeTransport(std::shared_ptr<FakeLog> log) : m_log(std::move(log)) {}
    void start(nv::HttpRequest request, nv::HttpDone done) override
    {
        std::lock_guard lock(m_log->mutex);
        m_log->requests.push_back(std::move(request));
        m_log->dones.push_back(std::move(done));
    }
    // Only counts the call and leaves the recorded callbacks alone, so any answer to an open
    // request after this comes from the client itself.
    void shutdown() override { ++m_log->shutdowns; }

private:
    // Shared with the fixture, so the test can still read the log and call late callbacks once the
    // client has destroyed this transport.
    std::shared_ptr<FakeLog> m_log;
};

nv::HttpResponse answerWith(long status, std::size_t bodyBytes, std::string error = "")
{
    nv::HttpResponse r;
    r.status = status;
    r.body.assign(bodyBytes, 'x');
    r.error = std::move(error);
    return r;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { nv::MainQueue::destroyInstance(); }
    void TearDown() override
    {
        // The client goes before the queue, since it posts an answer for every open request while
        // going away.
        client.reset();
        // The installed factory holds this test's log; clearing it keeps the next shared client
        // from using it.
        nv::HttpClient::setTransportFactory(nullptr);
        nv::HttpClient::destroyInstance();
        nv::MainQueue::destroyInstance();
    }

    nv::HttpClient& make()
    {
        client = std::make_unique<nv::HttpClient>(std::make_unique<FakeTransport>(log));
        return *client;
    }

    nv::HttpCallback collect()
    {
        // Copies the response, as the reference is only good during the call. The callback holds
        // the fixture, so it must not run after the test has ended.
        return [this](const nv::HttpResponse& r) { answers.push_back(r); };
    }

    std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
    std::unique_ptr<nv::HttpClient> client;
    std::vector<nv::HttpResponse> answers;
};

TEST_F(HttpClientTest, AnswersFromAnyThreadReachTheMainQueueOnceWithUrlAndTag)
{
    auto& http = make();
    nv::HttpSettings s;
    s.maxResponseBytes = 100;
    s.maxRedirects = 2;
    http.setSettings(s);
    http.get("http://pictures.example/a.png", "a", collect());
    http.get("HTTPS://pictures.example:8443/b.png?x=1", "b", collect());
    ASSERT_EQ(log->requests.size(), 2u);
    EXPECT_EQ(log->requests[0].url, "http://pictures.example/a.png");
    EXPECT_EQ(log->requests[0].settings.maxResponseBytes, 100u);
    EXPECT_EQ(log->requests[1].settings.maxRedirects, 2);
    EXPECT_EQ(http.inFlight(), 2u);

    // The transport answers on threads of its own, and answers the first request twice.
    std::thread([&] {
        log->dones[0](answerWith(200, 10));
        log->dones[0](answerWith(500, 0, "second answer"));
        log->dones[1](answerWith(404, 7));
    }).join();
    // A request stops counting as in flight once the transport has answered, even though its
    // callback has not run yet.
    EXPECT_EQ(http.inFlight(), 0u);
    EXPECT_TRUE(answers.empty()) << "answered outside the main queue";
    // Three done calls give two queued answers: the 500 for the first request is dropped.
    EXPECT_EQ(nv::MainQueue::instance().drain(), 2u);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].tag, "a");
    EXPECT_EQ(answers[0].url, "http://pictures.example/a.png");
    EXPECT_TRUE(answers[0].succeeded());
    EXPECT_EQ(answers[0].body.size(), 10u);
    EXPECT_EQ(answers[1].tag, "b");
    EXPECT_EQ(answers[1].status, 404);
    EXPECT_EQ(answers[1].body.size(), 7u) << "an HTTP error keeps its body";
}

TEST_F(HttpClientTest, TheByteCapHoldsWhateverTheTransportDelivers)
{
    auto& http = make();
    nv::HttpSettings s;
    s.maxResponseBytes = 50;
    http.setSettings(s);
    http.get("http://h/over", "over", collect());
    http.get("http://h/at", "at", collect());
    http.get("http://h/error-over", "error-over", collect());
    log->dones[0](answerWith(200, 51));
    log->dones[1](answerWith(200, 50));
    // The cap wins over the rule that an HTTP error keeps its body: 51 bytes against a limit of 50
    // leaves none.
    log->dones[2](answerWith(404, 51));
    nv::MainQueue::instance().drain();
    ASSERT_EQ(answers.size(), 3u);
    for (const auto& r : {answers[0], answers[2]}) {
        SCOPED_TRACE(r.tag);
        EXPECT_FALSE(r.succeeded());
        EXPECT_TRUE(r.body.empty());
        EXPECT_EQ(r.error, "response larger than 50 bytes");
    }
    EXPECT_TRUE(answers[1].succeeded()) << answers[1].error;
    EXPECT_EQ(answers[1].body.size(), 50u);
}

TEST_F(HttpClientTest, AddressesOtherThanHttpAndHttpsNeverReachTheTransport)
{
    auto& http = make();
    // Each entry breaks one part of an address, such as the scheme, the slashes, the host, the
    // port (99999 is above 65535) or the closing bracket. The line break in the header case would
    // end the request line early.
    const std::vector<std::string> refused = {
        "", "file:///etc/passwd", "ftp://127.0.0.1/notice.png", "javascript:alert(1)", "127.0.0.1/no-scheme",
        "http//broken", "http:/one-slash", "https://", "http:///path", "http://user@/x", "http://h:99999/",
        "http://h:8o/", "http://bad host/", "http://h/\r\nX-Injected: 1", "http://[::1/", "1http://h/",
    };
    for (const auto& url : refused)
        http.get(url, url, collect());
    EXPECT_TRUE(log->requests.empty());
    // A refusal is still an answer and takes the same way through the main queue.
    EXPECT_EQ(nv::MainQueue::instance().drain(), refused.size());
    ASSERT_EQ(answers.size(), refused.size());
    for (const auto& r : answers) {
        EXPECT_FALSE(r.succeeded()) << r.tag;
        // rfind with position 0 can match only at the start, so this is a prefix check.
        EXPECT_EQ(r.error.rfind("refused: ", 0), 0u) << r.tag << ": " << r.error;
    }

    const std::vector<std::string> allowed = {
        "http://h", "https://h.example/a/b.png", "http://user:pw@h:80/x", "http://[::1]:8080/x", "Http://h?q#f",
        "http://\xEC\x84\xA0\xEC\x9E\xA5.example/", // a host in UTF-8 bytes above 0x7F
    };
    for (const auto& url : allowed)
        http.get(url, url, collect());
    ASSERT_EQ(log->requests.size(), allowed.size());
    for (std::size_t i = 0; i < allowed.size(); ++i)
        EXPECT_EQ(log->requests[i].url, allowed[i]);
}

TEST_F(HttpClientTest, GoingAwayAnswersWhatIsOpenAndDropsLateAnswers)
{
    auto& http = make();
    http.get("http://h/1", "one", collect());
    http.get("http://h/2", "two", collect());
    // Answered but not drained yet: this result has to outlive the client that queued it.
    log->dones[0](answerWith(200, 1));
    client.reset();
    EXPECT_EQ(log->shutdowns, 1);
    // The transport's thread answers after the client is gone: nobody is left to hear it.
    log->dones[1](answerWith(200, 1));
    // One finished answer and one cancellation; the late call above added nothing.
    EXPECT_EQ(nv::MainQueue::instance().drain(), 2u);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].succeeded());
    EXPECT_EQ(answers[1].tag, "two");
    EXPECT_EQ(answers[1].error, "request cancelled");
    EXPECT_TRUE(answers[1].body.empty());
    EXPECT_EQ(nv::MainQueue::instance().drain(), 0u);
}

TEST_F(HttpClientTest, TheSharedClientUsesTheInstalledTransportAndWithoutOneEveryRequestFails)
{
    nv::HttpClient::setTransportFactory([l = log] { return std::make_unique<FakeTransport>(l); });
    // A shared client that already existed would keep its old transport, so it is dropped and the
    // next instance() builds one from the factory.
    nv::HttpClient::destroyInstance();
    nv::HttpClient::instance().get("http://h/x", "x", collect());
    ASSERT_EQ(log->requests.size(), 1u);
    nv::HttpClient::destroyInstance();
    EXPECT_EQ(log->shutdowns, 1);

    // With no transport, get() queues a failure at once and nothing stays in flight. It comes
    // second because "x" was cancelled earlier.
    nv::HttpClient bare(nullptr);
    bare.get("http://h/y", "y", collect());
    EXPECT_EQ(bare.inFlight(), 0u);
    nv::MainQueue::instance().drain();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].error, "request cancelled");
    EXPECT_EQ(answers[1].tag, "y");
    EXPECT_FALSE(answers[1].succeeded());
    EXPECT_NE(answers[1].error, "");
}

} // namespace
