#pragma once
// The waiting dialog and the one-button verdict box. Scene-independent: create() puts the new
// layer on the running scene at z 100000, where its priority-menu wall takes every touch.
//
// Waiting dialog (GameApp::showNetworkDialog has it created and calls showNetworkDialog): an
// animated box; after 30 s without an answer it turns into "네트워크 연결이 원활하지 않습니다."
// with a confirm button that removes it and runs the retry its owner gave it (a reconnection).
// Verdict box (the dispatcher, for server verdicts that end the game):
//   PopupLayer::create()->create_OneButtonDialog(text, [menu](nv::MenuItem* s) { menu->gameCheckCB(s); });

#include "platform/Label.hpp"
#include "platform/Layer.hpp"
#include "platform/Menu.hpp"
#include "platform/Sprite.hpp"

#include <functional>
#include <string>
#include <vector>

class GameApp;
class PriorityMenu;

class PopupLayer : public nv::Layer {
public:
    static constexpr int kZOrder = 100000;
    static constexpr float kTimeout = 30.0f;
    static constexpr int kWallLayers = 11;

    using Callback = std::function<void(nv::MenuItem* sender)>;

    // Builds the layer with its touch wall and animation and adds it to the running scene.
    static nv::RefPtr<PopupLayer> create();

    // Adds the (blank) message label and arms the 30-second timeout.
    void showNetworkDialog();
    // What the timed-out box's button does after removing the dialog.
    void setRetry(std::function<void()> retry) { m_retry = std::move(retry); }
    // Keeps this waiting dialog up for the next request instead of a new one: it goes on top of
    // its scene and of the touch order again, as a new dialog would, and its timeout starts over.
    // False (nothing changed) when it cannot stand in for a new one: timed out, or not on the
    // scene a new dialog would cover.
    bool renewWaiting();
    // The timeout: hides the animation, shows the message and the reconnect button.
    void btnNetworkDialog(float elapsed);
    // The timed-out box's button: removes the dialog and runs the retry.
    void networkDialog_click(nv::MenuItem* sender);
    // Turns this fresh layer into a message box with one confirm button (tag 1) calling
    // `callback`, or buttonClick when none is given.
    void create_OneButtonDialog(const std::string& message, Callback callback);
    // Default button action: click sound, then the layer removes itself.
    void buttonClick(nv::MenuItem* sender);
    void removePopupLayer();

    bool isTimedOut() const { return m_timedOut; }

    GameApp* app = nullptr;
    nv::Size screenSize;
    nv::WeakRef<nv::Sprite> ringSprite;     // "image/common/r2.png"
    nv::WeakRef<nv::Sprite> handSprite;     // "image/common/r1.png"
    nv::WeakRef<nv::Sprite> markerSprite;   // "image/common/r3.png"
    nv::WeakRef<nv::Sprite> plateSprite;    // "image/common/r4.png"
    nv::WeakRef<nv::Label> messageLabel;

protected:
    PopupLayer() = default;
    void build();

private:
    void armTimeout();

    bool m_timedOut = false;
    std::function<void()> m_retry;
    std::vector<nv::WeakRef<PriorityMenu>> m_wall;   // the touch wall's menus, in the order raised
};
