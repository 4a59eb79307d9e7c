#pragma once
// What is on the screen, as a player sees it: the running scene's nodes in drawing order,
// topmost first, with the text boxes above everything (the platform draws them there).
//
// "On screen" means visible together with every ancestor, not scrolled out of a scroll view's
// window, and overlapping the 800 x 480 design screen (the forms park their text boxes at
// (-500, -500) while a request runs). The image and text questions also skip nodes faded to
// nothing; a tap does not care about opacity, only about what the touch dispatcher would do.

#include "platform/EditBox.hpp"
#include "platform/Geometry.hpp"
#include "platform/Menu.hpp"
#include "platform/Node.hpp"

#include <string>
#include <vector>

namespace host {

// Every node on screen, topmost first.
std::vector<nv::Node*> nodesOnScreen();

// The topmost visible, enabled menu item (in an enabled menu) whose normal image is `image`.
// `image` is the full path ("image/log_in/btn_login_off.png") or its end after a "/"
// ("btn_login_off.png", "log_in/btn_login_off.png").
nv::MenuItem* findTappableItem(const std::string& image);

// A sprite or a menu item showing `image` in any of its looks, topmost first; null when none.
nv::Node* findImage(const std::string& image);

// A label, number label or text box whose text (as shown; masked boxes show "*") equals `text`,
// also when the label pads it with blanks (toasts do), or one of whose lines does.
nv::Node* findText(const std::string& text);
bool textMatches(const std::string& shown, const std::string& text);

// Whether a toast line with this text is on screen.
bool toastOnScreen(const std::string& text);

// The lobby's idBox, passwordBox or nameBox by name, else the box whose placeholder is `name`;
// null when none is in the running scene.
nv::EditBox* findEditBox(const std::string& name);

// The centre of a node as it is on screen.
nv::Vec2 centreOf(const nv::Node& node);

// Whether `name` matches `image` by the rules of findTappableItem.
bool imageMatches(const std::string& image, const std::string& name);

} // namespace host
