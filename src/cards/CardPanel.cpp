// The card information panel of the crew and training screens and the stat sheet of the result
// popups. Both show the same 18 numbers and eight texts; the panel adds the card's portrait,
// class badge, name and stars, the sheet highlights the value the last strengthening raised.

#include "cards/CardViews.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "lobby/LobbyParts.hpp"
#include "model/CardInfo.hpp"

#include <cstdio>
#include <string>

namespace {

constexpr nv::Color3B kGrowthColour{255, 0, 0};
constexpr nv::Color3B kBonusColour{255, 255, 102};
constexpr float kStarSpacing = 21.0f;
// Works out to 1033 - 1026 + 1 = 8. The loop in buildStatTexts counts through these tags, so the
// weapon to enchant experience tags must stay consecutive and in this order.
constexpr int kTextCount = cardviews::kInfoEnchantExpTag - cardviews::kInfoWeaponTag + 1;

// Layout of the numbers and texts, relative to the bottom-left corner of the status picture
// ("image/crew/crew_status.png", 330 x 250).
constexpr float kStatTop = 225;
// Six rows step down from 225 to 225 - 5 * 24 = 105, which leaves the band below free for the two
// text rows at 62 and 30.
constexpr float kStatRowGap = 24;
// Right edges rather than centres: the numbers are anchored at their right side, so digits of
// different lengths line up.
constexpr float kStatColumnRight[3] = {170, 235, 300};
constexpr float kTextRowY[2] = {62, 30};
constexpr float kTextColumnX[4] = {50, 125, 200, 275};

// The component is the stat index modulo 3, so 0 is the base value and takes the default white.
nv::Color3B statColour(int component)
{
    switch (component) {
    case 1: return kGrowthColour;
    case 2: return kBonusColour;
    default: return nv::Color3B::white();
    }
}

// The 18 numbers and eight texts as tagged children of `parent`; earlier ones are replaced.
void buildStatTexts(nv::Node& parent, nv::Vec2 origin)
{
    // The index runs row by row: i = 7 gives row 2 and component 1, a growth number at x + 235 and
    // y + 225 - 48 = y + 177. The values in nStat are read with the same index, so both must keep
    // this order.
    for (int i = 0; i < CardInfo::kStatCount; ++i) {
        parent.removeChildByTag(cardviews::kInfoStatTag + i);
        auto number = lobbyparts::numberLabel("0", {1.0f, 0.5f});
        const int row = i / 3, component = i % 3;
        number->setPosition({origin.x + kStatColumnRight[component],
                             origin.y + kStatTop - kStatRowGap * static_cast<float>(row)});
        number->setColor(statColour(component));
        parent.addChild(number, 2, cardviews::kInfoStatTag + i);
    }
    // Four texts to a row: the side text has i = 1030 - 1026 = 4, which puts it first in the
    // second row, at x + 50 and y + 30.
    for (int i = 0; i < kTextCount; ++i) {
        const int tag = cardviews::kInfoWeaponTag + i;
        parent.removeChildByTag(tag);
        const float size = tag == cardviews::kInfoWeaponTag ? 18.0f : 16.0f;
        auto text = nv::Label::create(tag == cardviews::kInfoBlankTag ? " " : "", "Helvetica", size);
        text->setPosition({origin.x + kTextColumnX[i % 4], origin.y + kTextRowY[i / 4]});
        parent.addChild(text, 2, tag);
    }
}

// Experience shares as "%.1f" percent; a share outside 0 to 100 reads 0, a finished level "Max".
std::string shareText(int value, int need, bool finished)
{
    // Tested before the division, so a finished level reads "Max" whatever the two numbers hold.
    if (finished)
        return "Max";
    // Converting before dividing keeps the fraction: 30 of 80 gives 37.5, where whole-number
    // division would give 0. A need of 0 never reaches the division.
    float share = need != 0 ? static_cast<float>(value) / static_cast<float>(need) * 100.0f : 0.0f;
    // An excess is not clamped to the top: 150 of 100 reads "0.0", not "100.0". Written as a
    // negated range test, it would also catch a value that is not a number.
    if (!(share >= 0.0f && share <= 100.0f))
        share = 0.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(share));
    return text;
}

// A tag without a label is skipped, so filling a parent that was never built changes nothing.
void setText(nv::Node& parent, int tag, const std::string& text)
{
    if (auto* label = parent.getChildByTag<nv::Label>(tag))
        label->setString(text);
}

// Writes only into children that buildStatTexts has already placed under the same tags, so
// building must come first. Positions and colours stay as they were built.
void fillStatTexts(nv::Node& parent, const CardInfo& card, const GameApp* app)
{
    for (int i = 0; i < CardInfo::kStatCount; ++i)
        if (auto* number = parent.getChildByTag<nv::LabelAtlas>(cardviews::kInfoStatTag + i))
            number->setString(std::to_string(card.nStat[static_cast<std::size_t>(i)]));
    // With an app the cost comes from its getCost; without one the card's own nCost stands in.
    const int cost = app ? app->getCost(&card) : card.nCost;
    // The weapon text here and the side text below both derive from the one gun-port position in
    // nCannon.
    setText(parent, cardviews::kInfoWeaponTag, cardviews::weaponName(card.nCannon));
    setText(parent, cardviews::kInfoCostTag, std::to_string(cost));
    setText(parent, cardviews::kInfoLevelTag, std::to_string(card.nLevel));
    setText(parent, cardviews::kInfoEnchantTag, std::to_string(card.nEnchant));
    setText(parent, cardviews::kInfoSideTag, cardviews::weaponWay(card.nCannon));
    setText(parent, cardviews::kInfoBlankTag, " ");
    setText(parent, cardviews::kInfoExpTag, shareText(card.nExp, card.getRemainEXP(), card.nLevel >= card.nLevelMax));
    setText(parent, cardviews::kInfoEnchantExpTag,
            shareText(card.nEnchantExp, card.getNeedEnchantExp(), card.nEnchant >= card.nEnchantMax));
}

// Positions of the panel's parts in its layer.
constexpr nv::Vec2 kPanelStatusCentre{380, 250};
constexpr nv::Vec2 kPanelCardCentre{130, 270};

nv::Vec2 panelStatusOrigin()
{
    // Half of the 330 x 250 picture is taken off its centre: 380 - 165 = 215 and 250 - 125 = 125.
    // A picture of another size needs new offsets here.
    return {kPanelStatusCentre.x - 165, kPanelStatusCentre.y - 125};
}

} // namespace

namespace cardviews {

// ---- Card information panel ---------------------------------------------------------------------

void buildInfoPanel(nv::Node* layer)
{
    if (!layer)
        return;
    auto status = nv::Sprite::create("image/crew/crew_status.png");
    status->setPosition(kPanelStatusCentre);
    layer->addChild(status, 1);
    auto cardBack = nv::Sprite::create("image/card/card_bg.png");
    cardBack->setPosition(kPanelCardCentre);
    layer->addChild(cardBack, 1);
    // The badge, name and stars are placed from the edges of this picture, so they follow it when
    // its size changes.
    const nv::Size card = cardBack->getContentSize();

    layer->removeChildByTag(kInfoPortraitTag);
    auto portrait = nv::Sprite::create("image/card/cardImg/card_1.png");
    portrait->setPosition({kPanelCardCentre.x, kPanelCardCentre.y + 8});
    layer->addChild(portrait, 2, kInfoPortraitTag);

    layer->removeChildByTag(kInfoClassTag);
    auto badge = nv::Sprite::create("image/card/card_c_1.png");
    // Anchored at its top left corner, so the badge sits 6 units inside the card's top left corner
    // whatever the badge's own size.
    badge->setAnchorPoint({0.0f, 1.0f});
    badge->setPosition({kPanelCardCentre.x - card.width / 2 + 6, kPanelCardCentre.y + card.height / 2 - 6});
    layer->addChild(badge, 3, kInfoClassTag);

    layer->removeChildByTag(kInfoNameTag);
    auto name = nv::Label::create("이름", "Helvetica", 16);
    name->setPosition({kPanelCardCentre.x, kPanelCardCentre.y + card.height / 2 + 14});
    layer->addChild(name, 3, kInfoNameTag);

    // Two spacings left of the card's centre, 130 - 42 = 88, so the five stars stand at 88, 109,
    // 130, 151 and 172, centred under the card.
    const float starsLeft = kPanelCardCentre.x - kStarSpacing * 2;
    for (int i = 0; i < 5; ++i) {
        layer->removeChildByTag(kInfoStarTag + i);
        auto star = nv::Sprite::create("image/card/star_1.png");
        star->setPosition({starsLeft + kStarSpacing * static_cast<float>(i), kPanelCardCentre.y - card.height / 2 - 14});
        layer->addChild(star, 3, kInfoStarTag + i);
    }

    buildStatTexts(*layer, panelStatusOrigin());
}

// Expects a layer that buildInfoPanel has prepared; parts it cannot find are passed over. A null
// card returns early, so the panel goes on showing what it showed before.
void fillInfoPanel(nv::Node* layer, const CardInfo* card, const GameApp* app)
{
    if (!card || !layer)
        return;
    if (auto* portrait = layer->getChildByTag<nv::Sprite>(kInfoPortraitTag))
        portrait->setTexture(card->getPath_Portrait());
    if (auto* badge = layer->getChildByTag<nv::Sprite>(kInfoClassTag))
        badge->setTexture(card->getPath_ClassBadge());
    if (auto* name = layer->getChildByTag<nv::Label>(kInfoNameTag))
        name->setString(card->strName);
    // A count of 3 gives stars 0 to 2 the grade picture and stars 3 and 4 "star_0.png". A count
    // above 5 lights all five, and 0 or less lights none.
    const int lit = card->getStarCount();
    for (int i = 0; i < 5; ++i)
        if (auto* star = layer->getChildByTag<nv::Sprite>(kInfoStarTag + i))
            star->setTexture(i < lit ? card->getPath_GradeStar() : "image/card/star_0.png");
    fillStatTexts(*layer, *card, app);
}

// ---- Result stat sheet --------------------------------------------------------------------------

void buildStatSheet(nv::Sprite* sheet, const CardInfo* card, const GameApp* app, int listKind)
{
    if (!card || !sheet)
        return;
    // The sheet is itself the status picture, so its own corner is the origin. Making the labels
    // anew also drops a highlight left by an earlier call, which filling alone would not.
    buildStatTexts(*sheet, {0, 0});
    fillStatTexts(*sheet, *card, app);

    // The raised stat group: the first of the last strengthening's six increases that is 1 or
    // more, counting 1 to 6; 0 when there is none.
    int group = 0;
    // Without an app the group stays 0, and list kinds 7 and 8 then highlight nothing.
    if (app)
        for (std::size_t i = 0; i < app->m_nStatUp.size(); ++i)
            if (app->m_nStatUp[i] >= 1) {
                group = static_cast<int>(i) + 1;
                break;
            }

    auto highlight = [sheet](int tag) {
        if (auto* node = sheet->getChildByTag(tag))
            node->setColor(kStatHighlight);
    };
    // For group 2 the tag is 1008 + 3 + 2 = 1013 here and 1008 + 3 = 1011 for kind 8. Both rely on
    // m_nStatUp following the row order of the sheet.
    if (listKind == 7) {
        if (group > 0)   // the enchant list: the bonus component of the group
            highlight(kInfoStatTag + (group - 1) * 3 + 2);
    } else if (listKind == 8) {
        if (group > 0)   // the evolve list: the base component of the group
            highlight(kInfoStatTag + (group - 1) * 3);
    } else {
        // Other list kinds mark the weapon and side texts, whether or not a stat was raised.
        highlight(kInfoWeaponTag);
        highlight(kInfoSideTag);
    }
}

} // namespace cardviews

void MainMenu::initCardInfo(nv::Node* layer) { cardviews::buildInfoPanel(layer); }
void MainMenu::setCardInfoChange(CardInfo* card, nv::Node* layer) { cardviews::fillInfoPanel(layer, card, app); }
// The highlight follows the menu's listKind at the moment of the call, so that must be set before
// the sheet is built.
void MainMenu::setCardStat(CardInfo* card, nv::Sprite* sheet) { cardviews::buildStatSheet(sheet, card, app, listKind); }
