#pragma once
// An index of the running scene, so that a script waiting for a picture or a text does not walk
// the whole tree every frame. It keeps every node of the scene in drawing order (topmost first,
// text boxes first: the platform draws them above everything) and finds nodes by the file name
// of a picture they show or by a text (or a line of it) they show. It learns of changes from the
// engine (nv::NodeObserver): a tree that changed shape is collected again at the next question,
// a picture or text that changed moves its node to its new keys at once.
//
// What it answers is the tree's shape and its pictures and texts; visibility, opacity and place
// change freely, so the callers check those on the few nodes it returns.

#include "platform/EditBox.hpp"
#include "platform/Node.hpp"
#include "platform/Scene.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

class ScreenIndex : public nv::NodeObserver {
public:
    // The index, installed as the engine's node observer on first use.
    static ScreenIndex& instance();
    ~ScreenIndex() override;

    // Every node of the running scene (visible or not), topmost first.
    const std::vector<nv::Node*>& nodes();
    // Nodes showing a picture whose path ends in this file name (after its last "/"), topmost first.
    void withImageFile(const std::string& path, std::vector<nv::Node*>& out);
    // Labels and number labels whose text, without padding blanks, or one of whose lines is `text`.
    void withText(const std::string& text, std::vector<nv::Node*>& out);
    // The text boxes of the running scene, topmost first (their text is read where asked).
    const std::vector<nv::EditBox*>& boxes();

    // How often the scene was collected again (for tests and benchmarks).
    std::size_t rebuilds() const { return m_rebuilds; }

    void treeChanged() override { m_dirty = true; }
    void looksChanged(nv::Node& node) override;

private:
    ScreenIndex() = default;
    void refresh();
    void rebuild(nv::Scene* scene);
    void addKeys(std::size_t slot);
    void removeKeys(std::size_t slot);

    // Looked up by a view of the asked text, so a question costs no copy of it.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using KeyMap = std::unordered_map<std::string, std::vector<std::size_t>, Hash, std::equal_to<>>;
    void find(const KeyMap& map, std::string_view key, std::vector<nv::Node*>& out);

    struct Keys {
        std::vector<std::string> images, texts;
    };
    bool m_dirty = true;
    nv::Scene* m_scene = nullptr;
    std::vector<nv::Node*> m_order;                         // topmost first
    std::vector<Keys> m_keys;                               // by slot (position in m_order)
    std::vector<nv::EditBox*> m_boxes;
    std::unordered_map<const nv::Node*, std::size_t> m_slot;
    KeyMap m_byImage, m_byText;
    std::size_t m_rebuilds = 0;
};

// The file name of a picture path: what follows its last "/".
std::string_view imageFileOf(std::string_view path);

// A text without its padding blanks, and the lines of a text of several lines, each without
// them (empty for a single line): the pieces a text question matches and the index keys by.
std::string trimmedBlanks(std::string_view text);
std::vector<std::string> trimmedLines(std::string_view text);

} // namespace host
