/*
 * Checks the child sprites and labels that the model code hangs on a card face and on a ship's
 * star holder. Each test creates one parent sprite, draws several records onto it in turn, and
 * finds the parts again through the public tag constants. Reusing the parent is deliberate,
 * because the child counts then show that a redraw replaces the earlier parts. Positions are
 * compared relative to the parent or to each other, so they rely on the asset folder that the
 * fixture selects before a sprite is made.
 */
#include "ModelFixtures.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "platform/Label.hpp"
#include "platform/Sprite.hpp"
#include "platform/Content.hpp"
#include "platform/Paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sprites take their sizes from the repository's placeholder table.
class CardFace : public ::testing::Test {
protected:
    // The folder is built from the source directory, so the image sizes do not depend on where the
    // test binary is started. Content is reset after the folder changes, both here and in
    // TearDown.
    void SetUp() override
    {
        nv::Paths::setAssetDir(std::string(NOVAREN_SOURCE_DIR) + "/assets");
        nv::Content::reset();
    }
    void TearDown() override
    {
        // The folder is process-wide state, so the relative default goes back in place for the
        // tests that run next.
        nv::Paths::setAssetDir("assets");
        nv::Content::reset();
    }
};

// Probes five consecutive tags and leaves out the missing ones. The result is in tag order without
// null entries, and its size is the number of stars present.
std::vector<nv::Sprite*> starsOf(nv::Sprite& face, int firstTag)
{
    std::vector<nv::Sprite*> stars;
    for (int i = 0; i < 5; ++i)
        if (auto* s = face.getChildByTag<nv::Sprite>(firstTag + i))
            stars.push_back(s);
    return stars;
}

TEST_F(CardFace, ShowsPortraitBadgeNameAndTheGradeStars)
{
    auto face = nv::Sprite::create("image/card/card_bg.png");
    const float mid = face->getContentSize().width * 0.5f;

    // A grade covers 50 points and a star colour covers five grades. For example, 700 is grade 14,
    // which lies in the third colour (11 to 15) as its fourth star. 250 and 251 sit on both sides
    // of a colour change.
    const struct { int basic; std::size_t stars; const char* star; } cases[] = {
        {250, 5, "image/card/star_1.png"},
        {251, 1, "image/card/star_2.png"},
        {700, 4, "image/card/star_3.png"},
    };
    for (const auto& t : cases) {
        auto card = modeltest::cardWithBasic(t.basic);
        card->nCharacter = 33;
        card->nClass = 24;
        card->strName = "쉐에이";
        CardInfo::setCardImg(face.get(), card.get());

        auto* portrait = face->getChildByTag<nv::Sprite>(CardInfo::kFacePortraitTag);
        // A fatal assertion is needed here because the pointer is dereferenced in the next lines.
        ASSERT_NE(portrait, nullptr);
        EXPECT_EQ(portrait->getTexturePath(), "image/card/cardImg/card_33.png");
        EXPECT_FLOAT_EQ(portrait->getPositionX(), mid);
        auto* badge = face->getChildByTag<nv::Sprite>(CardInfo::kFaceBadgeTag);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->getTexturePath(), "image/card/card_c_24.png");
        EXPECT_LT(badge->getPositionX(), mid);
        EXPECT_GT(badge->getPositionY(), portrait->getPositionY());
        auto* name = face->getChildByTag<nv::Label>(CardInfo::kFaceNameTag);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), "쉐에이");
        EXPECT_FLOAT_EQ(name->getFontSize(), 14.0f);

        auto stars = starsOf(*face, CardInfo::kFaceStarTag);
        // Also guards the front() and back() calls below, which need at least one star.
        ASSERT_EQ(stars.size(), t.stars) << t.basic;
        for (std::size_t i = 0; i < stars.size(); ++i) {
            EXPECT_EQ(stars[i]->getTexturePath(), t.star);
            EXPECT_LT(stars[i]->getPositionY(), portrait->getPositionY());
            if (i > 0) {
                EXPECT_FLOAT_EQ(stars[i]->getPositionX() - stars[i - 1]->getPositionX(), 21.0f);
            }
        }
        // The row is centred under the portrait.
        EXPECT_FLOAT_EQ(stars.front()->getPositionX() + stars.back()->getPositionX(), 2 * mid);
        // Drawing another card replaces the face instead of piling parts up.
        EXPECT_EQ(face->getChildrenCount(), 3 + t.stars) << t.basic;
    }
    // A null on either side leaves the face as it was: the three fixed parts plus the four stars
    // of the last card drawn, the one with 700.
    CardInfo::setCardImg(nullptr, modeltest::cardWithBasic(1).get());
    CardInfo::setCardImg(face.get(), nullptr);
    EXPECT_EQ(face->getChildrenCount(), 3 + 4u);
}

TEST_F(CardFace, ShipStarsLightTheFirstOfFive)
{
    auto holder = nv::Sprite::create("image/battleship/star_off.png");
    const struct { int total; std::size_t lit; const char* star; } cases[] = {
        {250, 5, "image/card/star_1.png"},
        {251, 1, "image/card/star_2.png"},
        {2201, 5, "image/card/star_9.png"},
    };
    for (const auto& t : cases) {
        // The total under test goes in as the first of three values with the other two at zero, so
        // the sum equals t.total.
        BattleShipInfo ship(1, 2, "", 1, {t.total, 0, 0}, {0, 0, 0}, 0, 0, 0, 0);
        BattleShipInfo::setStarImg(holder.get(), &ship);
        auto off = starsOf(*holder, BattleShipInfo::kStarOffTag);
        auto on = starsOf(*holder, BattleShipInfo::kStarOnTag);
        ASSERT_EQ(off.size(), 5u);
        ASSERT_EQ(on.size(), t.lit) << t.total;
        // The empty stars form a full row of five at a pitch of 24, whatever the grade.
        for (std::size_t i = 0; i < off.size(); ++i) {
            EXPECT_EQ(off[i]->getTexturePath(), "image/battleship/star_off.png");
            if (i > 0) {
                EXPECT_FLOAT_EQ(off[i]->getPositionX() - off[i - 1]->getPositionX(), 24.0f);
            }
        }
        for (std::size_t i = 0; i < on.size(); ++i) {
            EXPECT_EQ(on[i]->getTexturePath(), t.star);
            // Lit star i shares its x with empty star i, so the row fills from the left.
            EXPECT_FLOAT_EQ(on[i]->getPositionX(), off[i]->getPositionX());
            EXPECT_GT(on[i]->getZOrder(), off[i]->getZOrder());   // drawn over the empty star
        }
        // The holder goes from 10 children to 6 and back to 10, which holds only if the old lit
        // stars are removed on each call.
        EXPECT_EQ(holder->getChildrenCount(), 5 + t.lit);
    }
}

} // namespace
