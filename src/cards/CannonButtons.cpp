// The gun-type buttons of the gun-position overview: the three frames show the deployed crew of
// the chosen gun type on the left, middle and right side, the label the bonus of its group.

#include "lobby/MainMenu.hpp"

#include "lobby/LobbyParts.hpp"

#include "app/GameApp.hpp"
#include "model/CardInfo.hpp"

#include <string>

void MainMenu::selectCannonCallBack(nv::Node* sender)
{
    int type = sender ? sender->getTag() : 5;
    if (type < 1 || type > 4)
        type = 5;
    if (app)
        app->Sound_Effect_Start("sound/button.mp3");
    for (const auto& button : cannonButtons)
        if (auto* item = button.get())
            item->unselected();
    if (auto* pressed = dynamic_cast<nv::MenuItem*>(sender))
        pressed->selected();

    int buff = 0;
    for (std::size_t side = 0; side < cannonCardSlots.size(); ++side) {
        auto* frame = dynamic_cast<nv::Sprite*>(cannonCardSlots[side].get());
        if (!frame)
            continue;
        const int position = type + 5 * static_cast<int>(side);
        CardInfo* card = app && app->m_pCardList ? lobbyparts::deployedAt(*app->m_pCardList, position) : nullptr;
        frame->setVisible(true);
        // A side without a deployed crew shows an empty frame rather than the crew of the gun
        // type chosen before.
        frame->removeAllChildrenWithCleanup(true);
        if (!card)
            continue;
        CardInfo::setCardImg(frame, card);
        if (side == 0)
            buff = app->checkBuffPoint(card, *app->m_pCardList);
    }
    if (auto* label = buffLabel.get())
        label->setString(lobbyparts::buffText(buff));
}
