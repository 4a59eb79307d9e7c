/*
 * Walks GameApp's mixed display list and picks out the records of one type, or the numbers of
 * those with a given flag set. The flag and number are passed as member pointers, so cards and
 * ships share one walk.
 */
#include "app/ViewList.hpp"

#include "app/GameApp.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"

namespace session {

namespace {

// The pointers are borrowed from the list's items. Null items and other types fail the cast and
// are skipped; an absent list gives an empty vector.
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

// The numbers of the displayed records whose `mark` is set, in display order.
template <class T>
std::vector<int> markedNumbers(const GameApp& app, bool T::*mark, int T::*number)
{
    std::vector<int> numbers;
    for (const T* record : viewRecords<T>(app))
        if (record->*mark)
            numbers.push_back(record->*number);
    return numbers;
}

} // namespace

std::vector<CardInfo*> viewCards(const GameApp& app) { return viewRecords<CardInfo>(app); }
std::vector<BattleShipInfo*> viewShips(const GameApp& app) { return viewRecords<BattleShipInfo>(app); }

std::vector<int> markedCardNos(const GameApp& app) { return markedNumbers(app, &CardInfo::materialMark, &CardInfo::nCardNo); }
std::vector<int> markedShipNos(const GameApp& app) { return markedNumbers(app, &BattleShipInfo::sellMark, &BattleShipInfo::nShipNo); }

} // namespace session
