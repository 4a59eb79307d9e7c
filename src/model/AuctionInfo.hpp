#pragma once
// One auction row: a card on sale, from the server's rows or from the player's own bench cards.

#include "platform/Ref.hpp"

#include <string>

class AuctionInfo : public nv::Ref {
public:
    AuctionInfo();
    AuctionInfo(int auctionKey, int cardNo, int character, int ability, int level, int enchant, int cls,
                int cannon, int price, int rowNo, std::string starImage, int starCount);
    ~AuctionInfo() override;

    AuctionInfo(const AuctionInfo&) = delete;
    AuctionInfo& operator=(const AuctionInfo&) = delete;

    int nAuctionKey = 0;
    int nCardNo = 0;
    int nCharacter = 0;
    int nAbility = 0;     // total basic ability: grade and stars follow from it
    int nLevel = 0;
    int nEnchant = 0;
    int nClass = 0;
    int nCannon = 0;
    int nPrice = 0;
    int nRowNo = 0;       // running number of the row in its list
    int nStarCount = 0;
    std::string strName;  // set after construction from the character number
    std::string strStarImage;
};
