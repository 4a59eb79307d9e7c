#pragma once
// The records of the lobby's display list (GameApp::m_pViewList), as the screens and the
// handlers both read them.

#include <vector>

class BattleShipInfo;
class CardInfo;
class GameApp;

namespace session {

// The cards, or the ships, of the display list in list order.
std::vector<CardInfo*> viewCards(const GameApp& app);
std::vector<BattleShipInfo*> viewShips(const GameApp& app);
// The numbers of the display list's cards carrying the material mark (chosen to sell or to feed
// an enchant), or of its ships carrying the sale mark, in list order.
std::vector<int> markedCardNos(const GameApp& app);
std::vector<int> markedShipNos(const GameApp& app);

} // namespace session
