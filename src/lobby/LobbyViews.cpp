/*
 * Passes the handlers' display requests on to the lobby scene, looking it up again on every call.
 * With no lobby the requests are dropped: currentMenu then answers kMenuNone and showNetworkError
 * false, so those callers still get a usable result. Most methods forward a single call, while the
 * notice board, ranking and network error also build or arrange what they show, in a fixed order.
 */
#include "lobby/LobbyViews.hpp"

#include "app/GameApp.hpp"
#include "lobby/HVHttpRequest.hpp"
#include "lobby/MainMenu.hpp"
#include "lobby/RankLayer.hpp"
#include "model/ShopInfoList.hpp"
#include "ui/GenericP.hpp"

MainMenu* MainMenuLobbyView::menu() const
{
    return m_app.m_pMainMenu.get();
}

void MainMenuLobbyView::showToast(const std::string& text)
{
    if (MainMenu* m = menu(); m && m->popup)
        m->popup->showToast(text);
}

void MainMenuLobbyView::reDrawLabelAtlas()
{
    if (MainMenu* m = menu())
        m->reDrawLabelAtlas();
}

void MainMenuLobbyView::hidePopup2()
{
    if (MainMenu* m = menu())
        m->hidePopup2();
}

int MainMenuLobbyView::currentMenu() const
{
    const MainMenu* m = menu();
    // kMenuNone also stands for a lobby with no menu chosen yet, so callers cannot tell the two
    // apart.
    return m ? m->currentMenu : MainMenu::kMenuNone;
}

void MainMenuLobbyView::getItemWindow(ShopInfoList* item)
{
    if (MainMenu* m = menu())
        m->getItemWindow(item);
}

void MainMenuLobbyView::recvCardPopup(CardInfo* card)
{
    if (MainMenu* m = menu())
        m->recvCardPopup(card);
}

void MainMenuLobbyView::recvShipPopup(BattleShipInfo* ship)
{
    if (MainMenu* m = menu())
        m->recvShipPopup(ship);
}

void MainMenuLobbyView::startMain()
{
    if (MainMenu* m = menu()) {
        m->giftItem.reset();
        m->startMain();
    }
}

void MainMenuLobbyView::setRepairTimer(int seconds)
{
    if (MainMenu* m = menu()) {
        m->repairTimer = seconds;
        // The label is refreshed at once here, whereas setFuelTimer only stores its value.
        m->chageRepairLabel();
    }
}

void MainMenuLobbyView::setFuelTimer(int seconds)
{
    if (MainMenu* m = menu())
        m->fuelTimer = seconds;
}

void MainMenuLobbyView::setWeaponDamage()
{
    if (MainMenu* m = menu())
        m->setWeaponDamage();
}

void MainMenuLobbyView::startProductTimer()
{
    if (MainMenu* m = menu())
        m->startProductTimer();
}

void MainMenuLobbyView::showNoticeBoard(const std::array<std::string, 6>& texts, std::function<void()> onClosed)
{
    MainMenu* m = menu();
    // Without a lobby no board is made and onClosed is not called.
    if (!m)
        return;
    nv::Node* parent = m->getParent() ? m->getParent() : m;
    // The lobby holds the board strongly, so the board's callback holds the lobby weakly and
    // checks it again on closing.
    nv::WeakRef<MainMenu> lobby(m);
    // Closed after its application object is gone (a test's), it changes nothing.
    auto board = HVHttpRequest::create(parent, true, [lobby, onClosed = std::move(onClosed)] {
        if (!GameApp::shared())
            return;
        if (MainMenu* closing = lobby.get())
            closing->noticeBoard.reset();
        // Runs even if the lobby went first, as long as the application exists.
        if (onClosed)
            onClosed();
    });
    // A board still open is taken down before its reference is overwritten.
    if (m->noticeBoard)
        m->noticeBoard->abandon();
    m->noticeBoard = board;
    // The texts alternate link and picture: texts[2] is the link for the picture in texts[3].
    board->setImageUrl(texts[1], texts[3], texts[5]);
    board->setLinkUrl(texts[0], texts[2], texts[4]);
    board->showNotice();
}

void MainMenuLobbyView::showRanking(int place, float winRate, int score)
{
    MainMenu* m = menu();
    if (!m)
        return;
    // rankLayer is only a weak link, so this local reference keeps the screen alive until the
    // container made by createMenuLayer takes it.
    auto screen = RankLayer::create();
    m->rankLayer = screen;
    m->createMenuLayer();
    if (auto* container = m->menuLayer.get())
        container->addChild(screen);
    screen->initMyInfo(place, winRate, score);
}

bool MainMenuLobbyView::showNetworkError(const std::string& title, const std::string& text)
{
    MainMenu* m = menu();
    if (!m || !m->popup)
        return false;
    // A first-visit guide would sit above the popup and take its touches; it comes back on the
    // next visit unless it was already marked seen.
    m->hideTutoLayer(nullptr);
    m->popup->genericPopup(
        title, text, [m](nv::MenuItem* sender) { m->networkErrorCallBack(sender); }, {}, 1);
    // True tells the caller that the popup was put up.
    return true;
}
