#pragma once
// The lobby's resource bar as free functions on the lobby: building its labels on the main
// screen, writing the session's values into them, and the repair countdown and fleet damage
// labels. The labels are the lobby's own fields; MainMenu's resource-bar methods call these.

class GameApp;
class MainMenu;
namespace nv {
class Node;
}

namespace resourcebar {

// The fuel bar with its countdown, the eight number labels and the experience bar on the top
// bar, whose centre line is at `topY` (main-screen steps 3 to 5).
void build(MainMenu& lobby, nv::Node& screen, float topY);
// The values with their display caps, then the experience bar (reDrawLabelAtlas).
void redraw(MainMenu& lobby);
// The experience bar grows or shrinks to the share of the next level (drawExpBar).
void animateExp(MainMenu& lobby);
// The summed cost of the cards placed in the formation (getMyCrewCost).
int crewCost(const GameApp* app);
// The repair countdown on the league or the repair screen (chageRepairLabel).
void showRepairTimer(MainMenu& lobby);
// The fleet's average damage, and the repair screen's labels when it is open (setWeaponDamage).
void showWeaponDamage(MainMenu& lobby);

} // namespace resourcebar
