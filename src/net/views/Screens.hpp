#pragma once
// The screens as the session sees them. The session cannot name a screen class; the screen
// layer installs one Screens object on the application at start (installScreens), and the
// session builds scenes, shows its dialogs and reaches the screens' views only through it.
//
// Each view answers for its screen only while the screen is up: lobby(), signIn(), fleet(),
// shop() and auction() are null while there is no lobby scene, battle() while there is no
// battle scene.
//
//   if (LobbyView* lobby = app.screens().lobby())
//       lobby->showToast("함선 생성 완료");

#include "platform/Ref.hpp"

#include <functional>
#include <string>

namespace nv {
class Scene;
}
class AuctionView;
class BattleView;
class FleetView;
class LobbyView;
class ShopView;
class SignInView;

class Screens {
public:
    virtual ~Screens() = default;

    // A scene holding a new lobby, the first scene the application runs.
    virtual nv::RefPtr<nv::Scene> lobbyScene() = 0;
    // Creates the battle scene and pushes it over the lobby; its view, or null when the scene
    // could not be made.
    virtual BattleView* openBattle() = 0;

    virtual LobbyView* lobby() = 0;
    virtual SignInView* signIn() = 0;
    virtual FleetView* fleet() = 0;
    virtual ShopView* shop() = 0;
    virtual AuctionView* auction() = 0;
    virtual BattleView* battle() = 0;

    // ---- The waiting dialog (GameApp::m_pNetworkDialog) -------------------------------------
    // Shows it on the running scene unless one is shown; `retry` is what its timed-out box's
    // button does after removing it.
    virtual void showNetworkDialog(std::function<void()> retry) = 0;
    virtual void hideNetworkDialog() = 0;
    // Keeps the dialog on screen for the next request of a chain when it can stand in for a new
    // one (on top, a fresh timeout); else hides it and shows a new one.
    virtual void renewNetworkDialog(std::function<void()> retry) = 0;
    // A server verdict that ends the game: a one-button box over the running scene whose button
    // ends the application (through the lobby, while there is one).
    virtual void showGameEndVerdict(const std::string& text) = 0;
};
