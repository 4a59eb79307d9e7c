/*
 * Picks typed records and marked numbers out of the display list, and finds shop records by code.
 * viewRecords walks the list once and the marked-number look-ups filter its result, so both keep
 * display order. The session is left unchanged, and the pointers returned are borrowed from its
 * lists.
 */
#include "app/SessionLists.hpp"

#include "app/SessionData.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/ShopInfoList.hpp"

namespace session {

namespace {

// The list holds plain nv::Ref entries, so the cast does the sorting: null entries and records of
// another type are skipped. A list of ships therefore gives no cards.
template <class T>
std::vector<T*> viewRecords(const SessionData& app)
{
    std::vector<T*> records;
    if (app.m_pViewList)
        for (const auto& item : *app.m_pViewList)
            if (auto* record = dynamic_cast<T*>(item.get()))
                records.push_back(record);
    return records;
}

// The numbers of the displayed records whose `mark` is set, in display order.
template <class T>
std::vector<int> markedNumbers(const SessionData& app, bool T::*mark, int T::*number)
{
    std::vector<int> numbers;
    for (const T* record : viewRecords<T>(app))
        if (record->*mark)
            numbers.push_back(record->*number);
    return numbers;
}

} // namespace

std::vector<CardInfo*> viewCards(const SessionData& app) { return viewRecords<CardInfo>(app); }
std::vector<BattleShipInfo*> viewShips(const SessionData& app) { return viewRecords<BattleShipInfo>(app); }

std::vector<int> markedCardNos(const SessionData& app) { return markedNumbers<CardInfo>(app, &CardInfo::materialMark, &CardInfo::nCardNo); }
std::vector<int> markedShipNos(const SessionData& app) { return markedNumbers<BattleShipInfo>(app, &BattleShipInfo::sellMark, &BattleShipInfo::nShipNo); }

// With duplicate codes the first record wins. A caller that keeps the result must retain it, as
// showItemBuy does.
ShopInfoList* catalogueItem(const SessionData& app, int code)
{
    if (app.m_pShopList)
        for (const auto& item : *app.m_pShopList)
            if (item && item->nItemNo == code)
                return item.get();
    return nullptr;
}

} // namespace session
