// The small card face that the battle, the tutorial, the draw and the auction screens share.
#include "model/CardInfo.hpp"

#include "platform/Label.hpp"
#include "platform/Sprite.hpp"

namespace {
constexpr float kStarSpacing = 21.0f;
constexpr float kNameFontSize = 14.0f;
} // namespace

// Rebuilds the card face as tagged children of the given sprite, so the same sprite can be drawn
// again for another card. Positions are mostly fractions of the sprite's content size, while star
// spacing, font size and the name's top margin are fixed. A null sprite or card leaves everything
// as it was.
void CardInfo::setCardImg(nv::Sprite* sprite, const CardInfo* card)
{
    if (!sprite || !card)
        return;
    // Redrawing a sprite for another card must not leave the old card's parts behind.
    for (int tag : {kFacePortraitTag, kFaceBadgeTag, kFaceNameTag})
        sprite->removeChildByTag(tag);
    // Clears five consecutive star tags, whatever the old card's count was. The loop below tags
    // its stars from the same base, so the two must cover the same range.
    for (int i = 0; i < 5; ++i)
        sprite->removeChildByTag(kFaceStarTag + i);

    const nv::Size size = sprite->getContentSize();

    auto portrait = nv::Sprite::create(card->getPath_Portrait());
    portrait->setPosition(size.width * 0.5f, size.height * 0.56f);
    sprite->addChild(portrait, 0, kFacePortraitTag);

    const int stars = card->getStarCount();
    const std::string star = card->getPath_GradeStar();
    // Centres the row: with a width of 100 and three stars the first sits at 50 - 21 * 2 * 0.5 =
    // 29, the others at 50 and 71.
    const float firstX = size.width * 0.5f - kStarSpacing * static_cast<float>(stars - 1) * 0.5f;
    for (int i = 0; i < stars; ++i) {
        auto s = nv::Sprite::create(star);
        s->setPosition(firstX + kStarSpacing * static_cast<float>(i), size.height * 0.1f);
        sprite->addChild(s, 1, kFaceStarTag + i);
    }

    auto badge = nv::Sprite::create(card->getPath_ClassBadge());
    // Anchored at its top left corner, so the badge grows inward from the card's corner whatever
    // its picture size.
    badge->setAnchorPoint({0.0f, 1.0f});
    badge->setPosition(size.width * 0.06f, size.height * 0.94f);
    sprite->addChild(badge, 2, kFaceBadgeTag);

    auto name = nv::Label::create(card->strName, "Helvetica", kNameFontSize);
    name->setAnchorPoint({0.5f, 1.0f});
    name->setPosition(size.width * 0.5f, size.height - 4.0f);
    sprite->addChild(name, 3, kFaceNameTag);
}
