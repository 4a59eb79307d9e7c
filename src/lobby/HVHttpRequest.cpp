// The notice board: pictures fetched over HTTP onto placeholders, links opened on tap.

#include "lobby/HVHttpRequest.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "platform/Content.hpp"
#include "platform/Director.hpp"
#include "platform/Image.hpp"
#include "platform/Log.hpp"

#include <cstdio>

namespace {

// Builds a modal board of three placeholder pictures, fills them from HTTP answers as these
// arrive, and opens a link when a picture is tapped. create builds the layers but does not attach
// them; setImageUrl counts the expected answers and sends the requests, and showNotice hangs the
// board on its parent. Each answer returns through receiveResponse, which finds its picture by
// tag. While pendingImages is above zero the board refuses to close. Closing goes through
// dismantle, which sets m_closed, so that later answers and taps change nothing.
constexpr const char* kWall = "image/common/pop_bg.png";
constexpr const char* kBoard = "image/common/bg_notice.png";
constexpr const char* kConfirmOff = "image/common/btn_confirm_off.png";
constexpr const char* kConfirmOn = "image/common/btn_confirm_on.png";
constexpr const char* kPlaceholders[HVHttpRequest::kPictureCount] = {
    "image/common/notice_1.png", "image/common/notice_2.png", "image/common/notice_3.png"};

// A cut address would fetch or open something else: one that does not fit is dropped.
std::string fitted(const std::string& url)
{
    // The test is strict: 199 bytes pass and 200 do not. A dropped address becomes the empty
    // string, which the rest of the code reads as a slot without picture or link.
    if (url.size() < HVHttpRequest::kUrlSize)
        return url;
    nv::log("HVHttpRequest: address of %zu bytes dropped", url.size());
    return {};
}

unsigned nextSerial()
{
    // The first board gets 1. The number goes into the picture names, so two boards alive at once
    // do not replace each other's pictures.
    static unsigned serial = 0;
    return ++serial;
}

} // namespace

nv::RefPtr<HVHttpRequest> HVHttpRequest::create(nv::Node* parent, bool layoutFlag, CloseCallback closeCallback,
                                                Fetch fetch)
{
    nv::RefPtr<HVHttpRequest> board(new HVHttpRequest());
    board->parent = parent;
    board->layoutFlag = layoutFlag;
    board->closeCallback = std::move(closeCallback);
    // An empty Fetch selects the engine's client. A supplied one must call done for every request,
    // or pendingImages stays above zero and the board cannot be closed.
    board->m_fetch = fetch ? std::move(fetch)
                           : Fetch([](const std::string& url, const std::string& tag, nv::HttpCallback done) {
                                 nv::HttpClient::instance().get(url, tag, std::move(done));
                             });
    board->m_serial = nextSerial();
    // A deliberate reference cycle: the board owns itself until dismantle resets m_self. The menu
    // callbacks made in build capture a bare this and rely on it.
    board->m_self = board;
    board->build();
    return board;
}

HVHttpRequest::~HVHttpRequest()
{
    // Only names that were really registered are removed; a slot whose fetch failed never had a
    // picture under its name.
    for (int n = 1; n <= kPictureCount; ++n)
        if (m_received[static_cast<std::size_t>(n - 1)])
            nv::Content::removePicture(pictureName(n));
}

std::string HVHttpRequest::pictureName(int n) const
{
    // Board 4, picture 2 gives "notice/4/2". The number n counts from 1, as in the tags.
    return "notice/" + std::to_string(m_serial) + "/" + std::to_string(n);
}

void HVHttpRequest::build()
{
    zOrder = kZOrder;
    pendingImages = 0;
    for (auto& u : imageUrls)
        u.clear();
    for (auto& u : linkUrls)
        u.clear();

    const nv::Size win = nv::Director::instance().getWinSize();
    boardLayer = nv::Layer::create();

    // The full-screen wall without action keeps taps off the scene below.
    auto wall = nv::MenuItemImage::create(kWall, kWall);
    wall->setPosition({win.width / 2, win.height / 2});
    auto wallMenu = nv::Menu::createWithItem(wall);
    wallMenu->setPosition({0, 0});
    boardLayer->addChild(wallMenu, 0);

    auto board = nv::Sprite::create(kBoard);
    board->setPosition({win.width / 2, win.height / 2});
    boardLayer->addChild(board, 1);
    boardSprite = board;

    const nv::Size bs = board->getContentSize();
    // The board sprite sits at the window's centre, so half its size is taken off to reach its
    // lower left corner. A window 960 wide with a board 600 wide gives left = 480 - 300 = 180.
    const float left = win.width / 2 - bs.width / 2, bottom = win.height / 2 - bs.height / 2;
    const float picturesBottom = bottom + bs.height * 0.2f;

    auto menu = nv::Menu::create();
    menu->setPosition({0, 0});
    auto confirm = nv::MenuItemImage::create(kConfirmOff, kConfirmOn, [this](nv::MenuItem* s) { removeNotice(s); });
    confirm->setPosition({win.width / 2, bottom + bs.height * 0.1f});
    menu->addChild(confirm);
    confirmItem = confirm.get();

    for (int i = 0; i < kPictureCount; ++i) {
        auto picture = nv::Sprite::create(kPlaceholders[i]);
        picture->setAnchorPoint({0, 0});
        const nv::Size ps = picture->getContentSize();
        nv::Vec2 at;
        if (layoutFlag) {
            // Picture 1 on the left, 2 above 3 on the right.
            const float x = i == 0 ? left + bs.width * 0.05f : left + bs.width * 0.52f;
            float y = picturesBottom;
            if (i == 1)
                y += pictures[2] ? pictures[2]->getContentSize().height : ps.height;
            at = {x, y};
        } else {
            // The three pictures stand in a row, starting at 5%, 37% and 69% of the board's width.
            at = {left + bs.width * (0.05f + 0.32f * static_cast<float>(i)), picturesBottom};
        }
        picture->setPosition(at);
        boardLayer->addChild(picture, 2);
        pictures[static_cast<std::size_t>(i)] = picture;

        // The tap item is made from the placeholder only to get its touch area; at opacity 0 the
        // picture sprite below stays visible. The area keeps the placeholder's size even after
        // another picture is set.
        auto tap = nv::MenuItemSprite::create(nv::Sprite::create(kPlaceholders[i]), nv::Sprite::create(kPlaceholders[i]),
                                              [this](nv::MenuItem* s) { clickNotice(s); });
        tap->setOpacity(0);
        // clickNotice reads this tag back as the picture number, 1 to 3.
        tap->setTag(i + 1);
        // The picture is anchored at its lower left corner and the tap item is placed by its
        // centre, hence the added half size.
        tap->setPosition({at.x + ps.width / 2, at.y + ps.height / 2});
        menu->addChild(tap);
        tapItems[static_cast<std::size_t>(i)] = tap.get();
    }
    boardLayer->addChild(menu, 3);
}

void HVHttpRequest::setImageUrl(const std::string& url1, const std::string& url2, const std::string& url3)
{
    imageUrls = {fitted(url1), fitted(url2), fitted(url3)};
    // The count must be complete before sendRequest: a Fetch that answers at once lowers it from
    // inside the call. Two addresses and one empty string give 2.
    pendingImages = 0;
    for (const auto& u : imageUrls)
        if (!u.empty())
            ++pendingImages;
    sendRequest();
}

void HVHttpRequest::setLinkUrl(const std::string& url1, const std::string& url2, const std::string& url3)
{
    linkUrls = {fitted(url1), fitted(url2), fitted(url3)};
}

void HVHttpRequest::showNotice()
{
    // Does nothing when the parent is gone, the board was taken down, or it is already attached,
    // so a second call is harmless.
    if (nv::Node* p = parent.get(); p && boardLayer && !boardLayer->getParent())
        p->addChild(boardLayer, zOrder);
}

void HVHttpRequest::sendRequest()
{
    for (int n = 1; n <= kPictureCount; ++n) {
        const std::string& url = imageUrls[static_cast<std::size_t>(n - 1)];
        // A skipped slot keeps its number: addresses in slots 1 and 3 send "tag1" and "tag3".
        if (url.empty())
            continue;
        char tag[16];
        std::snprintf(tag, sizeof tag, "tag%d", n);
        send(url, tag);
    }
}

void HVHttpRequest::send(const std::string& url, const std::string& tag)
{
    // The request holds the board until it is answered.
    nv::RefPtr<HVHttpRequest> self(this);
    m_fetch(url, tag, [self](const nv::HttpResponse& response) { self->receiveResponse(&response); });
}

void HVHttpRequest::receiveResponse(const nv::HttpResponse* response)
{
    if (!response) {
        // Without a response there is no tag to tell which picture failed, so the whole wait is
        // given up and the board can be closed at once.
        pendingImages = 0;
        return;
    }
    // Counted before any check below, so a failed or unknown answer also brings the board nearer
    // to closable. The guard keeps the count from going negative after a null answer has reset it.
    if (pendingImages > 0)
        --pendingImages;
    if (m_closed || response->tag.empty())
        return;
    int n = 0;
    for (int i = 1; i <= kPictureCount; ++i)
        if (response->tag == "tag" + std::to_string(i))
            n = i;
    if (n == 0)
        return;
    // A body of exactly kMinPictureBytes is still refused; 2001 bytes is the smallest that gets
    // decoded.
    if (!response->succeeded() || response->body.size() <= kMinPictureBytes) {
        nv::log("HVHttpRequest: picture %d not received (status %ld, %zu bytes)", n, response->status,
                response->body.size());
        return;
    }
    nv::Image::Result decoded = nv::Image::decode(response->body);
    if (!decoded) {
        // Not a picture: the placeholder stays.
        nv::log("HVHttpRequest: picture %d is not an image: %s", n, decoded.error.c_str());
        return;
    }
    const std::string name = pictureName(n);
    // The picture must be registered before setTexture, which refers to it by name only.
    nv::Content::addPicture(name, *decoded.image);
    m_received[static_cast<std::size_t>(n - 1)] = true;
    if (auto& picture = pictures[static_cast<std::size_t>(n - 1)])
        picture->setTexture(name);
}

void HVHttpRequest::clickNotice(nv::MenuItem* sender)
{
    if (!sender || m_closed)
        return;
    const int n = sender->getTag();
    if (n < 1 || n > kPictureCount)
        return;
    const std::string& link = linkUrls[static_cast<std::size_t>(n - 1)];
    if (link.empty())
        return;
    if (GameApp* app = GameApp::shared(); app && app->m_pNetwork)
        app->m_pNetwork->openURL(link);
    // While pictures are pending this call returns without effect: the link has been opened, but
    // the board stays.
    removeNotice(sender);
}

void HVHttpRequest::removeNotice(nv::MenuItem* /*sender*/)
{
    if (m_closed || pendingImages > 0)
        return;
    // This object may go with its last reference below: keep it until the end of the call.
    nv::RefPtr<HVHttpRequest> keep(this);
    dismantle();
    if (closeCallback) {
        // Moved into a local first, so the function object being run does not depend on the member
        // while the callback executes.
        CloseCallback done = std::move(closeCallback);
        done();
    }
}

void HVHttpRequest::abandon()
{
    if (m_closed)
        return;
    nv::RefPtr<HVHttpRequest> keep(this);
    // Cleared before the teardown, so the owner that is going away is not called back.
    closeCallback = nullptr;
    dismantle();
}

void HVHttpRequest::dismantle()
{
    m_closed = true;
    // This may drop the last reference to the board, so the callers hold their own RefPtr across
    // dismantle.
    m_self.reset();
    for (auto& picture : pictures) {
        if (picture)
            picture->removeFromParent();
        picture.reset();
    }
    if (boardLayer) {
        boardLayer->removeFromParent();
        boardLayer.reset();
    }
}
