// Responses of the crew and ship management messages: ship change, sale and evolution (21 to
// 24), crew change and sale (25, 26, 32), instant repair (33), the enchant chain (34, 39, 38),
// card evolution (35) and gun-port position (36). Every change is the server's; these apply what
// the answers carry to GameApp's lists and refresh the screen that asked. Cards are found by
// nCardNo, ships by nShipNo (the first match); a named record that is not there is skipped.

#include "net/Dispatcher.hpp"
#include "net/handlers/HandlerSupport.hpp"

#include "app/GameApp.hpp"
#include "app/SessionLists.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/requests/FleetRequests.hpp"
#include "net/views/FleetView.hpp"
#include "net/views/LobbyView.hpp"
#include "net/views/Screens.hpp"
#include "wire/Bodies.hpp"
#include "wire/Commands.hpp"
#include "platform/Log.hpp"
#include "rules/Saturate.hpp"

#include <algorithm>
#include <optional>
#include <cstdio>
#include <vector>

namespace {

using handlers::findCard;
using handlers::findShip;
using handlers::redrawLobby;
using handlers::toast;

// Ship values are numbered 1 to 6: three entries of nHpStat, then three of nEvadeStat. The bound
// keeps value - 4 within 0 to 2 and the m_nStatUp index at 5 or less.
constexpr int kShipValueCount = 6;


// The numbers an answer names: a count, then that many numbers, as far as they arrived.
std::vector<int> namedNumbers(const wire::PacketReader& body)
{
    const std::vector<int32_t> numbers = wire::decodeCountedNumbers(body);
    return {numbers.begin(), numbers.end()};
}

void removeCards(GameApp& app, const std::vector<int>& cardNos)
{
    // The loop runs over the numbers, not over the card list, so a removal cannot upset the
    // iteration.
    for (int number : cardNos)
        if (CardInfo* card = findCard(app, number))
            app.m_pCardList->remove(card);
}

FleetView* screens(GameApp& app) { return app.screens().fleet(); }

void resetShipEvolution(GameApp& app)
{
    if (FleetView* view = screens(app))
        view->resetShipEvolution();
}

// The sale quotes of ships and crew: how many records of the display list carry the sale mark
// and the server's price, in the lobby's sale confirmation whose OK sends the sale.
void saleQuote(GameApp& app, const ReceivedPacket& packet, const char* title, const char* noun, std::size_t marked)
{
    app.hideNetworkDialog();
    char text[160];
    std::snprintf(text, sizeof text, "%s %d장을 선택하였습니다. \n%d 골드에 판매하시겠습니까?", noun,
                  static_cast<int>(marked), packet.header.nParam);
    if (FleetView* view = screens(app))
        view->confirmSale(title, text);
}

// ---- Ships --------------------------------------------------------------------------------------

void onShipChange(GameApp& app, const ReceivedPacket& /*packet*/)
{
    app.hideNetworkDialog();
    FleetView* view = screens(app);
    if (app.m_pShipList) {
        for (const auto& ship : *app.m_pShipList)
            if (ship && ship->nInUse > 0) {
                ship->nInUse = 0;
                break;
            }
        if (view)
            if (BattleShipInfo* chosen = findShip(app, view->selectedRow()))
                chosen->nInUse = 1;
    }
    resetShipEvolution(app);
    if (view)
        view->showShipChangeTab();
    toast(app, "함선 교체 완료!");
}

void onShipSellPrice(GameApp& app, const ReceivedPacket& packet)
{
    saleQuote(app, packet, "함선 판매", "함선", session::markedShipNos(app).size());
}

void onShipSell(GameApp& app, const ReceivedPacket& packet)
{
    const wire::PacketReader body = packet.bodyReader();
    for (int number : namedNumbers(body))
        if (BattleShipInfo* ship = findShip(app, number))
            app.m_pShipList->remove(ship);
    if (app.m_pShipList)
        for (const auto& ship : *app.m_pShipList)
            if (ship)
                ship->rowMark = ship->sellMark = false;
    resetShipEvolution(app);
    rules::addTo(app.m_nGold, packet.header.nParam);
    redrawLobby(app);
    if (FleetView* view = screens(app))
        view->showSellCardFinish();
    else
        app.hideNetworkDialog();
}

void onShipUpgrade(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto [target, material, value, amount] = wire::decodeBody<wire::ShipUpgradeAnswer>(packet.bodyReader());
    app.m_nStatUp.fill(0);
    if (BattleShipInfo* ship = findShip(app, target)) {
        ship->movedMark = true;
        // Values 1 to 3 are the hull, 4 to 6 the evasion; any other value raises the first hull value.
        if (value >= 1 && value <= kShipValueCount) {
            int& slot = value <= 3 ? ship->nHpStat[static_cast<std::size_t>(value - 1)]
                                   : ship->nEvadeStat[static_cast<std::size_t>(value - 4)];
            rules::addTo(slot, amount);
            app.m_nStatUp[static_cast<std::size_t>(value - 1)] = amount;
        } else {
            rules::addTo(ship->nHpStat[0], amount);
        }
    }
    if (BattleShipInfo* used = findShip(app, material))
        app.m_pShipList->remove(used);
    rules::addTo(app.m_nMineral, -int64_t{packet.header.nParam});
    redrawLobby(app);
    app.m_bShipUpgraded = true;
    if (FleetView* view = screens(app))
        view->shipUpgraded(target);
}

// ---- Crew ---------------------------------------------------------------------------------------

void onCrewChange(GameApp& app, const ReceivedPacket& /*packet*/)
{
    app.hideNetworkDialog();
    FleetView* view = screens(app);
    if (!view)
        return;
    CardInfo* serving = nullptr;
    if (app.m_pViewList)
        for (const auto& item : *app.m_pViewList)
            if (auto* card = dynamic_cast<CardInfo*>(item.get()); card && card->nFormation > 0) {
                serving = card;
                break;
            }
    if (serving && serving->nCardNo != view->selectedRow()) {
        CardInfo* incoming = findCard(app, view->selectedRow());
        CardInfo* outgoing = findCard(app, serving->nCardNo);
        if (incoming && outgoing) {
            incoming->nFormation = outgoing->nFormation;
            outgoing->nFormation = 0;
        }
    }
    view->listRange();
    toast(app, "선원 교체 완료!");
    app.m_bCrewChanged = true;
    app.m_nCrewCost = view->getMyCrewCost();
    redrawLobby(app);
    view->showCrewChangeTab();
}

void onCrewSellPrice(GameApp& app, const ReceivedPacket& packet)
{
    saleQuote(app, packet, "선원 판매", "선원", session::markedCardNos(app).size());
}

void onCrewSell(GameApp& app, const ReceivedPacket& packet)
{
    removeCards(app, namedNumbers(packet.bodyReader()));
    if (app.m_pCardList)
        for (const auto& card : *app.m_pCardList)
            if (card)
                card->rowMark = card->materialMark = false;
    rules::addTo(app.m_nGold, packet.header.nParam);
    redrawLobby(app);
    if (FleetView* view = screens(app))
        view->showSellCardFinish();
    else
        app.hideNetworkDialog();
    toast(app, "판매가 완료 되었습니다.");
}

// ---- Repair -------------------------------------------------------------------------------------

void onRepairNow(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto repaired = wire::decodeBody<wire::RepairNowAnswer>(packet.bodyReader());
    for (std::size_t i = 0; i < app.m_nWeaponHp.size() && i < repaired.gained.size(); ++i)
        rules::addTo(app.m_nWeaponHp[i], repaired.gained[i], rules::kWeaponHpMin, rules::kWeaponHpMax);
    rules::addTo(app.m_nGold, -int64_t{packet.header.nParam});
    redrawLobby(app);
    if (FleetView* view = screens(app))
        view->changeDamageLabel();
    app.Sound_Effect_Start("sound/giftflag.m4a");
    toast(app, "즉시 수리 완료!");
}

// ---- Enchant, evolution, position ---------------------------------------------------------------

void onEnchantPrice(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    app.m_nEnchantPrice = wire::decodeBody<wire::EnchantPriceAnswer>(packet.bodyReader()).price;
    if (FleetView* view = screens(app))
        view->showEnchantPrice(app.m_nEnchantPrice);
}

// The materials an enchant consumed leave the collection and the display list alike: a marked
// copy left listed would be offered to the next enchant as if it still existed. The top bar
// counts the cards, so it is redrawn.
void removeViewMaterials(GameApp& app)
{
    removeCards(app, session::markedCardNos(app));
    if (app.m_pViewList)
        for (std::size_t i = app.m_pViewList->count(); i-- > 0;)
            if (auto* copy = dynamic_cast<CardInfo*>(app.m_pViewList->at(i).get()); copy && copy->materialMark)
                app.m_pViewList->removeAt(i);
    redrawLobby(app);
}

// The card the training screen's enchant works on; null without the screen or the card.
CardInfo* enchantTarget(GameApp& app)
{
    FleetView* view = screens(app);
    const std::optional<int> target = view ? view->enchantTargetNo() : std::nullopt;
    return target ? findCard(app, *target) : nullptr;
}

void presentTraining(GameApp& app)
{
    if (FleetView* view = screens(app))
        view->setMoveupAni();
}

void onEnchant(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto enchanted = wire::decodeBody<wire::EnchantAnswer>(packet.bodyReader());
    rules::addTo(app.m_nGold, -int64_t{enchanted.price});
    redrawLobby(app);
    CardInfo* card = enchantTarget(app);
    if (!card) {
        removeViewMaterials(app);
        presentTraining(app);
        return;
    }
    rules::addTo(card->nEnchantExp, enchanted.gained);
    // Strictly more than the need raises a level; the need is computed anew after each level.
    // A need of 0 or less would never stop, so it ends the count.
    int levels = 0;
    for (int need = card->getNeedEnchantExp(); need > 0 && need < card->nEnchantExp; need = card->getNeedEnchantExp()) {
        card->nEnchantExp -= need;
        ++card->nEnchant;
        ++levels;
    }
    if (levels > 0) {
        app.showNetworkDialog();
        request::enchantLevelUp(app.outbox(), card->nCardNo, levels, card->nEnchantExp);
        return;
    }
    removeViewMaterials(app);
    presentTraining(app);
}

void onEnchantLevelUp(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto gains = wire::decodeBody<wire::EnchantLevelUpAnswer>(packet.bodyReader());
    CardInfo* card = enchantTarget(app);
    for (std::size_t i = 0; i < app.m_nStatUp.size() && i < gains.gained.size(); ++i) {
        const int gain = gains.gained[i];
        app.m_nStatUp[i] = gain;
        if (card) {
            int& bonus = card->nStat[3 * i + 2];
            rules::addTo(bonus, gain);
        }
    }
    removeViewMaterials(app);
    presentTraining(app);
}

void onMoveup(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto moved = wire::decodeBody<wire::MoveupAnswer>(packet.bodyReader());
    const int target = moved.target, material = moved.material, group = moved.group, amount = moved.amount;
    app.m_nStatUp.fill(0);
    if (CardInfo* card = findCard(app, target)) {
        card->movedMark = true;
        // Groups 1 to 6; another group number raises nothing.
        if (group >= 1 && group <= CardInfo::kGroupCount) {
            int& base = card->nStat[3 * static_cast<std::size_t>(group - 1)];
            rules::addTo(base, amount);
            app.m_nStatUp[static_cast<std::size_t>(group - 1)] = amount;
        }
        rules::addTo(card->nEnchantMax, moved.enchantMaxGain);
        rules::addTo(card->nLevelMax, moved.levelMaxGain);
    }
    removeCards(app, {material});
    rules::addTo(app.m_nMineral, -int64_t{packet.header.nParam});
    redrawLobby(app);
    if (FleetView* view = screens(app))
        view->movedUp(target);
    presentTraining(app);
}

void onPositionChange(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto changed = wire::decodeBody<wire::PositionChangeAnswer>(packet.bodyReader());
    if (CardInfo* card = findCard(app, changed.card)) {
        card->nCannon = changed.cannon;
        card->movedMark = true;
    }
    rules::addTo(app.m_nMineral, -int64_t{packet.header.nParam});
    redrawLobby(app);
    presentTraining(app);
}

constexpr HandlerLine kHandlers[] = {
    {CMD_SHIP_CHANGE, onShipChange},
    {CMD_SHIP_SELL_PRICE, onShipSellPrice},
    {CMD_SHIP_SELL, onShipSell},
    {CMD_SHIP_UPGRADE, onShipUpgrade},
    {CMD_CREW_CHANGE, onCrewChange},
    {CMD_CREW_SELL_PRICE, onCrewSellPrice},
    {CMD_CREW_SELL, onCrewSell},
    {CMD_REPAIR_NOW, onRepairNow},
    {CMD_ENCHANT_PRICE, onEnchantPrice},
    {CMD_ENCHANT, onEnchant},
    {CMD_ENCHANT_LEVELUP, onEnchantLevelUp},
    {CMD_MOVEUP, onMoveup},
    {CMD_POSITION_CHANGE, onPositionChange},
};
static_assert(wire::listsExactly(kHandlers, wire::answeredIn(wire::Family::Fleet)));

} // namespace

void registerFleetHandlers(HandlerTable& table)
{
    table.addAll(kHandlers);
}
