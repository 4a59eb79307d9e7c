/*
 * Builds an auction row either with the zero defaults of its fields or filled from the arguments;
 * no constructor takes strName, so it stays empty until the caller sets it.
 */
#include "model/AuctionInfo.hpp"

#include <utility>

AuctionInfo::AuctionInfo() = default;

AuctionInfo::AuctionInfo(int auctionKey, int cardNo, int character, int ability, int level, int enchant, int cls,
                         int cannon, int price, int rowNo, std::string starImage, int starCount)
    : nAuctionKey(auctionKey)
    , nCardNo(cardNo)
    , nCharacter(character)
    , nAbility(ability)
    , nLevel(level)
    , nEnchant(enchant)
    , nClass(cls)
    , nCannon(cannon)
    , nPrice(price)
    , nRowNo(rowNo)
    , nStarCount(starCount)
    , strStarImage(std::move(starImage))
{
}

AuctionInfo::~AuctionInfo() = default;
