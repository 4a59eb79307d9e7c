// The order of the account's card and ship lists, the names of a gun-port position and the
// image swap of a menu button.

#include "cards/CardViews.hpp"

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameRules.hpp"
#include "rules/Formulas.hpp"

#include <utility>
#include <vector>

namespace {

// Exchange sort into rising order: every later element smaller than the one at i trades places
// with it. Equal values never trade, but the order of equal elements can still change through
// trades with others; the lists' order depends on exactly this, so no library sort stands in.
template <class T, class Key>
void exchangeSort(std::vector<nv::RefPtr<T>>& items, Key key)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (key(*items[i]) > key(*items[j]))
                std::swap(items[i], items[j]);
}

// Moves the element at `index` of `from` to the end of `to`.
template <class T>
void moveTo(std::vector<nv::RefPtr<T>>& from, std::size_t index, nv::RefArray<T>& to)
{
    to.add(from[index]);
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(index));
}

// Moves the first element from the end that `pick` accepts; false when there is none.
template <class T, class Pick>
bool moveLastMatch(std::vector<nv::RefPtr<T>>& from, nv::RefArray<T>& to, Pick pick)
{
    for (std::size_t k = from.size(); k-- > 0;)
        if (pick(*from[k])) {
            moveTo(from, k, to);
            return true;
        }
    return false;
}

template <class T>
void moveRestFromEnd(std::vector<nv::RefPtr<T>>& from, nv::RefArray<T>& to)
{
    while (!from.empty())
        moveTo(from, from.size() - 1, to);
}

// A copy of the list's records without empty slots.
template <class T>
std::vector<nv::RefPtr<T>> takeAll(nv::RefArray<T>& list)
{
    std::vector<nv::RefPtr<T>> copy;
    for (const auto& item : list)
        if (item)
            copy.push_back(item);
    list.clear();
    return copy;
}

} // namespace

void cardviews::sortCards(nv::RefArray<CardInfo>& list, int mode)
{
    if (mode != 1)
        return;
    auto copy = takeAll(list);
    exchangeSort(copy, [](const CardInfo& c) { return c.getTotalAbility(); });
    // The deployed cards in the order of their formation numbers, one per number; the strongest
    // of several on one number comes from the end of the rising copy.
    for (int formation = 1; formation <= 15; ++formation)
        moveLastMatch(copy, list, [formation](const CardInfo& c) { return c.nFormation == formation; });
    // Then the rest in falling ability.
    moveRestFromEnd(copy, list);
}

void cardviews::sortShips(nv::RefArray<BattleShipInfo>& list, int mode)
{
    if (mode != 1)
        return;
    auto copy = takeAll(list);
    exchangeSort(copy, [](const BattleShipInfo& s) { return s.getTotalStat(); });
    moveLastMatch(copy, list, [](const BattleShipInfo& s) { return s.nInUse == 1; });
    moveRestFromEnd(copy, list);
}

std::string cardviews::weaponName(int position)
{
    return rules::gunTypeName(rules::gunType(position));
}

std::string cardviews::weaponWay(int position)
{
    switch (rules::cannonSide(position)) {
    case 1: return "중간";
    case 2: return "우측";
    default: return "좌측";
    }
}

void cardviews::swapLooks(nv::MenuItemImage* item, const std::string& normalImage, const std::string& selectedImage)
{
    if (!item)
        return;
    item->setNormalImagePath(normalImage);
    item->setSelectedImagePath(selectedImage);
}

// ---- The lobby's entry points -------------------------------------------------------------------

void MainMenu::vectorSort(int mode)
{
    if (app && app->m_pCardList)
        cardviews::sortCards(*app->m_pCardList, mode);
}

void MainMenu::vectorShipSort(int mode)
{
    if (app && app->m_pShipList)
        cardviews::sortShips(*app->m_pShipList, mode);
}

std::string MainMenu::getWeaponName(int position) { return cardviews::weaponName(position); }
std::string MainMenu::getWeaponWay(int position) { return cardviews::weaponWay(position); }

void MainMenu::changeMenuImg(nv::MenuItemImage* item, const std::string& normalImage, const std::string& selectedImage)
{
    cardviews::swapLooks(item, normalImage, selectedImage);
}
