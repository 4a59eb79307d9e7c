// Small pieces the lobby's screens and card views share.

#include "lobby/LobbyParts.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/Numbered.hpp"

namespace lobbyparts {

namespace {

// The display list can hold different record types, so the cast picks out those of type T and
// skips the rest, null entries included. The returned pointers are borrowed from the list and are
// valid only while their records live.
template <class T>
std::vector<T*> viewRecords(const GameApp& app)
{
    std::vector<T*> records;
    if (app.m_pViewList)
        for (const auto& item : *app.m_pViewList)
            if (auto* record = dynamic_cast<T*>(item.get()))
                records.push_back(record);
    return records;
}

} // namespace

nv::RefPtr<nv::LabelAtlas> numberLabel(const std::string& text, nv::Vec2 anchor)
{
    auto label = nv::LabelAtlas::create(text, MainMenu::kNumberSheet, MainMenu::kNumberGlyphW, MainMenu::kNumberGlyphH, '.');
    label->setAnchorPoint(anchor);
    return label;
}

std::vector<CardInfo*> viewCards(const GameApp& app) { return viewRecords<CardInfo>(app); }
std::vector<BattleShipInfo*> viewShips(const GameApp& app) { return viewRecords<BattleShipInfo>(app); }

// The numbers of the displayed records whose `mark` is set, in display order.
template <class T>
std::vector<int> markedNumbers(const GameApp& app, bool T::*mark, int T::*number)
{
    // The member pointers let one loop serve both cards and ships. With cards 7, 9 and 12 shown
    // and 7 and 12 marked, the result is 7, 12; nothing marked gives an empty vector.
    std::vector<int> numbers;
    for (const T* record : viewRecords<T>(app))
        if (record->*mark)
            numbers.push_back(record->*number);
    return numbers;
}

std::vector<int> markedCardNos(const GameApp& app) { return markedNumbers(app, &CardInfo::materialMark, &CardInfo::nCardNo); }
std::vector<int> markedShipNos(const GameApp& app) { return markedNumbers(app, &BattleShipInfo::sellMark, &BattleShipInfo::nShipNo); }

CardInfo* cardNumbered(const nv::RefArray<CardInfo>* cards, int cardNo)
{
    return numbered(cards, &CardInfo::nCardNo, cardNo);
}

BattleShipInfo* shipNumbered(const nv::RefArray<BattleShipInfo>* ships, int shipNo)
{
    return numbered(ships, &BattleShipInfo::nShipNo, shipNo);
}

// Both tests are needed: bench cards carry a gun-port position too, and only a formation above 0
// tells the deployed one apart.
CardInfo* deployedAt(const nv::RefArray<CardInfo>& cards, int position)
{
    for (const auto& card : cards)
        if (card && card->nFormation > 0 && card->nCannon == position)
            return card.get();
    return nullptr;
}

// The kinds and percentages mirror the sums in LeagueLayer::formationBonuses. Any kind outside 1
// to 6, such as 0, gets the no-bonus caption.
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

} // namespace lobbyparts
