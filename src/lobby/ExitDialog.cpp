// The back key: an exit dialog over whatever lobby screen is shown. Text input boxes are drawn
// above every layer, so they are moved out of sight while the dialog covers them.

#include "lobby/MainMenu.hpp"

#include "platform/Director.hpp"
#include "title/Forms.hpp"
#include "ui/PriorityMenu.hpp"

namespace {

std::array<nv::EditBox*, 3> boxes(MainMenu& menu)
{
    return {menu.idBox.get(), menu.passwordBox.get(), menu.nameBox.get()};
}

// Each box goes out of sight from the place it belongs: where it stands, or where its slide
// would have ended (a form still sliding in is finished under the dialog).
void hideBoxes(MainMenu& menu)
{
    const auto fields = boxes(menu);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        nv::EditBox* box = fields[i];
        if (!box)
            continue;
        const nv::Vec2 place = box->getNumberOfRunningActions() > 0 ? menu.editBoxPlaces[i] : box->getPosition();
        title::placeBox(menu, box, place);
    }
}

void restoreBoxes(MainMenu& menu)
{
    const auto fields = boxes(menu);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (nv::EditBox* box = fields[i])
            title::placeBox(menu, box, menu.editBoxPlaces[i]);
}

void closeDialog(MainMenu& menu)
{
    nv::RefPtr<nv::Layer> dialog = menu.exitDialogLayer.lock();
    menu.exitDialogLayer.reset();
    if (dialog) {
        dialog->stopAllActions();
        if (dialog->getParent())
            dialog->removeFromParentAndCleanup(true);
    }
    restoreBoxes(menu);
}

} // namespace

void MainMenu::keyBackClicked()
{
    if (exitDialogLayer) {
        closeDialog(*this);
        return;
    }
    auto& director = nv::Director::instance();
    nv::Scene* scene = director.getRunningScene();
    if (!scene)
        return;
    exitDialogScene = scene;
    // A first-visit guide would keep the dialog's buttons out of reach; it comes back on the next
    // visit unless it was already marked seen.
    hideTutoLayer(nullptr);

    auto dialog = nv::Layer::create();
    scene->addChild(dialog, kExitDialogZ);
    exitDialogLayer = dialog;

    const float w = winSize.width, h = winSize.height;
    // Eleven priority walls: no touch reaches the screens below while the dialog is up.
    for (int i = 0; i < 11; ++i) {
        auto wall = nv::MenuItemImage::create("image/common/pop_bg.png", "image/common/pop_bg.png");
        auto menu = PriorityMenu::createWithItem(wall);
        menu->setPosition({w / 2, h / 2});
        dialog->addChild(menu);
        menu->changePriority();
    }
    auto box = nv::Sprite::create("image/common/exit.png");
    box->setPosition({w / 2, h / 2});
    dialog->addChild(box);

    auto onPress = [this](nv::MenuItem* sender) { dialogCB(sender); };
    auto yes = nv::MenuItemImage::create("image/common/btn_yes_off.png", "image/common/btn_yes_on.png", onPress);
    yes->setTag(1);
    auto no = nv::MenuItemImage::create("image/common/btn_no_off.png", "image/common/btn_no_on.png", onPress);
    no->setTag(2);
    auto buttons = PriorityMenu::createWithArray({yes, no});
    buttons->alignItemsHorizontallyWithPadding(20);
    buttons->setPosition({w / 2, h / 2 - 130});
    dialog->addChild(buttons);
    buttons->changePriority();

    hideBoxes(*this);
}

void MainMenu::dialogCB(nv::Node* sender)
{
    if (sender && sender->getTag() == 1) {
        nv::Director::instance().end();
        return;
    }
    closeDialog(*this);
}
