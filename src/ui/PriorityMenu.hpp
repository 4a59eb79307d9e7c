#pragma once
// A menu that is asked for touches before every ordinary menu (-129 before -128) and swallows
// what it takes, whichever was created first. The waiting dialog, the lobby's exit dialog and
// the tutorial overlay build their buttons and full-screen touch walls from it.
//
//   layer is already on the running scene:
//   auto menu = PriorityMenu::createWithArray({yes, no});
//   menu->alignItemsHorizontallyWithPadding(20);
//   layer->addChild(menu);
//   menu->changePriority();     // after it entered the scene (it registered at -128 then)

#include "platform/Menu.hpp"

#include <vector>

class PriorityMenu : public nv::Menu {
public:
    static constexpr int kPriority = -129;

    // An empty menu at the screen centre, as an ordinary menu is created.
    static nv::RefPtr<PriorityMenu> create();
    static nv::RefPtr<PriorityMenu> createWithArray(const std::vector<nv::RefPtr<nv::MenuItem>>& items);
    static nv::RefPtr<PriorityMenu> createWithItem(const nv::RefPtr<nv::MenuItem>& item);

    // Moves this menu's touch handler to priority -129, swallowing. The priority sticks when the
    // menu leaves and re-enters the scene (the engine keeps a priority given this way).
    void changePriority();

protected:
    PriorityMenu() = default;
};
