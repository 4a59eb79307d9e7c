// The grade stars of a ship on the battleship screen.
#include "model/BattleShipInfo.hpp"

#include "platform/Sprite.hpp"

void BattleShipInfo::setStarImg(nv::Sprite* sprite, const BattleShipInfo* ship)
{
    if (!sprite || !ship)
        return;
    // Both tag ranges are cleared in full, because a ship with fewer stars than the last one would
    // otherwise keep the surplus lit ones.
    for (int i = 0; i < 5; ++i) {
        sprite->removeChildByTag(kStarOffTag + i);
        sprite->removeChildByTag(kStarOnTag + i);
    }
    const float y = sprite->getContentSize().height * 0.5f;
    const int lit = ship->getStarCount();
    const std::string picture = ship->getPath_GradeStar();
    for (int i = 0; i < 5; ++i) {
        // The half step centres each star in its 24-point cell: x runs 12, 36, 60, 84, 108.
        const float x = kStarSpacing * (static_cast<float>(i) + 0.5f);
        auto off = nv::Sprite::create("image/battleship/star_off.png");
        off->setPosition(x, y);
        sprite->addChild(off, 0, kStarOffTag + i);
        if (i < lit) {
            auto on = nv::Sprite::create(picture);
            on->setPosition(x, y);
            // Z-order 1 keeps the lit star above the empty one at the same spot.
            sprite->addChild(on, 1, kStarOnTag + i);
        }
    }
}
