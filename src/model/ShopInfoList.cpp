/*
 * Builds shop rows, taking both texts by value and moving them into the row.
 */
#include "model/ShopInfoList.hpp"

#include <utility>

// Leaves nAmount and nPrice2 at their default of 0.
ShopInfoList::ShopInfoList(int itemNo, int price, std::string name, std::string text)
    : nItemNo(itemNo), nPrice(price), strItemName(std::move(name)), strItemText(std::move(text))
{
}

ShopInfoList::ShopInfoList(int itemNo, int amount, int price, std::string name, std::string text)
    : nItemNo(itemNo)
    , nPrice(price)
    , nAmount(amount)
    , nPrice2(price)
    , strItemName(std::move(name))
    , strItemText(std::move(text))
{
}

ShopInfoList::~ShopInfoList() = default;
