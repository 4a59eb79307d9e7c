#pragma once
// The first-visit guides as a table of steps. Each step is one overlay on the lobby's tutoLayer
// (a picture and a copy of the screen's button, or a full-screen picture that is its own button)
// together with what pressing that button does: a sound, the guide's seen flag, the screen's
// action and the step that follows. The lobby's step handlers (tutoLeagueCallback, ...) are the
// buttons' entry points and press their step here.

class MainMenu;
namespace nv {
class Node;
}

namespace tutorial {

enum class Step {
    League,
    ShipIntro,
    ShipChange,
    CrewIntro,
    CrewCard,
    CrewPutIn,
    Repair,
    Training,
    Ranking,
    Shop,
    Option,
};

// Whether the guide of the lobby's current menu is to be shown now.
bool due(MainMenu& lobby);
// The first step of the current menu's guide, over a new overlay (only the empty overlay for a
// menu without a guide).
void showFirst(MainMenu& lobby);
// The step's button was pressed: the overlay goes, then the step's effects and its next overlay.
void press(MainMenu& lobby, Step step, nv::Node* sender);
// The overlay with its touch blockers, unless one is up; removing it, and removing it with the
// flags saved (hideTutoLayer).
void newOverlay(MainMenu& lobby);
void removeOverlay(MainMenu& lobby);
void hide(MainMenu& lobby);

} // namespace tutorial
