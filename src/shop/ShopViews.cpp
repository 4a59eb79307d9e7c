#include "shop/ShopViews.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "shop/ShopLayer.hpp"

MainMenu* LobbyShopView::menu() const
{
    return m_app.m_pMainMenu.get();
}

void LobbyShopView::showShopScreen()
{
    MainMenu* m = menu();
    if (!m)
        return;
    auto screen = ShopLayer::create();
    m->shopLayer = screen;
    m->createMenuLayer();
    if (auto* container = m->menuLayer.get())
        container->addChild(screen);
}

void LobbyShopView::showShopTab(Tab tab)
{
    MainMenu* m = menu();
    if (ShopLayer* screen = m ? m->shopLayer.get() : nullptr)
        screen->shopMenuCallback(screen->tabButton(tab == Tab::Gold ? ShopLayer::kGoldTab : ShopLayer::kOtherTab));
}

void LobbyShopView::setDrawAni()
{
    if (MainMenu* m = menu())
        m->setDrawAni();
}
