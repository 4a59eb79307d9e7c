#pragma once
// Small pieces the lobby's screens and card views share: numbers in the digit sheet, the records
// of the display list, the crew serving a gun port and the caption of a formation bonus.

#include "app/SessionLists.hpp"
#include "platform/Label.hpp"

#include <string>
#include <vector>

class BattleShipInfo;
class CardInfo;
class GameApp;

namespace lobbyparts {

// A number in the lobby's digit sheet, anchored at its centre unless said.
nv::RefPtr<nv::LabelAtlas> numberLabel(const std::string& text, nv::Vec2 anchor = {0.5f, 0.5f});

// The records of the display list (app/SessionLists.hpp).
using session::markedCardNos;
using session::markedShipNos;
using session::viewCards;
using session::viewShips;

// The card, or the ship, of the list with this number; nullptr when none has it or there is no
// list.
CardInfo* cardNumbered(const nv::RefArray<CardInfo>* cards, int cardNo);
BattleShipInfo* shipNumbered(const nv::RefArray<BattleShipInfo>* ships, int shipNo);

// The first card of the list deployed on the gun port `position`, nullptr when none is.
CardInfo* deployedAt(const nv::RefArray<CardInfo>& cards, int position);

// The caption of a formation bonus kind (GameApp::checkBuffPoint): 1 to 6, anything else none.
std::string buffText(int kind);

} // namespace lobbyparts
