#pragma once
// Writes what is on the screen as text or JSON: the running scene (and, when asked, the scenes
// below it), one entry per visible node in drawing order, then the text input boxes (drawn above
// everything) and the sound state. Used by tests, the desktop runner and anyone debugging a screen.
//
// Text form, one line per node, indented by depth:
//   Sprite tag=3 z=10 image="image/common/pop_bg.png" pos=(400,240) size=(300x200) opacity=255
//   MenuItemImage tag=1 z=0 image="image/common/btn_ok_off.png" pos=(400,130) size=(120x50) opacity=255 selected
//   Label tag=-1 z=1 text="환영합니다." pos=(400,120) size=(110x22) colour=255,255,255 opacity=255
//   TableView tag=7 z=0 pos=(100,60) size=(600x300) opacity=255 offset=0,-11700 content=600x12000 rows=400 rowNodes=6 first=0
// pos is where the anchor point is on the screen, size is the on-screen bounding box, both in
// design points (origin bottom-left). colour is a label's colour, or another node's tint when it
// has one; opacity is as drawn (with what the ancestors pass on). A table view tells its row
// count, the row nodes it keeps and the first row in view; a scroll view its content offset.
// Masked text boxes show "*" for each character.

#include "platform/Node.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace nv {

struct InspectOptions {
    bool includeCoveredScenes = false;   // also the scenes under the running one
    bool includeHidden = false;          // also invisible nodes (marked "hidden")
    bool includeSound = true;
};

class Inspector {
public:
    static std::string dumpText(const InspectOptions& options = {});
    static nlohmann::json dumpJson(const InspectOptions& options = {});
    // One node and its subtree.
    static std::string describeTree(Node& root, const InspectOptions& options = {});
    static nlohmann::json describeTreeJson(Node& root, const InspectOptions& options = {});
    // The line of one node, without indentation.
    static std::string describeLine(const Node& node);
    static std::string soundLine();
};

} // namespace nv
