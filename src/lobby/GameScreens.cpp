/*
 * Answers the session's requests for screens on behalf of one GameApp. The view objects live as
 * long as GameScreens itself, but an accessor hands one out only while the lobby or battle behind
 * it exists, so callers get null otherwise. The show, hide and renew calls share GameApp's
 * m_pNetworkDialog, which tells them whether a waiting dialog is already up.
 */
#include "lobby/GameScreens.hpp"

#include "app/GameApp.hpp"
#include "auction/AuctionViews.hpp"
#include "battle/BattleViews.hpp"
#include "fleet/FleetViews.hpp"
#include "lobby/LobbyViews.hpp"
#include "lobby/MainMenu.hpp"
#include "battle/GameMain.hpp"
#include "net/views/Screens.hpp"
#include "platform/Log.hpp"
#include "shop/ShopViews.hpp"
#include "title/SignInViews.hpp"
#include "ui/PopupLayer.hpp"

#include <memory>

namespace {

class GameScreens final : public Screens {
public:
    explicit GameScreens(GameApp& app)
        : m_app(app), m_lobby(app), m_signIn(app), m_fleet(app), m_shop(app), m_auction(app), m_battle(app)
    {
    }

    // The lobby keeps a pointer to the application; it may not use it once the application goes.
    ~GameScreens() override
    {
        // This reads a member of GameApp, so the screens must be destroyed while that member still
        // exists.
        if (MainMenu* menu = m_app.m_pMainMenu.get())
            menu->app = nullptr;
    }

    nv::RefPtr<nv::Scene> lobbyScene() override { return MainMenu::scene(); }
    BattleView* openBattle() override { return m_battle.open() ? &m_battle : nullptr; }

    LobbyView* lobby() override { return lobbyUp() ? &m_lobby : nullptr; }
    SignInView* signIn() override { return lobbyUp() ? &m_signIn : nullptr; }
    FleetView* fleet() override { return lobbyUp() ? &m_fleet : nullptr; }
    ShopView* shop() override { return lobbyUp() ? &m_shop : nullptr; }
    AuctionView* auction() override { return lobbyUp() ? &m_auction : nullptr; }
    BattleView* battle() override { return m_app.m_pGameMain ? &m_battle : nullptr; }

    void showNetworkDialog(std::function<void()> retry) override
    {
        // A dialog already up stays as it is, and the new retry is dropped.
        if (m_app.m_pNetworkDialog)
            return;
        auto dialog = PopupLayer::create();
        // Returning before the dialog is recorded leaves m_pNetworkDialog empty, so a later call
        // can try again.
        if (!dialog->getParent()) {
            nv::log("showNetworkDialog: no scene to show the waiting dialog on");
            return;
        }
        m_app.m_pNetworkDialog = dialog;
        dialog->setRetry(std::move(retry));
        dialog->showNetworkDialog();
    }

    void hideNetworkDialog() override
    {
        // The local strong reference keeps the dialog alive until its removal is done, although
        // the shared field is cleared first.
        nv::RefPtr<PopupLayer> dialog = m_app.m_pNetworkDialog.lock();
        m_app.m_pNetworkDialog.reset();
        if (dialog && dialog->getParent())
            dialog->removeFromParentAndCleanup(true);
    }

    void renewNetworkDialog(std::function<void()> retry) override
    {
        // If the dialog accepts the renewal, the new retry goes unused; otherwise a fresh dialog
        // takes it.
        if (nv::RefPtr<PopupLayer> dialog = m_app.m_pNetworkDialog.lock())
            if (dialog->renewWaiting())
                return;
        hideNetworkDialog();
        showNetworkDialog(std::move(retry));
    }

    void showGameEndVerdict(const std::string& text) override
    {
        // The button may be pressed after the lobby is gone; the weak reference then makes the
        // press do nothing here.
        nv::WeakRef<MainMenu> lobby(m_app.m_pMainMenu.get());
        PopupLayer::create()->create_OneButtonDialog(text, [lobby](nv::MenuItem* sender) {
            if (MainMenu* menu = lobby.get())
                menu->gameCheckCB(sender);
        });
    }

private:
    bool lobbyUp() const { return static_cast<bool>(m_app.m_pMainMenu); }

    GameApp& m_app;
    MainMenuLobbyView m_lobby;
    TitleSignInView m_signIn;
    LobbyFleetView m_fleet;
    LobbyShopView m_shop;
    LobbyAuctionView m_auction;
    GameMainBattleView m_battle;
};

} // namespace

void installScreens(GameApp& app)
{
    app.setScreens(std::make_unique<GameScreens>(app));
}
