#pragma once
// What every lobby menu screen shares: the application it reads, the lobby it lives in, the
// lobby's toast, and the row of tab buttons some screens carry at the top.
//
// The lobby is reached through the application's weak reference each time, so a screen never
// keeps the lobby alive and finds nothing once it has gone. The tab buttons belong to the
// screen's menu: the screen keeps only weak references to them.
//
//   constexpr LobbyScreen::TabLook kTabs[] = {{kChangeTab, "image/crew/a_off.png", "image/crew/a_on.png"}, ...};
//   auto tabs = layer->makeTabs(kTabs, [self](nv::Node* sender) { self->tabCallback(sender); }, 35);
//   tabs->setPosition({260, screen.height - 80});
//   layer->addChild(tabs, 3);
//   ...
//   selectTab(tab);   // in the tab handler

#include "platform/Layer.hpp"
#include "platform/Menu.hpp"

#include <functional>
#include <span>
#include <vector>

class GameApp;
class MainMenu;

class LobbyScreen : public nv::Layer {
public:
    // One tab button: its tag (the tab) and its two pictures, full paths.
    struct TabLook {
        int tag;
        const char* off;
        const char* on;
    };

    ~LobbyScreen() override;

    // The button of a tab, nullptr when the screen has no such tab.
    nv::MenuItemImage* tabButton(int tab) const;
    // Every tab button, in table order (none for a screen without tabs).
    const std::vector<nv::WeakRef<nv::MenuItemImage>>& tabs() const { return tabButtons; }

    GameApp* app = nullptr;
    nv::Size screenSize;

    // The height at which a screen's lowest row of buttons stands: just above the lobby's
    // bottom menu (its 72-point buttons on the 90-point bar), which stays on every screen.
    static constexpr float kLowestButtonY = 110;

protected:
    // Touch enabled, with the shared application and the visible size.
    LobbyScreen();

    MainMenu* lobby() const;
    // A short notice through the lobby's popup; nothing when there is no lobby.
    void toast(const char* text) const;

    // The tab buttons in table order, each calling `pressed` with itself, in a menu aligned in a
    // row with `padding` between them; the caller places the menu.
    nv::RefPtr<nv::Menu> makeTabs(std::span<const TabLook> tabs, std::function<void(nv::Node*)> pressed,
                                  float padding);
    // The tab's button shows pressed, the others released.
    void selectTab(int tab);

    std::vector<nv::WeakRef<nv::MenuItemImage>> tabButtons;
};
