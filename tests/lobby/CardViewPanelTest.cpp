// The card information panel and the result stat sheet: what each tagged part shows for a card
// (stars, the 18 numbers and their colours, weapon and side, the experience shares with "Max" and
// their out-of-range rule) and which value the sheet highlights.

#include "LobbyViewFixture.hpp"

#include <set>

namespace {

// The panel works in two steps that the tests keep apart: initCardInfo builds the tagged parts
// with placeholders, and setCardInfoChange refills them for a card. The stat sheet is filled by a
// single call to setCardStat. The parts are found through consecutive tags, so the order of the
// tag constants matters to the loops here.
class CardViewPanel : public LobbyViewTest {
protected:
    static nv::RefPtr<CardInfo> sample()
    {
        CardInfo::Stats stats{};
        // The values run 1, 11, 21 up to 171, all different, so a number shown in the wrong place
        // cannot pass unnoticed.
        for (std::size_t i = 0; i < stats.size(); ++i)
            stats[i] = static_cast<int>(i) * 10 + 1;
        // card 5, character 33, class 24, cannon 11, bench; enchant 1 of 5 (exp 5), level 3 of 50 (exp 2)
        return nv::makeRef<CardInfo>(5, 33, 24, 11, 0, 1, "쉐에이", 5, 1, 5, 50, 3, 2, stats);
    }

    // The panel mixes two kinds of text node, ordinary labels for words and glyph-sheet labels for
    // the stats, so both are tried under the same tag before giving up.
    static std::string text(nv::Node& parent, int tag)
    {
        if (auto* label = parent.getChildByTag<nv::Label>(tag))
            return label->getString();
        if (auto* number = parent.getChildByTag<nv::LabelAtlas>(tag))
            return number->getString();
        return "(none)";
    }

    static std::string texture(nv::Node& parent, int tag)
    {
        auto* sprite = parent.getChildByTag<nv::Sprite>(tag);
        return sprite ? sprite->getTexturePath() : "(none)";
    }
};

TEST_F(CardViewPanel, EmptyPanelHasEveryPartInPlace)
{
    MainMenu& lobby = lobbyAfterTitle();
    auto layer = nv::Layer::create();
    lobby.initCardInfo(layer.get());

    EXPECT_EQ(texture(*layer, MainMenu::kInfoPortraitTag), "image/card/cardImg/card_1.png");
    EXPECT_EQ(texture(*layer, MainMenu::kInfoClassTag), "image/card/card_c_1.png");
    EXPECT_EQ(text(*layer, MainMenu::kInfoNameTag), "이름");
    // Before a card is set, all five stars are lit at the first level. Filling the panel later
    // swaps these textures.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(texture(*layer, MainMenu::kInfoStarTag + i), "image/card/star_1.png") << i;
    auto* firstStar = layer->getChildByTag(MainMenu::kInfoStarTag);
    auto* secondStar = layer->getChildByTag(MainMenu::kInfoStarTag + 1);
    ASSERT_TRUE(firstStar && secondStar);
    EXPECT_FLOAT_EQ(secondStar->getPositionX() - firstStar->getPositionX(), 21.0f);
    for (int i = 0; i < 18; ++i) {
        auto* number = layer->getChildByTag<nv::LabelAtlas>(MainMenu::kInfoStatTag + i);
        ASSERT_NE(number, nullptr) << i;
        EXPECT_EQ(number->getGlyphSheet(), "image/number.png");
        EXPECT_EQ(number->getGlyphWidth(), 15);
        EXPECT_EQ(number->getGlyphHeight(), 20);
        // The sheet's glyphs start at the full stop, so in character order the digit 0 is the
        // third glyph. A different start character would shift each digit shown.
        EXPECT_EQ(number->getFirstChar(), '.');
    }
    // The loop relies on the label tags from weapon to enchant experience having no gaps.
    for (int tag = MainMenu::kInfoWeaponTag; tag <= MainMenu::kInfoEnchantExpTag; ++tag)
        EXPECT_NE(layer->getChildByTag<nv::Label>(tag), nullptr) << tag;
    EXPECT_EQ(text(*layer, MainMenu::kInfoBlankTag), " ");
    // The two background pictures are looked for by texture among all the children, as no tag is
    // used for them here.
    bool hasStatus = false, hasCard = false;
    for (const auto& child : layer->getChildren())
        if (auto* s = dynamic_cast<nv::Sprite*>(child.get())) {
            hasStatus = hasStatus || s->getTexturePath() == "image/crew/crew_status.png";
            hasCard = hasCard || s->getTexturePath() == "image/card/card_bg.png";
        }
    EXPECT_TRUE(hasStatus);
    EXPECT_TRUE(hasCard);
}

TEST_F(CardViewPanel, FilledPanelShowsTheCard)
{
    MainMenu& lobby = lobbyAfterTitle();
    auto layer = nv::Layer::create();
    lobby.initCardInfo(layer.get());
    auto card = sample();
    lobby.setCardInfoChange(card.get(), layer.get());

    EXPECT_EQ(texture(*layer, MainMenu::kInfoPortraitTag), "image/card/cardImg/card_33.png");
    EXPECT_EQ(texture(*layer, MainMenu::kInfoClassTag), "image/card/card_c_24.png");
    EXPECT_EQ(text(*layer, MainMenu::kInfoNameTag), "쉐에이");
    for (int i = 0; i < 18; ++i) {
        auto* number = layer->getChildByTag<nv::LabelAtlas>(MainMenu::kInfoStatTag + i);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), std::to_string(i * 10 + 1)) << i;
        // The 18 stats come in six groups of three, and the colour follows the place within the
        // group: white for the base, then red, then yellow.
        const nv::Color3B expected = i % 3 == 1 ? nv::Color3B{255, 0, 0}
                                   : i % 3 == 2 ? nv::Color3B{255, 255, 102}
                                                : nv::Color3B::white();
        EXPECT_EQ(number->getColor(), expected) << i;
    }
    // Cannon position 11 gives both names: remainder 1 by five is the top gun, and 11 to 15 is the
    // right side.
    EXPECT_EQ(text(*layer, MainMenu::kInfoWeaponTag), "상단포");
    EXPECT_EQ(text(*layer, MainMenu::kInfoSideTag), "우측");
    // The cost matches the grade, which rises with each 50 points of basic ability: 456 / 50
    // rounded up is 10.
    EXPECT_EQ(text(*layer, MainMenu::kInfoCostTag), "10");   // basic ability 1 + 31 + ... + 151 = 456
    EXPECT_EQ(text(*layer, MainMenu::kInfoLevelTag), "3");
    EXPECT_EQ(text(*layer, MainMenu::kInfoEnchantTag), "1");
    EXPECT_EQ(text(*layer, MainMenu::kInfoExpTag), "40.0");          // 2 of 5
    EXPECT_EQ(text(*layer, MainMenu::kInfoEnchantExpTag), "25.0");   // 5 of 20
}

TEST_F(CardViewPanel, StarsFollowTheGrade)
{
    MainMenu& lobby = lobbyAfterTitle();
    auto layer = nv::Layer::create();
    lobby.initCardInfo(layer.get());
    // Five grades share a star picture. Grade 6 starts the second picture with one star lit, and
    // grade 10 fills it. A basic ability of 0 still counts as grade 1, so at least one star is
    // lit.
    const struct { int basic; int lit; const char* star; } cases[] = {
        {250, 5, "image/card/star_1.png"},   // grade 5
        {251, 1, "image/card/star_2.png"},   // grade 6
        {500, 5, "image/card/star_2.png"},   // grade 10
        {2250, 5, "image/card/star_9.png"},  // grade 45
        {0, 1, "image/card/star_1.png"},     // grade 1
    };
    for (const auto& t : cases) {
        auto card = sample();
        // Clearing the stats first leaves the first base value as the whole basic ability, so the
        // grade depends on t.basic alone.
        card->nStat = {};
        card->nStat[0] = t.basic;
        lobby.setCardInfoChange(card.get(), layer.get());
        // The layer is reused between cases, so going from 250 to 251 also checks that four stars
        // lit before are turned back to star_0.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(texture(*layer, MainMenu::kInfoStarTag + i), i < t.lit ? t.star : "image/card/star_0.png")
                << "basic " << t.basic << ", star " << i;
    }
}

TEST_F(CardViewPanel, ExperienceSharesShowMaxAndReadZeroOutOfRange)
{
    MainMenu& lobby = lobbyAfterTitle();
    auto layer = nv::Layer::create();
    lobby.initCardInfo(layer.get());
    // Level 3 needs 5, enchant level 1 needs 20.
    const struct { int level, levelMax, exp; const char* expText; int enchant, enchantMax, enchantExp; const char* enchantText; }
        // A share is experience over need, times 100, with one decimal. 6 of 5 would be 120 and -1
        // of 5 would be -20, and both read 0.0 rather than being clamped to the nearer end.
        // Exactly 100 is still shown. The maximum is tested first, with "at or above", so level 60
        // of 50 reads Max too.
        cases[] = {
            {3, 50, 0, "0.0", 1, 5, 0, "0.0"},
            {3, 50, 1, "20.0", 1, 5, 1, "5.0"},
            {3, 50, 5, "100.0", 1, 5, 20, "100.0"},
            {3, 50, 6, "0.0", 1, 5, 21, "0.0"},       // above 100
            {3, 50, -1, "0.0", 1, 5, -3, "0.0"},      // below 0
            {50, 50, 999, "Max", 5, 5, 999, "Max"},   // at the maximum, whatever the experience
            {60, 50, 2, "Max", 7, 5, 1, "Max"},
            {49, 50, 0, "0.0", 4, 5, 0, "0.0"},
        };
    for (const auto& t : cases) {
        auto card = sample();
        card->nLevel = t.level;
        card->nLevelMax = t.levelMax;
        card->nExp = t.exp;
        card->nEnchant = t.enchant;
        card->nEnchantMax = t.enchantMax;
        card->nEnchantExp = t.enchantExp;
        // These two asserts pin the needs that the table's percentages were worked out from. If
        // the experience curve changes, they fail first and point at the cause. Other levels have
        // no such percentage to protect.
        if (t.level == 3) {
            ASSERT_EQ(card->getRemainEXP(), 5);
        }
        if (t.enchant == 1) {
            ASSERT_EQ(card->getNeedEnchantExp(), 20);
        }
        lobby.setCardInfoChange(card.get(), layer.get());
        EXPECT_EQ(text(*layer, MainMenu::kInfoExpTag), t.expText) << "level " << t.level << " exp " << t.exp;
        EXPECT_EQ(text(*layer, MainMenu::kInfoEnchantExpTag), t.enchantText)
            << "enchant " << t.enchant << " exp " << t.enchantExp;
    }
}

TEST_F(CardViewPanel, StatSheetHighlightsTheRaisedValue)
{
    using Ups = std::array<int, 6>;
    const int weapon = MainMenu::kInfoWeaponTag, sideTag = MainMenu::kInfoSideTag;
    const int stat = MainMenu::kInfoStatTag;
    // The list kind decides which number of a group is highlighted: the third for 7, the first for
    // 8. Raised index 2 under kind 7 gives stat + 8, and index 3 under kind 8 gives stat + 9. In
    // that case index 4 is raised as well, yet one number is highlighted. Zero and negative
    // entries do not count as raised, and other kinds ignore the raised values.
    const struct { int listKind; Ups ups; std::set<int> highlighted; } cases[] = {
        {7, {0, 0, 1, 0, 0, 0}, {stat + 2 * 3 + 2}},    // enchant list: the bonus of group 3
        {7, {0, 0, 0, 0, 0, 4}, {stat + 5 * 3 + 2}},
        {8, {0, 0, 0, 3, 1, 0}, {stat + 3 * 3}},        // evolve list: the base of group 4
        {8, {2, 0, 0, 0, 0, 0}, {stat}},
        {7, {0, 0, 0, 0, 0, 0}, {}},                    // nothing raised: nothing highlighted
        {8, {-1, 0, 0, 0, 0, 0}, {}},
        {1, {0, 0, 0, 0, 0, 0}, {weapon, sideTag}},        // other lists: weapon and side
        {9, {0, 1, 0, 0, 0, 0}, {weapon, sideTag}},
    };
    MainMenu& lobby = lobbyAfterTitle();
    for (const auto& t : cases) {
        // setCardStat gets just the card and the sheet, so the list kind and the raised values
        // must be in place before the call.
        lobby.listKind = t.listKind;
        app().m_nStatUp = t.ups;
        // A new sheet for each case keeps the highlight of the case before from showing up in this
        // one.
        auto sheet = nv::Sprite::create("image/crew/crew_status.png");
        auto card = sample();
        lobby.setCardStat(card.get(), sheet.get());
        EXPECT_EQ(text(*sheet, stat + 4), "41");
        EXPECT_EQ(text(*sheet, MainMenu::kInfoExpTag), "40.0");
        // The range runs over the stats and on through the weapon, side and experience tags, so
        // each part must exist and any highlight outside the expected set fails.
        for (int tag = stat; tag <= MainMenu::kInfoEnchantExpTag; ++tag) {
            auto* node = sheet->getChildByTag(tag);
            ASSERT_NE(node, nullptr) << tag;
            EXPECT_EQ(node->getColor() == MainMenu::kStatHighlight, t.highlighted.count(tag) == 1)
                << "list kind " << t.listKind << ", tag " << tag;
        }
    }
}

} // namespace
