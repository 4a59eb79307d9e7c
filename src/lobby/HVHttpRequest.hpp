#pragma once
// The notice board shown after login: up to three pictures fetched over HTTP from addresses the
// server sent, each with an optional link opened in the browser when tapped.
//
//   auto board = HVHttpRequest::create(scene, true, [] { ... });   // keeps itself alive
//   board->setImageUrl(picture1, picture2, picture3);                // starts the fetches
//   board->setLinkUrl(link1, link2, link3);
//   board->showNotice();
//
// The board cannot be closed while pictures are still expected; every fetch is answered (a
// failure too), so it always becomes closable. A picture that does not arrive as an image keeps
// its placeholder.

#include "platform/Http.hpp"
#include "platform/Layer.hpp"
#include "platform/Menu.hpp"
#include "platform/Ref.hpp"
#include "platform/Sprite.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

class HVHttpRequest : public nv::Ref {
public:
    static constexpr int kZOrder = 10000;
    static constexpr int kPictureCount = 3;
    // The server's fields hold an address of at most 199 bytes.
    static constexpr std::size_t kUrlSize = 200;
    // Shorter bodies are error pages, not pictures.
    static constexpr std::size_t kMinPictureBytes = 2000;

    using CloseCallback = std::function<void()>;
    // How a picture is fetched; the engine's HTTP client unless a caller supplies another.
    using Fetch = std::function<void(const std::string& url, const std::string& tag, nv::HttpCallback done)>;

    // Builds the board (not shown yet). The object stays alive until removeNotice closes it.
    static nv::RefPtr<HVHttpRequest> create(nv::Node* parent, bool layoutFlag, CloseCallback closeCallback,
                                            Fetch fetch = {});

    void setImageUrl(const std::string& url1, const std::string& url2, const std::string& url3);
    void setLinkUrl(const std::string& url1, const std::string& url2, const std::string& url3);
    void showNotice();
    void sendRequest();
    void send(const std::string& url, const std::string& tag);
    // A fetch's answer; nullptr when the client could not form one.
    void receiveResponse(const nv::HttpResponse* response);
    void clickNotice(nv::MenuItem* sender);
    void removeNotice(nv::MenuItem* sender);
    // Takes the board down without its close callback, for an owner that goes first (the lobby
    // torn down with the board still open); otherwise the board would keep itself alive.
    void abandon();

    bool isClosed() const { return m_closed; }
    const std::string& imageUrl(int n) const { return imageUrls.at(static_cast<std::size_t>(n - 1)); }
    const std::string& linkUrl(int n) const { return linkUrls.at(static_cast<std::size_t>(n - 1)); }

    bool layoutFlag = true;
    int zOrder = kZOrder;
    int pendingImages = 0;
    CloseCallback closeCallback;
    nv::RefPtr<nv::Layer> boardLayer;
    nv::WeakRef<nv::Sprite> boardSprite;
    std::array<nv::RefPtr<nv::Sprite>, kPictureCount> pictures;
    std::array<nv::WeakRef<nv::MenuItem>, kPictureCount> tapItems;
    nv::WeakRef<nv::MenuItem> confirmItem;
    nv::WeakRef<nv::Node> parent;
    std::array<std::string, kPictureCount> imageUrls;
    std::array<std::string, kPictureCount> linkUrls;

    ~HVHttpRequest() override;

private:
    HVHttpRequest() = default;
    void build();
    void dismantle();
    std::string pictureName(int n) const;

    Fetch m_fetch;
    nv::RefPtr<HVHttpRequest> m_self;   // released by removeNotice
    std::array<bool, kPictureCount> m_received{};
    bool m_closed = false;
    unsigned m_serial = 0;
};
