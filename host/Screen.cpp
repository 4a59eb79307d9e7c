/*
 * Answers what a player could see or touch in the running scene, and turns a script selector into
 * nodes and touch points. A selector question starts in candidates(), which asks ScreenIndex for
 * nodes by picture file, text or tag. The index knows nothing of visibility or place, so
 * selectorMatches() filters those nodes by exact match, by position and, depending on the purpose,
 * by opacity or by whether a button is enabled. selectorPick() then takes one match and
 * touchPointOf() decides where on it to touch. The nodes come back as raw pointers into the live
 * scene, so they must not be kept across a step that may destroy them.
 */
#include "Screen.hpp"

#include "ScreenIndex.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "platform/Director.hpp"
#include "platform/Label.hpp"
#include "platform/ScrollView.hpp"
#include "platform/Sprite.hpp"
#include "ui/GenericP.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace host {

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not overlap: a box ending
// exactly at x = 0 is off the screen.
bool overlaps(const nv::Rect& a, const nv::Rect& b)
{
    return a.maxX() > b.minX() && a.minX() < b.maxX() && a.maxY() > b.minY() && a.minY() < b.maxY();
}

bool onScreen(const nv::Node& node)
{
    const nv::Rect box = node.worldBoundingBox();
    const nv::Size win = nv::Director::instance().getWinSize();
    const nv::Rect screen{0, 0, win.width, win.height};
    if (box.size.width <= 0 || box.size.height <= 0) {
        // Size-less nodes (containers, empty labels) count where their anchor is.
        const nv::Vec2 p = node.getWorldPosition();
        // Unlike in overlaps(), the edges count here: a node placed exactly at (0, 0) or at the
        // far corner is on screen.
        return p.x >= 0 && p.y >= 0 && p.x <= win.width && p.y <= win.height;
    }
    if (!overlaps(box, screen))
        return false;
    // Every scroll view above the node has to show part of it, so nested views are all checked.
    // The walk starts at the parent, so a scroll view is not measured against its own window.
    for (const nv::Node* p = node.getParent(); p; p = p->getParent())
        if (auto* view = dynamic_cast<const nv::ScrollView*>(p))
            if (!overlaps(box, view->getViewRect()))
                return false;
    return true;
}

// Taps pass normalOnly and name a button by its normal picture alone. Look questions also accept
// the selected and disabled pictures.
bool itemShowsImage(const nv::MenuItem& item, const std::string& name, bool normalOnly)
{
    if (auto* image = dynamic_cast<const nv::MenuItemImage*>(&item)) {
        if (imageMatches(image->getNormalImagePath(), name))
            return true;
        return !normalOnly && (imageMatches(image->getSelectedImagePath(), name) ||
                               imageMatches(image->getDisabledImagePath(), name));
    }
    if (auto* sprite = dynamic_cast<const nv::MenuItemSprite*>(&item)) {
        nv::Node* looks[] = {sprite->getNormalImage(), sprite->getSelectedImage(), sprite->getDisabledImage()};
        // The normal look stands first in the array, so a count of one examines just that. A
        // missing look is a null pointer, which the cast passes on as null and the test skips.
        for (std::size_t i = 0; i < (normalOnly ? 1u : 3u); ++i)
            if (auto* s = dynamic_cast<const nv::Sprite*>(looks[i]); s && imageMatches(s->getTexturePath(), name))
                return true;
    }
    return false;
}

// Writes `out` only when it returns true. Callers reuse one string over many nodes, so after false
// it may still hold the text of an earlier node.
bool textOf(const nv::Node& node, std::string& out)
{
    if (auto* l = dynamic_cast<const nv::Label*>(&node)) {
        out = l->getString();
        return true;
    }
    if (auto* a = dynamic_cast<const nv::LabelAtlas*>(&node)) {
        out = a->getString();
        return true;
    }
    if (auto* box = dynamic_cast<const nv::EditBox*>(&node)) {
        if (box->getText().empty())
            return false;   // a placeholder is a hint, not text on the screen
        // The displayed text is what gets matched, so a masked box answers to its mask characters
        // and not to what was typed.
        out = box->getDisplayText();
        return true;
    }
    return false;
}

bool seen(const nv::Node& node)
{
    return node.getDisplayedOpacity() > 0;
}

// Visible with every ancestor, and on screen.
bool shown(const nv::Node& node)
{
    return node.isVisibleInTree() && onScreen(node);
}

// The nodes that may match a selector, topmost first: from the index for pictures and texts
// (text boxes first, they are drawn above everything), every node for a tag.
void candidates(const ScriptSelector& s, std::vector<nv::Node*>& out)
{
    ScreenIndex& index = ScreenIndex::instance();
    switch (s.by) {
    case ScriptSelector::By::Image:
        // The index compares file names alone. Asked for "log_in/a.png" it also returns nodes
        // showing "shop/a.png"; the directory part is checked later by imageMatches().
        index.withImageFile(s.value, out);
        return;
    case ScriptSelector::By::Text: {
        std::vector<nv::Node*> labels;
        index.withText(s.value, labels);
        // The index does not key boxes by their text, so all of them are candidates and the
        // caller's textOf() and textMatches() sort them out.
        const auto& boxes = index.boxes();
        out.assign(boxes.begin(), boxes.end());
        out.insert(out.end(), labels.begin(), labels.end());
        return;
    }
    case ScriptSelector::By::Tag:
        out.clear();
        for (nv::Node* n : index.nodes())
            if (n->getTag() == s.tag)
                out.push_back(n);
        return;
    }
}

} // namespace

// A partial name has to begin right after a slash: "login.png" names "image/login.png" but not
// "image/btn_login.png". An empty string on either side matches nothing.
bool imageMatches(const std::string& image, const std::string& name)
{
    if (image.empty() || name.empty())
        return false;
    if (image == name)
        return true;
    // The size test comes first because the character before the tail is read last. For "a/b.png"
    // (7) and "b.png" (5) the tail starts at 2 and the slash is looked for at 1; with equal sizes
    // that index would wrap around.
    return image.size() > name.size() && image.compare(image.size() - name.size(), name.size(), name) == 0 &&
           image[image.size() - name.size() - 1] == '/';
}

std::vector<nv::Node*> nodesOnScreen()
{
    std::vector<nv::Node*> out;
    for (nv::Node* node : ScreenIndex::instance().nodes())
        if (shown(*node))
            out.push_back(node);
    return out;
}

namespace {

// Which line of `shown` matches: -1 for the whole text, the line's number, or nothing.
std::optional<int> matchingLine(const std::string& shown, const std::string& text, int* lineCount = nullptr)
{
    // The whole text is tried before its lines, and `lineCount` is left untouched when it matches,
    // so callers must preset it.
    if (shown == text || trimmedBlanks(shown) == text)
        return -1;
    const std::vector<std::string> lines = trimmedLines(shown);
    if (lineCount && !lines.empty())
        *lineCount = static_cast<int>(lines.size());
    // For "Yes\nNo" asked for "No" this gives 1, with a line count of 2. When two lines are equal
    // the first one wins. A text without a line break has no lines here, so the search comes up
    // empty.
    const auto it = std::find(lines.begin(), lines.end(), text);
    if (it == lines.end())
        return std::nullopt;
    return static_cast<int>(it - lines.begin());
}

} // namespace

// The whole text, without its padding blanks, or one of its lines.
bool textMatches(const std::string& shown, const std::string& text)
{
    return matchingLine(shown, text).has_value();
}

bool toastOnScreen(const std::string& text)
{
    std::vector<nv::Node*> labels;
    ScreenIndex::instance().withText(text, labels);
    std::string shownText;
    for (nv::Node* node : labels) {
        auto* label = dynamic_cast<nv::Label*>(node);
        // A toast is told from other labels by its parent's z order, and it must not have faded to
        // nothing.
        if (!label || !label->getParent() || label->getParent()->getZOrder() != GenericP::kToastZ || !seen(*label) ||
            !shown(*label))
            continue;
        textOf(*label, shownText);
        // The index also returns labels of which just one line matches; a toast has to match as a
        // whole.
        if (trimmedBlanks(shownText) == text)
            return true;
    }
    return false;
}

nv::EditBox* findEditBox(const std::string& name)
{
    if (GameApp* app = GameApp::shared(); app && app->m_pMainMenu) {
        MainMenu& lobby = *app->m_pMainMenu.get();
        nv::EditBox* named = nullptr;
        if (name == "idBox")
            named = lobby.idBox.get();
        else if (name == "passwordBox")
            named = lobby.passwordBox.get();
        else if (name == "nameBox")
            named = lobby.nameBox.get();
        // A lobby box that is not running is passed over, and the name is then tried as a
        // placeholder in the running scene.
        if (named && named->isRunning())
            return named;
    }
    nv::EditBox* found = nullptr;
    if (nv::Scene* scene = nv::Director::instance().getRunningScene())
        scene->visit([&](nv::Node& n, int) {
            // Once a box is found later nodes cannot replace it, so of two boxes with the same
            // placeholder the first one visited is returned.
            if (found)
                return false;
            if (auto* box = dynamic_cast<nv::EditBox*>(&n); box && box->getPlaceHolder() == name)
                found = box;
            return true;
        });
    return found;
}

// A node without a size has no middle, so its own position stands in, the same point onScreen()
// judges it by.
nv::Vec2 centreOf(const nv::Node& node)
{
    const nv::Rect box = node.worldBoundingBox();
    if (box.size.width <= 0 || box.size.height <= 0)
        return node.getWorldPosition();
    return {box.midX(), box.midY()};
}

} // namespace host

namespace host {

namespace {

// A sprite that is one of a button's looks: the button itself is what shows the picture.
bool isButtonLook(const nv::Node& node)
{
    return dynamic_cast<const nv::MenuItem*>(node.getParent()) != nullptr;
}

// A button needs both its own enabled flag and that of the menu holding it. An item whose parent
// is not a menu is judged by its own flag alone.
bool tappable(const nv::MenuItem& item)
{
    if (!item.isEnabled())
        return false;
    auto* menu = dynamic_cast<const nv::Menu*>(item.getParent());
    return !menu || menu->isEnabled();
}

bool matchesLook(const nv::Node& node, const ScriptSelector& s)
{
    if (!seen(node))
        return false;
    switch (s.by) {
    case ScriptSelector::By::Image:
        // A button matches by any of its three pictures. Its look sprites are turned away below,
        // otherwise one button would count as several matches.
        if (auto* item = dynamic_cast<const nv::MenuItem*>(&node))
            return itemShowsImage(*item, s.value, false);
        if (auto* sprite = dynamic_cast<const nv::Sprite*>(&node))
            return !isButtonLook(node) && imageMatches(sprite->getTexturePath(), s.value);
        return false;
    case ScriptSelector::By::Tag:
        return node.getTag() == s.tag;
    case ScriptSelector::By::Text: {
        std::string shown;
        return textOf(node, shown) && textMatches(shown, s.value);
    }
    }
    return false;
}

} // namespace

std::vector<nv::Node*> selectorMatches(const ScriptSelector& s, SelectFor purpose)
{
    std::vector<nv::Node*> found, out;
    candidates(s, found);
    if (purpose == SelectFor::Look) {
        for (nv::Node* node : found)
            if (matchesLook(*node, s) && shown(*node))
                out.push_back(node);
        return out;
    }
    switch (s.by) {
    // A tap by picture accepts menu items only; a plain sprite showing the same picture is not a
    // match, though it would be for a look.
    case ScriptSelector::By::Image:
        for (nv::Node* node : found)
            if (auto* item = dynamic_cast<nv::MenuItem*>(node);
                item && tappable(*item) && itemShowsImage(*item, s.value, true) && shown(*node))
                out.push_back(node);
        break;
    case ScriptSelector::By::Tag: {
        // Buttons first: a tag names a menu item more often than anything else.
        std::vector<nv::Node*> others;
        // Both lists keep the topmost-first order, so joining them puts tappable buttons in front.
        // Disabled buttons and other nodes still match, but come after them.
        for (nv::Node* node : found) {
            if (!shown(*node))
                continue;
            auto* item = dynamic_cast<nv::MenuItem*>(node);
            (item && tappable(*item) ? out : others).push_back(node);
        }
        out.insert(out.end(), others.begin(), others.end());
        break;
    }
    // Text is not limited to buttons: the label or box itself is the match, and the touch goes to
    // whatever lies at its point.
    case ScriptSelector::By::Text: {
        std::string text;
        for (nv::Node* node : found)
            if (textOf(*node, text) && textMatches(text, s.value) && shown(*node))
                out.push_back(node);
        break;
    }
    }
    return out;
}

std::vector<nv::Node*> inReadingOrder(std::vector<nv::Node*> nodes)
{
    constexpr float kRowSlack = 8.0f;
    std::vector<std::pair<nv::Vec2, nv::Node*>> placed;
    placed.reserve(nodes.size());
    for (nv::Node* n : nodes)
        placed.emplace_back(centreOf(*n), n);
    // World y grows upwards, so descending y runs from the top of the screen. The stable sort
    // keeps nodes at the same height in the order they came in.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first.y > b.first.y; });
    std::vector<nv::Node*> out;
    out.reserve(nodes.size());
    for (std::size_t i = 0; i < placed.size();) {
        // A row: every centre within the slack of the row's highest one.
        std::size_t j = i + 1;
        // The distance is measured from the row's highest centre, not from the previous node, so a
        // slanting line of nodes cannot chain into one row. With centres at 100, 95 and 90 the
        // first two share a row (5 apart), while 90 starts the next (10 from 100).
        while (j < placed.size() && placed[i].first.y - placed[j].first.y <= kRowSlack)
            ++j;
        std::stable_sort(placed.begin() + static_cast<long>(i), placed.begin() + static_cast<long>(j),
                         [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
        for (std::size_t k = i; k < j; ++k)
            out.push_back(placed[k].second);
        i = j;
    }
    return out;
}

nv::Node* selectorPick(const ScriptSelector& s, SelectFor purpose)
{
    std::vector<nv::Node*> found = selectorMatches(s, purpose);
    // Index 1 is not the same as no index: without one the topmost match is taken, with one the
    // matches are counted from 1 in reading order. Of three matches, index 3 gives the last and
    // index 4 gives null.
    if (s.index <= 0)
        return found.empty() ? nullptr : found.front();
    found = inReadingOrder(std::move(found));
    return static_cast<std::size_t>(s.index) <= found.size() ? found[static_cast<std::size_t>(s.index) - 1] : nullptr;
}

nv::Vec2 touchPointOf(const nv::Node& node, const ScriptSelector& s)
{
    const nv::Vec2 centre = centreOf(node);
    std::string shown;
    if (s.by != ScriptSelector::By::Text || !textOf(node, shown))
        return centre;
    int lines = 1;
    const std::optional<int> line = matchingLine(shown, s.value, &lines);
    const nv::Rect box = node.worldBoundingBox();
    // The centre serves when the whole text matched (-1) or when there is no height to divide.
    if (!line || *line < 0 || lines <= 1 || box.size.height <= 0)
        return centre;
    // Lines share the label's height evenly, the first at the top.
    const float height = box.size.height / static_cast<float>(lines);
    return {centre.x, box.maxY() - height * (static_cast<float>(*line) + 0.5f)};
}

// A label button carries its text colour on the inner label, so that one is read rather than the
// item's own colour.
nv::Color3B drawnColour(const nv::Node& node)
{
    if (auto* item = dynamic_cast<const nv::MenuItemLabel*>(&node); item && item->getLabel())
        return item->getLabel()->getColor();
    return node.getColor();
}

// The has-state flag is checked first, so a node without a selected state is never reported as
// selected. nodeDisabled() follows the same pattern.
bool nodeSelected(const nv::Node& node)
{
    nv::NodeDescription d;
    node.describe(d);
    return d.hasSelectedState && d.selected;
}

bool nodeDisabled(const nv::Node& node)
{
    nv::NodeDescription d;
    node.describe(d);
    return d.hasEnabledState && !d.enabled;
}

std::vector<nv::TableView*> tableViewsOnScreen()
{
    std::vector<nv::TableView*> out;
    for (nv::Node* node : nodesOnScreen())
        if (auto* table = dynamic_cast<nv::TableView*>(node))
            out.push_back(table);
    return out;
}

// Any tappable item under the point counts, wherever it lies in the drawing order.
// ScriptRunner::scroll() uses this to find a starting place where no button takes the stroke.
bool buttonAt(nv::Vec2 point)
{
    for (nv::Node* node : nodesOnScreen())
        if (auto* item = dynamic_cast<nv::MenuItem*>(node); item && tappable(*item) && item->containsWorldPoint(point))
            return true;
    return false;
}

} // namespace host
