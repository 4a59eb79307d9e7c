#pragma once
// What is on the screen, as a player sees it: the running scene's nodes in drawing order,
// topmost first, with the text boxes above everything (the platform draws them there).
//
// "On screen" means visible together with every ancestor, not scrolled out of a scroll view's
// window, and overlapping the 800 x 480 design screen (the forms park their text boxes at
// (-500, -500) while a request runs). The image and text questions also skip nodes faded to
// nothing; a tap does not care about opacity, only about what the touch dispatcher would do.

#include "Script.hpp"

#include "platform/EditBox.hpp"
#include "platform/Geometry.hpp"
#include "platform/Menu.hpp"
#include "platform/Node.hpp"
#include "platform/TableView.hpp"

#include <string>
#include <vector>

namespace host {

// Every node on screen, topmost first.
std::vector<nv::Node*> nodesOnScreen();

// Whether a label's, number label's or text box's text (as shown; masked boxes show "*") is
// `text`, also when the label pads it with blanks (toasts do), or one of its lines is.
bool textMatches(const std::string& shown, const std::string& text);

// Whether a toast line with this text is on screen.
bool toastOnScreen(const std::string& text);

// The lobby's idBox, passwordBox or nameBox by name, else the box whose placeholder is `name`;
// null when none is in the running scene.
nv::EditBox* findEditBox(const std::string& name);

// The centre of a node as it is on screen.
nv::Vec2 centreOf(const nv::Node& node);

// Whether `name` names the picture `image`: its full path ("image/log_in/btn_login_off.png") or
// its end after a "/" ("btn_login_off.png", "log_in/btn_login_off.png").
bool imageMatches(const std::string& image, const std::string& name);

// ---- Selectors ---------------------------------------------------------------------------------
// What a selector is asked for: something to touch (tappable menu items first; no opacity
// question) or something to look at (shown, not faded to nothing; a button's look counts once).
enum class SelectFor { Tap, Look };

// Every node on screen the selector's kind and value match, topmost first (its index ignored).
std::vector<nv::Node*> selectorMatches(const ScriptSelector& selector, SelectFor purpose);
// The one the selector picks: the topmost, or the N-th in reading order; null when none.
nv::Node* selectorPick(const ScriptSelector& selector, SelectFor purpose);
// Rows from the top (nodes whose centres lie within a few points of each other share a row),
// each row from the left.
std::vector<nv::Node*> inReadingOrder(std::vector<nv::Node*> nodes);
// Where to touch a picked node: a text selector touches the matching line of the label.
nv::Vec2 touchPointOf(const nv::Node& node, const ScriptSelector& selector);

// The colour a node is drawn in (a button label's, for a label button), and whether it is
// selected or disabled (for nodes that have such a state).
nv::Color3B drawnColour(const nv::Node& node);
bool nodeSelected(const nv::Node& node);
bool nodeDisabled(const nv::Node& node);

// Table views on screen, topmost first.
std::vector<nv::TableView*> tableViewsOnScreen();
// Whether a touch beginning here would land on an enabled button.
bool buttonAt(nv::Vec2 point);

} // namespace host
