/*
 * Flattens the running scene into one list, topmost first, and maps picture file names and shown
 * texts to positions in that list, called slots. Each question calls refresh() first, which
 * rebuilds everything when the tree changed shape or another scene is running. Between rebuilds
 * looksChanged() moves single nodes to new keys. A slot means nothing after the next rebuild, and
 * m_order, m_keys and m_slot must always describe the same list. The references that nodes() and
 * boxes() return are to the live lists, so a later question may change them.
 */
#include "ScreenIndex.hpp"

#include "platform/Director.hpp"
#include "platform/Label.hpp"
#include "platform/Menu.hpp"
#include "platform/Sprite.hpp"

#include <algorithm>

namespace host {

namespace {

// Every node in drawing order (children with negative z beneath their parent); text boxes apart.
void collect(nv::Node& node, std::vector<nv::Node*>& out, std::vector<nv::EditBox*>& boxes)
{
    // A text box goes to its own list and its children are not visited, so they cannot be found
    // through the index.
    if (auto* box = dynamic_cast<nv::EditBox*>(&node)) {
        boxes.push_back(box);
        return;
    }
    const auto& children = node.getChildren();
    // Children with negative z are taken as the front part of the list, so this relies on the
    // children being ordered by z.
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i)
        collect(*children[i], out, boxes);
    out.push_back(&node);
    for (; i < children.size(); ++i)
        collect(*children[i], out, boxes);
}

// A key may stand only once per node: a second copy would enter the slot twice in the map, and the
// node would be returned twice. Empty keys are dropped.
void add(std::vector<std::string>& keys, std::string_view key)
{
    if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end())
        keys.emplace_back(key);
}

// These keys have to cover every picture the selector checks in Screen.cpp may accept, hence all
// three looks of a button; a picture left out here could never be found.
void imageKeys(const nv::Node& node, std::vector<std::string>& keys)
{
    if (auto* sprite = dynamic_cast<const nv::Sprite*>(&node)) {
        add(keys, imageFileOf(sprite->getTexturePath()));
        return;
    }
    if (auto* image = dynamic_cast<const nv::MenuItemImage*>(&node)) {
        add(keys, imageFileOf(image->getNormalImagePath()));
        add(keys, imageFileOf(image->getSelectedImagePath()));
        add(keys, imageFileOf(image->getDisabledImagePath()));
        return;
    }
    if (auto* item = dynamic_cast<const nv::MenuItemSprite*>(&node))
        for (const nv::Node* look : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
            if (auto* s = dynamic_cast<const nv::Sprite*>(look))
                add(keys, imageFileOf(s->getTexturePath()));
}

void textKeys(const nv::Node& node, std::vector<std::string>& keys)
{
    const std::string* shown = nullptr;
    if (auto* l = dynamic_cast<const nv::Label*>(&node))
        shown = &l->getString();
    else if (auto* a = dynamic_cast<const nv::LabelAtlas*>(&node))
        shown = &a->getString();
    if (!shown)
        return;
    // The forms keyed are the ones matchingLine() accepts, and the two must stay in step. "  A\nB
    // " is keyed as itself, as "A\nB", as "A" and as "B".
    add(keys, *shown);
    add(keys, trimmedBlanks(*shown));
    for (const auto& line : trimmedLines(*shown))
        add(keys, line);
}

template <class Map>
void erase(Map& map, const std::string& key, std::size_t slot)
{
    auto it = map.find(key);
    if (it == map.end())
        return;
    std::erase(it->second, slot);
    // Keys without nodes are removed, otherwise a label that keeps changing would leave an empty
    // entry behind for each text it ever showed.
    if (it->second.empty())
        map.erase(it);
}

} // namespace

// The result is a view into `path`, so it must not outlive that string. A path without a slash is
// returned whole.
std::string_view imageFileOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only spaces are trimmed; tabs and line breaks stay. For "  OK " the first other character is at
// 2 and the last at 3, so two characters are kept.
std::string trimmedBlanks(std::string_view text)
{
    const auto b = text.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return std::string(text.substr(b, text.find_last_not_of(' ') - b + 1));
}

std::vector<std::string> trimmedLines(std::string_view text)
{
    std::vector<std::string> lines;
    if (text.find('\n') == std::string_view::npos)
        return lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // Empty lines are kept, since touchPointOf() needs the true line number and count: "A\n"
        // gives two lines, "A" and an empty one.
        lines.push_back(trimmedBlanks(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

ScreenIndex& ScreenIndex::instance()
{
    static ScreenIndex index;
    // Checked on each call, so the index takes its place again if the observer was cleared or
    // replaced.
    if (nv::Node::observer() != &index)
        nv::Node::setObserver(&index);
    return index;
}

ScreenIndex::~ScreenIndex()
{
    // Clears the observer so the engine keeps no pointer to a dead index, but leaves another
    // observer alone.
    if (nv::Node::observer() == this)
        nv::Node::setObserver(nullptr);
}

void ScreenIndex::refresh()
{
    nv::Director* d = nv::Director::existing();
    nv::Scene* scene = d ? d->getRunningScene() : nullptr;
    // Another scene on top (pushed or popped) changes no tree; the destruction of one does.
    if (m_dirty || scene != m_scene)
        rebuild(scene);
}

void ScreenIndex::rebuild(nv::Scene* scene)
{
    ++m_rebuilds;
    m_dirty = false;
    m_scene = scene;
    m_order.clear();
    m_boxes.clear();
    m_slot.clear();
    m_byImage.clear();
    m_byText.clear();
    m_keys.clear();
    if (!scene)
        return;
    std::vector<nv::Node*> drawn;
    collect(*scene, drawn, m_boxes);
    // collect() lists what is drawn first at the front, so boxes and nodes are both turned round.
    // The boxes must be reversed before they are copied to the head of m_order.
    std::reverse(m_boxes.begin(), m_boxes.end());
    m_order.assign(m_boxes.begin(), m_boxes.end());
    m_order.insert(m_order.end(), drawn.rbegin(), drawn.rend());
    // addKeys() writes into m_keys by slot, so the sizes have to agree before the loop.
    m_keys.resize(m_order.size());
    m_slot.reserve(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        m_slot.emplace(m_order[i], i);
        addKeys(i);
    }
}

void ScreenIndex::addKeys(std::size_t slot)
{
    Keys& k = m_keys[slot];
    k.images.clear();
    k.texts.clear();
    imageKeys(*m_order[slot], k.images);
    textKeys(*m_order[slot], k.texts);
    for (const auto& key : k.images)
        m_byImage.try_emplace(key).first->second.push_back(slot);
    for (const auto& key : k.texts)
        m_byText.try_emplace(key).first->second.push_back(slot);
}

// Works from the stored keys, because the node already shows its new picture or text and the old
// keys can no longer be read from it.
void ScreenIndex::removeKeys(std::size_t slot)
{
    for (const auto& key : m_keys[slot].images)
        erase(m_byImage, key, slot);
    for (const auto& key : m_keys[slot].texts)
        erase(m_byText, key, slot);
}

void ScreenIndex::looksChanged(nv::Node& node)
{
    if (m_dirty)
        return;   // collected afresh at the next question anyway
    // The node itself, and the button it is a look of (a button shows its looks' pictures).
    for (const nv::Node* n : {static_cast<const nv::Node*>(&node), static_cast<const nv::Node*>(node.getParent())}) {
        if (!n)
            continue;
        auto it = m_slot.find(n);
        if (it == m_slot.end())
            continue;   // not in the running scene (yet)
        // Removal has to come first: addKeys() overwrites the stored keys that removeKeys() needs.
        removeKeys(it->second);
        addKeys(it->second);
    }
}

const std::vector<nv::Node*>& ScreenIndex::nodes()
{
    refresh();
    return m_order;
}

const std::vector<nv::EditBox*>& ScreenIndex::boxes()
{
    refresh();
    return m_boxes;
}

void ScreenIndex::find(const KeyMap& map, std::string_view key, std::vector<nv::Node*>& out)
{
    out.clear();
    auto it = map.find(key);
    if (it == map.end())
        return;
    // Re-keyed nodes are appended to the end of their list, so slots may be out of order; sorting
    // a copy restores topmost first.
    std::vector<std::size_t> slots = it->second;
    std::sort(slots.begin(), slots.end());
    for (std::size_t s : slots)
        out.push_back(m_order[s]);
}

void ScreenIndex::withImageFile(const std::string& path, std::vector<nv::Node*>& out)
{
    refresh();
    find(m_byImage, imageFileOf(path), out);
}

void ScreenIndex::withText(const std::string& text, std::vector<nv::Node*>& out)
{
    refresh();
    find(m_byText, text, out);
}

} // namespace host
