#pragma once
// The title's forms, one builder per state of showLogin: 1 login, 2 join, 3 enter the game after
// a login (no form), 7 the terms popup, and any other state the naming form (6). showLogin takes
// the form shown down and runs the builder of its state; each builder puts its form in the
// lobby's titleLayer and its text boxes in idBox, passwordBox and nameBox.

#include "platform/Geometry.hpp"

class MainMenu;
namespace nv {
class EditBox;
}

namespace title {

// The form shown goes, with its text boxes.
void clearForm(MainMenu& lobby);
// Builds the form of `state` (after clearForm).
void buildForm(MainMenu& lobby, int state);

void loginForm(MainMenu& lobby);
void joinForm(MainMenu& lobby);
void enterGame(MainMenu& lobby);
void termsPopup(MainMenu& lobby);
void namingForm(MainMenu& lobby);

// Moves every text box that exists to `at` (boxes are drawn above all layers, so they are moved
// away rather than hidden).
void moveBoxes(MainMenu& lobby, nv::Vec2 at);
// Puts one text box at `at`. Under the exit dialog the place is only remembered: the box stays
// out of sight and goes there when the dialog closes.
void placeBox(MainMenu& lobby, nv::EditBox* box, nv::Vec2 at);

} // namespace title
