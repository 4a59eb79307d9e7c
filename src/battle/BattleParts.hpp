#pragma once
// Pieces of the battle scene that need nothing of it but its public state, as free functions on
// the scene: the display of one side, the post-battle popups' frame, button and box, and the way
// back to the lobby. GameMain's own methods are the steps the battle names; these are the work
// several of them share.

#include "battle/GameMain.hpp"

#include <cstdint>
#include <string>

namespace battleparts {

// One side's ship and its battle values, HP display, card display and shout label.
void initSide(GameMain& game, GameMain::Side side);
// Refreshes a side's HP label, bar (animated or not) and percentage.
void refreshHp(GameMain& game, GameMain::Side side, bool animateBar);
// Shows the heal amount rising beside a ship.
void showHeal(GameMain& game, GameMain::Side side, int amount);

// The popup layer of the post-battle screens with its darkening; replaces the current one.
nv::Layer* newPopupLayer(GameMain& game, std::uint8_t shade);
// The confirm button of a post-battle popup; it calls gameCloseCallBack with `tag`.
void addCloseButton(GameMain& game, nv::Node* parent, const std::string& off, const std::string& on, int tag,
                    nv::Vec2 at);
// Shakes and opens the chosen box, then shows what it held and the confirm button.
void openChosenBox(GameMain& game, bool won);
// Main music, the scene popped and removed, m_pGameMain cleared, the lobby's labels redrawn; no
// request.
void leaveForLobby(GameMain& game);

} // namespace battleparts
