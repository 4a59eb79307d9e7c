#pragma once
// One row of the shop list (and the item window of a purchase).

#include "platform/Ref.hpp"

#include <string>

class ShopInfoList : public nv::Ref {
public:
    ShopInfoList(int itemNo, int price, std::string name, std::string text);
    // Items that give an amount; the price is kept in both price fields.
    ShopInfoList(int itemNo, int amount, int price, std::string name, std::string text);
    ~ShopInfoList() override;

    ShopInfoList(const ShopInfoList&) = delete;
    ShopInfoList& operator=(const ShopInfoList&) = delete;

    int nItemNo = 0;
    int nPrice = 0;
    int nAmount = 0;
    int nPrice2 = 0;
    std::string strItemName;
    std::string strItemText;
    std::string strItemCaption;   // set by the shop list response after construction
    bool rowMark = false;
    bool shopMark2 = false;
};
