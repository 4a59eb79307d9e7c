/*
 * Writes the scene tree as indented text or as JSON, for reading what is on screen without seeing
 * it. Both forms rest on collect(), which walks a tree once, leaves out what cannot be seen and
 * sets text boxes apart; describeLine() and nodeJson() then render single nodes from what each
 * node's describe() reports. The dump methods cover the scenes picked by scenesToShow() and list
 * the text boxes of all of them together at the end.
 */
#include "platform/Inspector.hpp"

#include "platform/Director.hpp"
#include "platform/EditBox.hpp"
#include "platform/ScrollView.hpp"
#include "platform/SoundEngine.hpp"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace nv {

namespace {

std::string number(float v)
{
    char buf[32];
    const double d = static_cast<double>(v);
    // Values within 0.05 of a whole number lose their decimals: 4.97 gives "5" and 4.5 gives
    // "4.5". Comparing the rounded value with 0.0 turns negative zero into plain zero, so -0.02
    // prints "0" and not "-0".
    if (std::fabs(d - std::round(d)) < 0.05)
        std::snprintf(buf, sizeof buf, "%.0f", std::round(d) == 0.0 ? 0.0 : std::round(d));
    else
        std::snprintf(buf, sizeof buf, "%.1f", d);
    return buf;
}

std::string quote(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        // A raw line break would split the one line a node gets in the text dump.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// A node lying wholly outside the window of a scroll view around it is not on screen.
bool clippedAway(const Node& node)
{
    const Size s = node.getContentSize();
    // A node without an area has no box to test, so it is kept; it may only be there to group its
    // children.
    if (s.width <= 0 || s.height <= 0)
        return false;
    const Rect box = node.worldBoundingBox();
    // Starts at the parent, so a scroll view is not tested against its own window, and goes on to
    // the top because scroll views can be nested. Touching edges count as outside: a box from 100
    // to 150 is gone from a window that ends at 100.
    for (const Node* p = node.getParent(); p; p = p->getParent())
        if (auto* view = dynamic_cast<const ScrollView*>(p)) {
            const Rect r = view->getViewRect();
            if (box.maxX() <= r.minX() || box.minX() >= r.maxX() || box.maxY() <= r.minY() || box.minY() >= r.maxY())
                return true;
        }
    return false;
}

// Labels always say their colour; other nodes only when tinted.
bool showsColour(const Node& node, const NodeDescription& d)
{
    return d.kind == "Label" || d.kind == "LabelAtlas" || !(node.getColor() == Color3B::white());
}

// One line of the flat listing. `hidden` is the node's own flag, so a visible child of a hidden
// parent has it false.
struct Entry {
    Node* node;
    int depth;
    bool hidden;
};

// The nodes of a tree as the inspector lists them: parent first, children in drawing order;
// text boxes are collected apart (the platform draws them above everything).
void collect(Node& root, const InspectOptions& options, std::vector<Entry>& out, std::vector<EditBox*>& boxes)
{
    root.visit([&](Node& n, int depth) {
        // Handled before the hidden and clipping tests, so a box scrolled out of a view is still
        // listed. It asks isVisibleInTree(), which the callers use again to mark hidden boxes.
        if (auto* box = dynamic_cast<EditBox*>(&n)) {
            if (box->isVisibleInTree() || options.includeHidden)
                boxes.push_back(box);
            return false;
        }
        const bool hidden = !n.isVisible();
        if (hidden && !options.includeHidden)
            return false;
        // Hidden nodes skip this test, so asking for them lists them wherever they are.
        if (!hidden && clippedAway(n))
            return false;
        out.push_back({&n, depth, hidden});
        return true;
    });
}

nlohmann::json nodeJson(const Node& node, bool hidden)
{
    NodeDescription d;
    node.describe(d);
    // The position is the node's own world position, not the corner of its bounding box; only
    // width and height are taken from the box.
    const Vec2 p = node.getWorldPosition();
    const Rect box = node.worldBoundingBox();
    nlohmann::json j;
    j["kind"] = d.kind;
    j["tag"] = node.getTag();
    j["z"] = node.getZOrder();
    // Empty strings and states a node does not have are left out, so a reader must treat a missing
    // key as "nothing to say".
    if (!d.image.empty())
        j["image"] = d.image;
    if (!d.text.empty())
        j["text"] = d.text;
    j["x"] = p.x;
    j["y"] = p.y;
    j["width"] = box.size.width;
    j["height"] = box.size.height;
    if (showsColour(node, d)) {
        const Color3B c = node.getColor();
        j["colour"] = {c.r, c.g, c.b};
    }
    // As drawn: what the ancestors pass on counts.
    j["opacity"] = node.getDisplayedOpacity();
    if (d.hasSelectedState)
        j["selected"] = d.selected;
    if (d.hasEnabledState)
        j["enabled"] = d.enabled;
    if (hidden)
        j["hidden"] = true;
    if (!d.extra.empty()) {
        nlohmann::json extra = nlohmann::json::object();
        // A repeated key keeps its last value here, whereas describeLine() prints each pair.
        for (const auto& [k, v] : d.extra)
            extra[k] = v;
        j["extra"] = extra;
    }
    return j;
}

std::vector<Scene*> scenesToShow(const InspectOptions& options)
{
    std::vector<Scene*> scenes;
    Director* d = Director::existing();
    if (!d)
        return scenes;
    // Covered scenes come first, in stack order, and the running one is appended last. The test
    // against the running scene keeps it from being listed twice.
    if (options.includeCoveredScenes)
        for (const auto& s : d->getSceneStack())
            if (s.get() != d->getRunningScene())
                scenes.push_back(s.get());
    if (d->getRunningScene())
        scenes.push_back(d->getRunningScene());
    return scenes;
}

nlohmann::json treeJson(Node& root, const InspectOptions& options, std::vector<EditBox*>& boxes)
{
    // Rebuild the nesting from the flat list (depth-first order).
    std::vector<Entry> entries;
    collect(root, options, entries, boxes);
    nlohmann::json top = nlohmann::json::array();
    std::vector<nlohmann::json*> stack;   // stack[d] = the node at depth d being filled
    for (const auto& e : entries) {
        nlohmann::json j = nodeJson(*e.node, e.hidden);
        // Set on every node, so a leaf has an empty list instead of a missing key.
        j["children"] = nlohmann::json::array();
        // Cuts the stack back to the ancestors of this node. For depths 0, 1, 1, 2 the second node
        // of depth 1 drops the first and joins the root's children, and the node of depth 2 then
        // goes under that second one. A depth may exceed the previous one by at most 1; a larger
        // jump would leave a null pointer on the stack.
        stack.resize(static_cast<std::size_t>(e.depth));
        nlohmann::json& parentList = stack.empty() ? top : (*stack.back())["children"];
        parentList.push_back(std::move(j));
        // Adding to a list can move its elements, but pointers to earlier siblings and their
        // descendants were dropped by the resize above, and the lists holding the remaining
        // ancestors do not grow while those are on the stack.
        stack.push_back(&parentList.back());
    }
    return top;
}

} // namespace

std::string Inspector::describeLine(const Node& node)
{
    NodeDescription d;
    node.describe(d);
    std::string line = d.kind.empty() ? "Node" : d.kind;
    line += " tag=" + std::to_string(node.getTag());
    line += " z=" + std::to_string(node.getZOrder());
    if (!d.image.empty())
        line += " image=" + quote(d.image);
    // Labels and text boxes show their text even when it is empty, as text="", because an empty
    // one is worth noticing.
    if (!d.text.empty() || d.kind == "Label" || d.kind == "LabelAtlas" || d.kind == "EditBox")
        line += " text=" + quote(d.text);
    const Vec2 p = node.getWorldPosition();
    const Rect box = node.worldBoundingBox();
    line += " pos=(" + number(p.x) + "," + number(p.y) + ")";
    line += " size=(" + number(box.size.width) + "x" + number(box.size.height) + ")";
    if (showsColour(node, d))
        line += " colour=" + colourText(node.getColor());
    line += " opacity=" + std::to_string(node.getDisplayedOpacity());
    // Only the departures from the usual state are named: selected, but not unselected, and
    // disabled, but not enabled. The JSON form gives both values.
    if (d.hasSelectedState && d.selected)
        line += " selected";
    if (d.hasEnabledState && !d.enabled)
        line += " disabled";
    // Values with a space, or empty ones, are quoted so that the line still splits into fields:
    // max=12, but placeholder="Your name".
    for (const auto& [k, v] : d.extra)
        line += " " + k + "=" + (v.find(' ') != std::string::npos || v.empty() ? quote(v) : v);
    return line;
}

std::string Inspector::soundLine()
{
    auto& s = SoundEngine::instance();
    std::string line = "sound: music=";
    // Paused is tested before playing, so music that reports both is shown as paused.
    if (s.backgroundMusic().empty())
        line += "none";
    else
        line += quote(s.backgroundMusic()) +
                (s.isBackgroundMusicPaused() ? " paused" : s.isBackgroundMusicPlaying() ? " playing" : " stopped");
    line += s.effectsPaused() ? " effects=paused" : " effects=on";
    return line;
}

std::string Inspector::describeTree(Node& root, const InspectOptions& options)
{
    std::vector<Entry> entries;
    std::vector<EditBox*> boxes;
    collect(root, options, entries, boxes);
    std::ostringstream out;
    for (const auto& e : entries)
        out << std::string(static_cast<std::size_t>(e.depth) * 2, ' ') << describeLine(*e.node)
            << (e.hidden ? " hidden" : "") << '\n';
    for (EditBox* box : boxes)
        out << "  " << describeLine(*box) << '\n';
    return out.str();
}

nlohmann::json Inspector::describeTreeJson(Node& root, const InspectOptions& options)
{
    // Filled by treeJson() as a side effect, so the nodes must be built before the boxes are
    // written.
    std::vector<EditBox*> boxes;
    nlohmann::json j;
    j["nodes"] = treeJson(root, options, boxes);
    nlohmann::json jb = nlohmann::json::array();
    for (EditBox* box : boxes)
        jb.push_back(nodeJson(*box, !box->isVisibleInTree()));
    j["editBoxes"] = jb;
    return j;
}

std::string Inspector::dumpText(const InspectOptions& options)
{
    std::ostringstream out;
    Director* d = Director::existing();
    const auto scenes = scenesToShow(options);
    // Also reached when there is no Director; the sound line below can still follow.
    if (scenes.empty())
        out << "no running scene\n";
    // Shared by all scenes and declared outside the loop, so the boxes form one list that does not
    // say which scene each belongs to.
    std::vector<EditBox*> boxes;
    for (Scene* scene : scenes) {
        const bool running = d && scene == d->getRunningScene();
        out << "scene " << (running ? "running" : "covered") << '\n';
        std::vector<Entry> entries;
        collect(*scene, options, entries, boxes);
        // Nodes are indented one step deeper than their depth, to sit below the scene line.
        for (const auto& e : entries)
            out << std::string(static_cast<std::size_t>(e.depth) * 2 + 2, ' ') << describeLine(*e.node)
                << (e.hidden ? " hidden" : "") << '\n';
    }
    if (!boxes.empty()) {
        out << "text boxes\n";
        for (EditBox* box : boxes)
            out << "  " << describeLine(*box) << (box->isVisibleInTree() ? "" : " hidden") << '\n';
    }
    if (options.includeSound)
        out << soundLine() << '\n';
    return out.str();
}

nlohmann::json Inspector::dumpJson(const InspectOptions& options)
{
    nlohmann::json j;
    Director* d = Director::existing();
    nlohmann::json scenes = nlohmann::json::array();
    std::vector<EditBox*> boxes;
    for (Scene* scene : scenesToShow(options)) {
        nlohmann::json js;
        // `d` is tested first because it may be null, although the loop body runs only when
        // scenesToShow() found a Director.
        js["state"] = d && scene == d->getRunningScene() ? "running" : "covered";
        js["nodes"] = treeJson(*scene, options, boxes);
        scenes.push_back(std::move(js));
    }
    j["scenes"] = scenes;
    nlohmann::json jb = nlohmann::json::array();
    for (EditBox* box : boxes)
        jb.push_back(nodeJson(*box, !box->isVisibleInTree()));
    // Present even when no box was found, as an empty list; "sound" below appears only when asked
    // for.
    j["editBoxes"] = jb;
    if (options.includeSound) {
        auto& s = SoundEngine::instance();
        // With no music the name is an empty string here, where soundLine() writes "none".
        j["sound"] = {{"music", s.backgroundMusic()},
                      {"musicPlaying", s.isBackgroundMusicPlaying()},
                      {"musicPaused", s.isBackgroundMusicPaused()},
                      {"effectsPaused", s.effectsPaused()}};
    }
    return j;
}

} // namespace nv
