// Rows of the auction lists: a listing or a bench card (kinds 11, 12) and one's own sale or
// purchase (kind 13). A row shows its number, the stars, the name, three numbers (total basic
// ability, level, enchant level), the class group, the gun and side, and on the buy and status
// lists the price.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "auction/AuctionLayer.hpp"
#include "lobby/LobbyParts.hpp"
#include "model/AuctionInfo.hpp"
#include "model/CardInfo.hpp"

#include <string>

namespace {

// The common form of both row kinds: listingValues() and statusValues() fill it, and buildRow()
// draws it without knowing whether the data came from an AuctionInfo or a CardInfo.
struct RowValues {
    int rowNo = 0;
    std::string starImage;
    int starCount = 0;
    std::string name;
    int ability = 0, level = 0, enchant = 0;
    int cls = 0;
    int cannon = 0;
    bool showPrice = false;
    int price = 0;
    const char* stateImage = nullptr;   // status rows only
};

// Any value other than 1 or 2 falls into the third group.
std::string classGroup(int cls)
{
    if (cls == 1)
        return "육군";
    if (cls == 2)
        return "해군";
    return "공군";
}

// Splits the states as the trade popup does: 0, 1 and everything else, so a row's picture matches
// the action offered for it.
const char* stateImage(int state)
{
    if (state == 0)
        return "image/auction/text_saleing.png";
    if (state == 1)
        return "image/auction/text_saleend.png";
    return "image/auction/text_buy.png";
}

// Row size 790 x 50.
void buildRow(nv::TableViewCell& cell, const RowValues& v)
{
    // Removes what an earlier fill left, so a cell can be filled repeatedly without old nodes
    // showing under new ones. Every tag given below has to lie in this range.
    for (int tag = MainMenu::kAuctionRowTag; tag <= MainMenu::kAuctionStateTag; ++tag)
        cell.removeChildByTag(tag);
    int tag = MainMenu::kAuctionRowTag;
    // Tags are handed out in call order. A row has 11 nodes, or 13 with the price and its icon, so
    // kAuctionStateTag must lie at least 13 above kAuctionRowTag to avoid a clash.
    auto add = [&](const nv::RefPtr<nv::Node>& node, float x, int z = 1) {
        node->setPosition({x, 25});
        cell.addChild(node, z, tag++);
    };
    auto text = [](const std::string& value, float size) { return nv::Label::create(value, "Helvetica", size); };
    auto number = [](int value) { return lobbyparts::numberLabel(std::to_string(value)); };

    add(nv::Sprite::create("image/auction/bar_nm.png"), 395, 0);
    add(text(std::to_string(v.rowNo), 16), 30);
    add(nv::Sprite::create(v.starImage), 75);
    add(text(std::to_string(v.starCount), 16), 105);
    add(text(v.name, 18), 175);
    add(number(v.ability), 265);
    add(number(v.level), 325);
    add(number(v.enchant), 385);
    add(text(classGroup(v.cls), 18), 450);
    add(text(MainMenu::getWeaponName(v.cannon), 18), 530);
    add(text(MainMenu::getWeaponWay(v.cannon), 18), 595);
    if (v.showPrice) {
        add(text(std::to_string(v.price), 18), 680);
        add(nv::Sprite::create("image/auction/m.png"), 735);
    }
    if (v.stateImage) {
        // Added without the helper because its tag is fixed: it stays the same whether or not the
        // price nodes were added.
        auto state = nv::Sprite::create(v.stateImage);
        state->setPosition({760, 25});
        cell.addChild(state, 1, MainMenu::kAuctionStateTag);
    }
}

RowValues listingValues(const AuctionInfo& row, bool buyList)
{
    RowValues v;
    v.rowNo = row.nRowNo;
    v.starImage = row.strStarImage;
    v.starCount = row.nStarCount;
    v.name = row.strName;
    v.ability = row.nAbility;
    v.level = row.nLevel;
    v.enchant = row.nEnchant;
    v.cls = row.nClass;
    v.cannon = row.nCannon;
    // Bench rows have no asking price yet, so the price column is left out for them.
    v.showPrice = buyList;
    v.price = row.nPrice;
    return v;
}

RowValues statusValues(const GameApp* app, const CardInfo& card, int rowNo)
{
    RowValues v;
    v.rowNo = rowNo;
    v.starImage = card.getPath_GradeStar();
    v.starCount = AuctionLayer::getStarCount(card.getGrade());
    // Without the app there is no name lookup, and the card's own name is used.
    v.name = app ? app->getCardName(card.nCharacter) : card.strName;
    v.ability = card.getTotalBasicAbility();
    v.level = card.nLevel;
    v.enchant = card.nEnchant;
    v.cls = card.nClass;
    v.cannon = card.nCannon;
    v.showPrice = true;
    v.price = card.nTradePrice;
    v.stateImage = stateImage(card.nTradeState);
    return v;
}

int statusRowNo(const GameApp* app, const CardInfo* card)
{
    // Compares pointers, so the card must be the very object held in the list. Numbers start at 1,
    // and 0 means not found. They follow the current position: once the first card is removed, the
    // one numbered 3 becomes 2.
    if (app && app->m_pAuctionCardList)
        for (std::size_t i = 0; i < app->m_pAuctionCardList->count(); ++i)
            if (app->m_pAuctionCardList->at(i).get() == card)
                return static_cast<int>(i + 1);
    return 0;
}

} // namespace

void MainMenu::initAuctionTableView(nv::TableViewCell* cell, AuctionInfo* row)
{
    // A null cell or row is ignored. Kind 11 is the buy tab, the only listing kind whose rows show
    // a price.
    if (cell && row)
        buildRow(*cell, listingValues(*row, listKind == 11));
}

void MainMenu::reLoadAuctionListTableView(nv::TableViewCell* cell, AuctionInfo* row)
{
    // Refilling can share the first fill's path because buildRow() clears its own tags before
    // adding nodes.
    initAuctionTableView(cell, row);
}

void MainMenu::initAuctionInfoTableView(nv::TableViewCell* cell, CardInfo* card)
{
    if (cell && card)
        buildRow(*cell, statusValues(app, *card, statusRowNo(app, card)));
}

void MainMenu::reLoadAuctionInfoListTableView(nv::TableViewCell* cell, CardInfo* card)
{
    initAuctionInfoTableView(cell, card);
}
