#pragma once
// Look-ups over the session's lists that the screens and the handlers share: the records of the
// lobby's display list (m_pViewList) and the shop catalogue (m_pShopList).

#include <vector>

class BattleShipInfo;
class CardInfo;
class ShopInfoList;
struct SessionData;

namespace session {

// The cards, or the ships, of the display list in list order.
std::vector<CardInfo*> viewCards(const SessionData& app);
std::vector<BattleShipInfo*> viewShips(const SessionData& app);
// The numbers of the display list's cards carrying the material mark (chosen to sell or to feed
// an enchant), or of its ships carrying the sale mark, in list order.
std::vector<int> markedCardNos(const SessionData& app);
std::vector<int> markedShipNos(const SessionData& app);

// The shop catalogue's record of this code; nullptr when the catalogue has none.
ShopInfoList* catalogueItem(const SessionData& app, int code);

} // namespace session
