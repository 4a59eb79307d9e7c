// Responses of the account-state messages: the card and ship lists (11, 31), the gifts (53 to 56),
// the battle constants (48) that open the main screen, the lobby's countdowns (80, 49, 81, 51) and
// the fuel can (47).

#include "net/Dispatcher.hpp"
#include "net/handlers/HandlerSupport.hpp"

#include "app/GameApp.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/RecordReaders.hpp"
#include "model/ShopInfoList.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/requests/AccountRequests.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "net/views/LobbyView.hpp"
#include "net/views/Screens.hpp"
#include "wire/Bodies.hpp"
#include "wire/Commands.hpp"
#include "platform/Log.hpp"
#include "rules/Saturate.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

namespace {

using handlers::redrawLobby;
using handlers::toast;

// ---- 11, 31: the lists --------------------------------------------------------------------------

// Both lists go straight on to the next request of the loading chain, so the waiting dialog
// stays up for it rather than being taken down and built again.
void onCardList(GameApp& app, const ReceivedPacket& packet)
{
    // The header's nParam is the number of cards the server announced, while the helper returns
    // how many it took from the body; noteCutList is given both so that a shorter list can be
    // noted. The chain carries on with the ship list either way.
    const wire::PacketReader body = packet.bodyReader();
    const std::size_t n = handlers::readCardList(*app.m_pCardList, body, 0, packet.header.nParam);
    handlers::noteCutList("card list", "cards", packet.header.nParam, n);
    app.renewNetworkDialog();
    request::shipList(app.outbox());
}

// Second step of the loading chain, reached from the card list's answer and leading to the notice
// request. A ship list cut short does not stop loading; the ships that fit are kept.
void onShipList(GameApp& app, const ReceivedPacket& packet)
{
    const wire::PacketReader body = packet.bodyReader();
    // Limits the announced count to the whole records the body holds, so the loop below never
    // starts a record that the body does not contain.
    const std::size_t n = body.fitCount(0, record::kShipSize, packet.header.nParam);
    handlers::noteCutList("ship list", "ships", packet.header.nParam, n);
    // The answer carries the full list, so the old one is emptied first; a second answer then
    // replaces the ships instead of doubling them.
    app.m_pShipList->clear();
    for (std::size_t i = 0; i < n; ++i)
        app.m_pShipList->add(record::readShip(body, i * record::kShipSize));
    app.renewNetworkDialog();
    request::notice(app.outbox());
}

// ---- 53 to 56: gifts ----------------------------------------------------------------------------

// The next gift, or the battle constants once none waits.
void askForNextGift(GameApp& app)
{
    // Shown rather than renewed, because both callers have already hidden the dialog by the time
    // they get here.
    app.showNetworkDialog();
    request::giftCheck(app.outbox());
}

// Turning point of the gift round. An nParam of 0 means no gift waits, and the chain moves on to
// the battle constants. For other values the body holds one gift, which is shown in the lobby's
// item window, and this handler sends no further request.
void onGiftCheck(GameApp& app, const ReceivedPacket& packet)
{
    if (packet.header.nParam == 0) {
        app.renewNetworkDialog();
        request::gameConstants(app.outbox());
        return;
    }
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    HVNetworkBrg& bridge = *app.m_pNetwork;
    using Gift = wire::GiftRecord;
    const Gift gift = wire::decodeGift(body, 0);
    // This local reference is released when the handler returns, so a window that uses the item
    // later has to hold a reference of its own.
    auto item = nv::makeRef<ShopInfoList>(gift.kind, gift.amount, gift.price,
                                          readTextField(bridge, body, Gift::kName, Gift::kNameSize),
                                          readTextField(bridge, body, Gift::kText, Gift::kTextSize));
    if (LobbyView* lobby = handlers::lobby(app))
        lobby->getItemWindow(item.get());
}

// Closes the loop with onGiftCheck: every accepted gift leads to another check, so gifts are
// offered one by one until the check answers with nParam 0.
void onGiftAccept(GameApp& app, const ReceivedPacket& /*packet*/)
{
    app.renewNetworkDialog();
    request::giftCheck(app.outbox());
}

void onGiftCard(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    LobbyView* lobby = handlers::lobby(app);
    // Asking for room for one record gives 1 only when the whole record arrived, so readCard below
    // runs on a complete card.
    if (body.fitCount(0, record::kCardSize, 1) != 1 || !lobby) {
        // No card to show: the gift round goes on without its popup.
        nv::log("ReadCB: card gift answer without a whole card record (%zu bytes)", body.size());
        askForNextGift(app);
        return;
    }
    nv::RefPtr<CardInfo> card = record::readCard(body, 0);
    // The card joins the player's list before the popup opens, so the collection is already up to
    // date while the popup is on screen.
    app.m_pCardList->add(card);
    lobby->recvCardPopup(card.get());
}

// Works like onGiftCard, with a ship record and the ship list. The next gift is requested here
// only when no popup can be shown.
void onGiftShip(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    LobbyView* lobby = handlers::lobby(app);
    if (body.fitCount(0, record::kShipSize, 1) != 1 || !lobby) {
        nv::log("ReadCB: ship gift answer without a whole ship record (%zu bytes)", body.size());
        askForNextGift(app);
        return;
    }
    nv::RefPtr<BattleShipInfo> ship = record::readShip(body, 0);
    app.m_pShipList->add(ship);
    lobby->recvShipPopup(ship.get());
}

// ---- 48: battle constants; the main screen ------------------------------------------------------

void onGameConstants(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    // The decode has to come before the wasShort() test, since that reports on reads already made.
    // Four floats need 16 bytes; with a body of 12 the fourth would be missing, and the whole set
    // is then refused rather than mixed with the old one.
    const std::array<float, 4> constants = wire::decodeBody<wire::GameConstantsAnswer>(body).value;
    // A cut answer would set the missing rates to 0 (ships without hit points, shots that never
    // miss); the constants the client already holds are the better guess.
    if (body.wasShort())
        nv::log("ReadCB: battle constants arrived short (%zu of 16 bytes); the earlier ones stay", body.size());
    else
        app.m_fBattleConst = constants;
    // Runs for a short answer too, because this is the end of the loading chain and the main
    // screen has to open with whichever constants are held.
    if (LobbyView* lobby = handlers::lobby(app))
        lobby->startMain();
}

// ---- 80, 49, 81, 51: the lobby's countdowns -----------------------------------------------------

void onStatus(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    if (LobbyView* lobby = handlers::lobby(app)) {
        lobby->setRepairTimer(rules::countdown(wire::decodeBody<wire::StatusAnswer>(packet.bodyReader()).repairCountdown));
        lobby->setWeaponDamage();
    }
    // Requested even when there is no lobby, so the fuel countdown follows the status answer in
    // every case.
    request::fuelTimer(app.outbox());
}

void onFuelTimer(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    if (LobbyView* lobby = handlers::lobby(app)) {
        lobby->setFuelTimer(rules::countdown(wire::decodeBody<wire::FuelTimerAnswer>(packet.bodyReader()).countdown));
        // Scheduled once per lobby: a later answer only sets the countdown.
        lobby->startProductTimer();
    }
}

// A tick that was not applied changes nothing, not even the countdown. The hit points are updated
// without a lobby as well; only the calls on the view depend on it.
void onRepairTick(GameApp& app, const ReceivedPacket& packet)
{
    const auto tick = wire::decodeBody<wire::RepairTickAnswer>(packet.bodyReader());
    if (tick.applied != wire::kTickApplied)
        return;
    LobbyView* lobby = handlers::lobby(app);
    if (lobby)
        lobby->setRepairTimer(rules::countdown(tick.countdown));
    // Stops at the shorter of the two arrays, and each sum is kept between kWeaponHpMin and
    // kWeaponHpMax.
    for (std::size_t i = 0; i < app.m_nWeaponHp.size() && i < tick.gained.size(); ++i)
        rules::addTo(app.m_nWeaponHp[i], tick.gained[i], rules::kWeaponHpMin, rules::kWeaponHpMax);
    app.Sound_Effect_Start("sound/heal.m4a");
    // Comes after the loop so that the view is refreshed once the new hit points are stored.
    if (lobby)
        lobby->setWeaponDamage();
}

void onFuelTick(GameApp& app, const ReceivedPacket& packet)
{
    const auto tick = wire::decodeBody<wire::FuelTickAnswer>(packet.bodyReader());
    if (tick.applied != wire::kTickApplied)
        return;
    LobbyView* lobby = handlers::lobby(app);
    if (lobby)
        lobby->setFuelTimer(rules::countdown(tick.countdown));
    // Lowered to the maximum first, then raised to 0.
    int64_t fuel = std::min<int64_t>(int64_t{app.m_nFuel} + tick.gained, app.m_nFuelMax);
    // The sum is made in 64 bits so it cannot overflow. With fuel 95, gain 10 and maximum 100, 105
    // is lowered to 100; with fuel 3 and gain -5, -2 is raised to 0.
    app.m_nFuel = rules::clampTo(fuel, 0);
    app.Sound_Effect_Start("sound/giftflag.m4a");
    if (lobby)
        lobby->reDrawLabelAtlas();
}

// ---- 47: fuel can -------------------------------------------------------------------------------

void onUseFuelCan(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    // A cFlag of 1 reports failure; the handler leaves before the body is read, so cans and fuel
    // keep their values.
    if (packet.header.cFlag == 1) {
        toast(app, "오류가 발생했습니다. 다시 시도해 주세요.");
        return;
    }
    const auto used = wire::decodeBody<wire::FuelCanAnswer>(packet.bodyReader());
    // The two values differ in kind: cansUsed is a difference to subtract, while fuel is the new
    // total and replaces the old one. Adding it would count the present fuel twice.
    app.m_nFuelCan = rules::saturatingSub(app.m_nFuelCan, used.cansUsed);
    app.m_nFuel = used.fuel;
    redrawLobby(app);
    toast(app, "성공적으로 연료가 회복 되었습니다.");
    app.Sound_Effect_Start("sound/giftflag.m4a");
}

constexpr HandlerLine kHandlers[] = {
    {CMD_CARD_LIST, onCardList},
    {CMD_SHIP_LIST, onShipList},
    {CMD_GIFT_CHECK, onGiftCheck},
    {CMD_GIFT_ACCEPT, onGiftAccept},
    {CMD_GIFT_CARD, onGiftCard},
    {CMD_GIFT_SHIP, onGiftShip},
    {CMD_GAME_CONSTANTS, onGameConstants},
    {CMD_STATUS, onStatus},
    {CMD_FUEL_TIMER, onFuelTimer},
    {CMD_REPAIR_TICK, onRepairTick},
    {CMD_FUEL_TICK, onFuelTick},
    {CMD_USE_FUEL_CAN, onUseFuelCan},
};
// Stops the build when the table and the commands of the Inventory family do not match, so a new
// command in that family needs a line above.
static_assert(wire::listsExactly(kHandlers, wire::answeredIn(wire::Family::Inventory)));

} // namespace

void registerInventoryHandlers(HandlerTable& table)
{
    table.addAll(kHandlers);
}
