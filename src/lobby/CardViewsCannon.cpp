// The gun-type buttons of the gun-position overview: the three frames show the deployed crew of
// the chosen gun type on the left, middle and right side, the label the bonus of its group.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "model/CardInfo.hpp"

#include <string>

namespace {

std::string buffText(int kind)
{
    switch (kind) {
    case 1: return "포술 + 2%";
    case 2: return "포술 + 1%";
    case 3: return "조준 + 2%";
    case 4: return "조준 + 1%";
    case 5: return "회피 + 2%";
    case 6: return "회피 + 1%";
    default: return "버프없음";
    }
}

CardInfo* deployedAt(const nv::RefArray<CardInfo>& cards, int position)
{
    for (const auto& card : cards)
        if (card && card->nFormation > 0 && card->nCannon == position)
            return card.get();
    return nullptr;
}

} // namespace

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
        CardInfo* card = app && app->m_pCardList ? deployedAt(*app->m_pCardList, position) : nullptr;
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
        label->setString(buffText(buff));
}
