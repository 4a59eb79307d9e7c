// The notice board: pictures fetched onto placeholders, links opened on tap, closing only once
// every picture has been answered.

#include "support/GameAppFixture.hpp"

#include "platform/Content.hpp"
#include "platform/PngFixture.hpp"
#include "lobby/HVHttpRequest.hpp"

#include <vector>

namespace {

// A fetch the board has asked for, left unanswered until the test calls `done`.
struct Fetched {
    std::string url, tag;
    nv::HttpCallback done;
};

class NoticeBoardTest : public GameAppTest {
protected:
    // The app is built but not launched, so the board under test sits on an empty scene and not on
    // the lobby.
    void SetUp() override
    {
        GameAppTest::SetUp();
        gameApp();
        scene = runEmptyScene();
    }

    // Shows a board whose fetcher only queues each request in `fetched`, so no network is used and
    // the test picks when and in which order the answers arrive. `closed` counts how often the
    // board reports its closing.
    nv::RefPtr<HVHttpRequest> board(const std::string& p1, const std::string& p2, const std::string& p3)
    {
        auto b = HVHttpRequest::create(scene, true, [this] { ++closed; },
                                       [this](const std::string& url, const std::string& tag, nv::HttpCallback done) {
                                           fetched.push_back({url, tag, std::move(done)});
                                       });
        b->setImageUrl(p1, p2, p3);
        b->showNotice();
        return b;
    }

    // The body is a run of 'x' characters, so whatever its size it never decodes as a picture.
    void answer(std::size_t i, std::size_t bytes, long status = 200)
    {
        answerWith(i, std::vector<unsigned char>(bytes, 'x'), status);
    }
    // The index counts requests, not pictures: when only the third picture has an address, its
    // request is number 0. The entry stays in `fetched` afterwards, and its callback with it.
    void answerWith(std::size_t i, std::vector<unsigned char> body, long status = 200)
    {
        nv::HttpResponse r;
        r.url = fetched.at(i).url;
        r.tag = fetched.at(i).tag;
        r.status = status;
        r.body = std::move(body);
        fetched.at(i).done(r);
    }

    bool onScene(const HVHttpRequest& b) const { return b.boardLayer && b.boardLayer->getParent() == scene; }

    nv::Scene* scene = nullptr;
    std::vector<Fetched> fetched;
    int closed = 0;
};

const char* kPlaceholder[] = {"image/common/notice_1.png", "image/common/notice_2.png", "image/common/notice_3.png"};

} // namespace

TEST_F(NoticeBoardTest, ThreeEmptyAddressesFetchNothingAndCloseAtOnce)
{
    auto b = board("", "", "");
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(b->pendingImages, 0);
    ASSERT_TRUE(onScene(*b));
    EXPECT_EQ(b->boardLayer->getLocalZOrder(), HVHttpRequest::kZOrder);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b->pictures[static_cast<std::size_t>(i)]->getTexturePath(), kPlaceholder[i]);
    // Kept only to compare addresses after the close; it is not dereferenced, since the layer may
    // be gone by then.
    nv::Layer* layer = b->boardLayer.get();
    b->confirmItem->activate();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(b->isClosed());
    for (const auto& child : scene->getChildren())
        EXPECT_NE(child.get(), layer);
    b->removeNotice(nullptr);   // a second press closes nothing twice
    EXPECT_EQ(closed, 1);
}

TEST_F(NoticeBoardTest, AnswersThatAreNotPicturesLeaveThePlaceholders)
{
    auto b = board("http://127.0.0.1/1.png", "http://127.0.0.1/2.png", "http://127.0.0.1/3.png");
    ASSERT_EQ(fetched.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(fetched[i].tag, "tag" + std::to_string(i + 1));
    EXPECT_EQ(b->pendingImages, 3);

    struct Case {
        std::size_t index, bytes;
        long status;
    };
    // A 1500-byte answer (an error page), a large body that is no image, and a failed fetch.
    const Case cases[] = {{1, 1500, 200}, {2, 3000, 200}, {0, 0, 404}};
    // The answers come for pictures 2, 3 and 1, and the count falls 3, 2, 1, 0. A close is tried
    // before each answer, while something is still pending, and must be ignored every time.
    int pending = 3;
    for (const auto& c : cases) {
        b->removeNotice(nullptr);
        EXPECT_EQ(closed, 0) << c.index;
        answer(c.index, c.bytes, c.status);
        EXPECT_EQ(b->pendingImages, --pending) << c.index;
        EXPECT_EQ(b->pictures[c.index]->getTexturePath(), kPlaceholder[c.index]) << c.index;
    }
    b->removeNotice(nullptr);
    EXPECT_EQ(closed, 1);
}

TEST_F(NoticeBoardTest, TheConfirmButtonBeforeThePicturesArriveDoesNothing)
{
    auto b = board("", "http://127.0.0.1/2.png", "");
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].url, "http://127.0.0.1/2.png");
    EXPECT_EQ(fetched[0].tag, "tag2");
    b->confirmItem->activate();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(onScene(*b));
    // A failed fetch counts as an answer too: status 500 takes the pending count from 1 to 0 and
    // the same button now closes the board.
    answer(0, 100, 500);
    b->confirmItem->activate();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(onScene(*b));
}

TEST_F(NoticeBoardTest, NoResponseAtAllMakesTheBoardClosable)
{
    auto b = board("http://127.0.0.1/1.png", "http://127.0.0.1/2.png", "");
    EXPECT_EQ(b->pendingImages, 2);
    // A null response names no request, so it clears the whole count, from 2 to 0, instead of
    // taking one off.
    b->receiveResponse(nullptr);
    EXPECT_EQ(b->pendingImages, 0);
    b->confirmItem->activate();
    EXPECT_EQ(closed, 1);
}

TEST_F(NoticeBoardTest, ALinkedTapOpensTheLinkAndClosesAnUnlinkedTapDoesNothing)
{
    // Without addresses nothing is pending, so when the tap below leaves the board open, the
    // missing link is the reason and not an unanswered picture.
    auto b = board("", "", "");
    b->setLinkUrl("https://novaren.example/event", "", "");
    b->tapItems[2]->activate();   // picture 3 has no link
    EXPECT_TRUE(side->openedUrls.empty());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(onScene(*b));
    // The second call replaces all three links; the third one belongs to tapItems[2].
    b->setLinkUrl("", "", "https://novaren.example/three");
    b->tapItems[2]->activate();
    EXPECT_EQ(side->openedUrls, (std::vector<std::string>{"https://novaren.example/three"}));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(onScene(*b));
}

// A link is the server's word: one that is no web address is not handed to the browser.
TEST_F(NoticeBoardTest, ALinkThatIsNoWebAddressOpensNothing)
{
    auto b = board("", "", "");
    b->setLinkUrl("javascript:alert(1)", "", "");
    b->tapItems[0]->activate();
    EXPECT_TRUE(side->openedUrls.empty());
}

TEST_F(NoticeBoardTest, AnAddressThatDoesNotFitIsDropped)
{
    // The scheme prefix is 7 characters and substr(7) takes 7 off, so the addresses are exactly
    // 199 and 200 characters long. The first is fetched, the second is dropped and leaves nothing
    // pending.
    const std::string longest(199, 'a'), tooLong(200, 'a');
    auto b = board("http://" + longest.substr(7), "http://" + tooLong.substr(7), "");
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].tag, "tag1");
    EXPECT_EQ(b->imageUrl(2), "");
    answer(0, 0, 404);
    b->removeNotice(nullptr);   // the board keeps itself until closed
    EXPECT_EQ(closed, 1);
}

TEST_F(NoticeBoardTest, APictureTakesThePlaceOfItsPlaceholderUntilTheBoardCloses)
{
    auto b = board("", "", "http://127.0.0.1/3.png");
    const auto png = fixture::makePng(250, 200);
    // Rules out the size of the encoded file as a reason for the board to turn the picture down.
    ASSERT_GT(png.size(), HVHttpRequest::kMinPictureBytes);
    answerWith(0, png);
    EXPECT_EQ(b->pendingImages, 0);
    // A copy of the name, because the cache is asked for it again after the board and its sprites
    // are gone.
    const std::string name = b->pictures[2]->getTexturePath();
    EXPECT_NE(name, kPlaceholder[2]);
    EXPECT_EQ(b->pictures[2]->getContentSize().width, 250.0f);
    EXPECT_EQ(b->pictures[2]->getContentSize().height, 200.0f);
    ASSERT_TRUE(nv::Content::picture(name));
    EXPECT_EQ(b->pictures[0]->getTexturePath(), kPlaceholder[0]);
    b->confirmItem->activate();
    EXPECT_EQ(closed, 1);
    fetched.clear();   // the answered request lets go of the board
    b.reset();         // the last holder: the received picture goes with the board
    EXPECT_FALSE(nv::Content::picture(name));
}
