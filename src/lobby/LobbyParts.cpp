// Small pieces the lobby's screens and card views share.

#include "lobby/LobbyParts.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/Numbered.hpp"

namespace lobbyparts {

nv::RefPtr<nv::LabelAtlas> numberLabel(const std::string& text, nv::Vec2 anchor)
{
    // The last argument is the first character in the sheet, so '0' is its third glyph, after '.'
    // and '/'.
    auto label = nv::LabelAtlas::create(text, MainMenu::kNumberSheet, MainMenu::kNumberGlyphW, MainMenu::kNumberGlyphH, '.');
    label->setAnchorPoint(anchor);
    return label;
}

CardInfo* cardNumbered(const nv::RefArray<CardInfo>* cards, int cardNo)
{
    return numbered(cards, &CardInfo::nCardNo, cardNo);
}

BattleShipInfo* shipNumbered(const nv::RefArray<BattleShipInfo>* ships, int shipNo)
{
    return numbered(ships, &BattleShipInfo::nShipNo, shipNo);
}

CardInfo* deployedAt(const nv::RefArray<CardInfo>& cards, int position)
{
    // A card counts only while nFormation is above 0, so one in reserve that still carries this
    // nCannon is passed over, as are null entries. If two match, list order decides.
    for (const auto& card : cards)
        if (card && card->nFormation > 0 && card->nCannon == position)
            return card.get();
    return nullptr;
}

std::string buffText(int kind)
{
    // Odd kinds give 2% and even ones 1%, in pairs: kind 4 yields "조준 + 1%". Zero and negative
    // kinds reach the default.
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

} // namespace lobbyparts
