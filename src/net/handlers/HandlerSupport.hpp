#pragma once
// Small pieces the response handler families share.

#include "app/GameApp.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/Numbered.hpp"
#include "model/RecordReaders.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/views/LobbyView.hpp"
#include "net/views/Screens.hpp"
#include "wire/Commands.hpp"
#include "platform/Log.hpp"

#include <string>

namespace handlers {

// The lobby as the handlers see it; null while no lobby is up.
inline LobbyView* lobby(GameApp& app) { return app.screens().lobby(); }

// A short message on the lobby's popup layer; nothing while no lobby is up.
inline void toast(GameApp& app, const std::string& text)
{
    if (LobbyView* view = lobby(app))
        view->showToast(text);
}

// The lobby's counters show the account values again, if a lobby is up.
inline void redrawLobby(GameApp& app)
{
    if (LobbyView* view = lobby(app))
        view->reDrawLabelAtlas();
}

// Answers name cards by nCardNo and ships by nShipNo; the first match of the account's list.
inline CardInfo* findCard(GameApp& app, int cardNo) { return numbered(app.m_pCardList.get(), &CardInfo::nCardNo, cardNo); }
inline BattleShipInfo* findShip(GameApp& app, int shipNo)
{
    return numbered(app.m_pShipList.get(), &BattleShipInfo::nShipNo, shipNo);
}

// Logs a list answer whose header announced more records than arrived whole.
inline void noteCutList(const char* list, const char* unit, int announced, std::size_t arrived)
{
    if (announced > 0 && arrived < static_cast<std::size_t>(announced))
        nv::log("ReadCB: %s announced %d %s, %zu arrived", list, announced, unit, arrived);
}

// Replaces `list` with the card records from `offset` on: `announced` of them, as far as whole
// records arrived, named from the game's name table (record::readCardList: the old list's cards
// that only it held are reused). A decoded card carries its crew cost and no received mark.
// Returns how many cards the list holds now. The card list (11), the starter crew (10) and the
// opponent's crew (13) are read here.
inline std::size_t readCardList(nv::RefArray<CardInfo>& list, const wire::PacketReader& body, std::size_t offset,
                                int64_t announced)
{
    return record::readCardList(list, body, offset, announced, GameContent::shared().cardNames);
}

} // namespace handlers
