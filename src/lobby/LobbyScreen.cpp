// The parts every lobby menu screen shares.

#include "lobby/LobbyScreen.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "platform/Director.hpp"
#include "ui/GenericP.hpp"

// Gives the lobby's screens their shared base: the constructor fetches the application and screen
// size, and the lobby and its toasts are then looked up through that application on each use.
// makeTabs fills the weak button list that tabButton and selectTab search by tag, so it must run
// before them.
LobbyScreen::LobbyScreen()
{
    setTouchEnabled(true);
    screenSize = nv::Director::instance().getVisibleSize();
    app = GameApp::shared();
}

LobbyScreen::~LobbyScreen() = default;

MainMenu* LobbyScreen::lobby() const
{
    return app ? app->m_pMainMenu.get() : nullptr;
}

void LobbyScreen::toast(const char* text) const
{
    if (MainMenu* menu = lobby(); menu && menu->popup)
        menu->popup->showToast(text);
}

nv::MenuItemImage* LobbyScreen::tabButton(int tab) const
{
    for (const auto& button : tabButtons)
        if (auto* item = button.get(); item && item->getTag() == tab)
            return item;
    return nullptr;
}

nv::RefPtr<nv::Menu> LobbyScreen::makeTabs(std::span<const TabLook> tabs, std::function<void(nv::Node*)> pressed,
                                           float padding)
{
    std::vector<nv::RefPtr<nv::MenuItem>> items;
    // Emptied first, so a rebuilt row replaces the old buttons in the list.
    tabButtons.clear();
    for (const TabLook& tab : tabs) {
        auto item = nv::MenuItemImage::create(tab.off, tab.on, [pressed](nv::MenuItem* sender) { pressed(sender); });
        item->setTag(tab.tag);
        tabButtons.emplace_back(item.get());
        items.push_back(item);
    }
    auto menu = nv::Menu::create(items);
    menu->alignItemsHorizontallyWithPadding(padding);
    return menu;
}

void LobbyScreen::selectTab(int tab)
{
    // Buttons already gone are skipped, and a tab that matches no tag leaves them all released.
    for (const auto& button : tabButtons)
        if (auto* item = button.get())
            item->getTag() == tab ? item->selected() : item->unselected();
}
