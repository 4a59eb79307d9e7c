/*
 * Builds priority menus, both item factories going through create(), and lifts a menu's touch
 * handler above ordinary menus, at once when it is running or as a preset when it is not.
 */
#include "ui/PriorityMenu.hpp"

#include "platform/Director.hpp"

nv::RefPtr<PriorityMenu> PriorityMenu::create()
{
    return nv::RefPtr<PriorityMenu>(new PriorityMenu());
}

nv::RefPtr<PriorityMenu> PriorityMenu::createWithArray(const std::vector<nv::RefPtr<nv::MenuItem>>& items)
{
    auto menu = create();
    // Null entries are skipped, so an optional button can be passed as null.
    for (const auto& item : items)
        if (item)
            menu->addItem(item);
    return menu;
}

nv::RefPtr<PriorityMenu> PriorityMenu::createWithItem(const nv::RefPtr<nv::MenuItem>& item)
{
    return createWithArray({item});
}

void PriorityMenu::changePriority()
{
    if (!isRunning()) {
        // Not on the running scene yet (a scene still to be shown): it enters at -129 instead.
        setTouchPriority(kPriority);
        setSwallowsTouches(true);
        return;
    }
    auto& dispatcher = nv::Director::instance().getTouchDispatcher();
    // Taken out first because the menu registered itself on entering the scene.
    dispatcher.removeDelegate(this);
    dispatcher.addTargetedDelegate(this, kPriority, true);
}
