/*
 * Runs the engine inside a test without a player: SetUp drops the engine's singletons, gives the
 * test a data directory of its own and captures the log, and TearDown takes it all down again. In
 * between, a test shows a scene, moves time on by frames, looks nodes up by image, text or tag and
 * sends touches and keys through the engine's dispatchers. The look-ups rest on findAll, which
 * lists nodes from the topmost down, so the first match is the one a player would see in front. A
 * tap aims at a point, not at a node, so a node covered by another may not receive it. Helpers
 * that lack their target record a test failure with a dump of the scene.
 */
#include "support/EngineTest.hpp"

#include "platform/MainQueue.hpp"
#include "platform/Notifications.hpp"
#include "platform/Paths.hpp"
#include "platform/SettingsStore.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace {

// Makes a test name usable as one directory name. Parameterised tests have slashes in theirs,
// which would otherwise nest directories: "Sizes/Menu.Opens/0" becomes "Sizes_Menu_Opens_0".
std::string sanitized(std::string s)
{
    // The cast below matters: isalnum is undefined for the negative values a plain char can hold.
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// Nodes in the order they are drawn: a node's children with negative z beneath it, the rest above.
void drawOrder(nv::Node& node, bool includeHidden, std::vector<nv::Node*>& out, std::vector<nv::EditBox*>& boxes)
{
    // Returning here leaves out the whole subtree, so a visible child of a hidden node is not
    // listed either.
    if (!node.isVisible() && !includeHidden)
        return;
    if (auto* box = dynamic_cast<nv::EditBox*>(&node)) {
        boxes.push_back(box);   // the platform draws text boxes above everything
        return;
    }
    const auto& children = node.getChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by z, since it stops at the first one that is not
    // negative; the second loop goes on from the same index. Children at -2, -1, 0 and 3 give: -2,
    // -1, the node, 0, 3.
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i)
        drawOrder(*children[i], includeHidden, out, boxes);
    out.push_back(&node);
    for (; i < children.size(); ++i)
        drawOrder(*children[i], includeHidden, out, boxes);
}

// Content scrolled out of a scroll view's window is not on screen.
bool clippedAway(const nv::Node& node)
{
    const nv::Rect box = node.worldBoundingBox();
    // A node without an area cannot be judged by overlap, so it counts as on screen.
    if (box.size.width <= 0 || box.size.height <= 0)
        return false;
    // Starts at the parent, so a scroll view is not tested against its own window. With nested
    // views, lying outside one of them is enough.
    for (const nv::Node* p = node.getParent(); p; p = p->getParent())
        if (auto* view = dynamic_cast<const nv::ScrollView*>(p)) {
            const nv::Rect r = view->getViewRect();
            // Sharing just an edge counts as outside, a partial overlap as inside. For a window
            // from x 0 to 100, a box from 100 to 150 is clipped and one from 99 to 150 is not.
            if (box.maxX() <= r.minX() || box.minX() >= r.maxX() || box.maxY() <= r.minY() || box.minY() >= r.maxY())
                return true;
        }
    return false;
}

// Matches the image of any of the three states, whichever the item is in now, so a path can find
// an item that is showing a different picture.
bool itemShowsImage(nv::MenuItem& item, const std::string& path)
{
    if (auto* image = dynamic_cast<nv::MenuItemImage*>(&item))
        return image->getNormalImagePath() == path || image->getSelectedImagePath() == path ||
               image->getDisabledImagePath() == path;
    // A state may have no node, or one that is not a sprite; the cast then gives null and the
    // state is passed over.
    if (auto* sprite = dynamic_cast<nv::MenuItemSprite*>(&item))
        for (nv::Node* look : {sprite->getNormalImage(), sprite->getSelectedImage(), sprite->getDisabledImage()})
            if (auto* s = dynamic_cast<nv::Sprite*>(look); s && s->getTexturePath() == path)
                return true;
    return false;
}

// The flag tells a label with an empty string from a node that has no text at all. Without it a
// search for "" would match plain nodes too.
std::string textOf(nv::Node& n, bool* isText)
{
    *isText = true;
    if (auto* l = dynamic_cast<nv::Label*>(&n))
        return l->getString();
    if (auto* a = dynamic_cast<nv::LabelAtlas*>(&n))
        return a->getString();
    *isText = false;
    return {};
}

// Keeps the data directories of tests in one process apart; the process id does so between
// processes running side by side.
int g_testCounter = 0;

} // namespace

// ---- Set-up and tear-down --------------------------------------------------------------------

std::filesystem::path EngineTest::repositoryAssetDir()
{
    // A set variable counts only if its assets directory exists. The fallback is returned
    // unchecked.
    if (const char* src = std::getenv("NOVAREN_SOURCE_DIR"); src && *src) {
        std::filesystem::path p = std::filesystem::path(src) / "assets";
        if (std::filesystem::exists(p))
            return p;
    }
    // tests/support/EngineTest.cpp -> the repository root
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

// Used at both ends of a test, so that a test starts clean even after code that did not tidy up.
void EngineTest::tearDownEngine()
{
    nv::Director::destroyInstance();
    nv::SoundEngine::destroyInstance();
    nv::SettingsStore::destroyInstance();
    nv::MainQueue::destroyInstance();
    nv::Notifications::destroyInstance();
    nv::Content::reset();
}

void EngineTest::SetUp()
{
    tearDownEngine();   // whatever ran before this test left nothing behind
    clearLog();
    // The sink holds `this`, so it must be taken out before the fixture goes, which TearDown does.
    // The lock allows lines to arrive from other threads while a test reads the log.
    nv::setLogSink([this](const std::string& line) {
        std::lock_guard lock(m_logMutex);
        m_log.push_back(line);
    });

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info ? sanitized(std::string(info->test_suite_name()) + "." + info->name()) : "test";
    m_dataDir = std::filesystem::temp_directory_path() /
                ("novaren-" + std::to_string(::getpid()) + "-" + std::to_string(++g_testCounter) + "-" + name);
    // The error code overloads do not throw. Removing first clears a directory left under the same
    // name, as process ids come round again.
    std::error_code ec;
    std::filesystem::remove_all(m_dataDir, ec);
    std::filesystem::create_directories(m_dataDir, ec);
    nv::Paths::setDataDir(m_dataDir.string());
    nv::Paths::setAssetDir(repositoryAssetDir().string());
    // Reset once more now that the paths have changed, so that nothing is kept from the previous
    // ones.
    nv::Content::reset();

    auto& d = director();
    // Frame and design size are equal, which makes the scale 1: a touch point and a node's world
    // position are the same numbers.
    d.setFrameSize({800, 480});
    d.setDesignResolutionSize(800, 480, nv::ResolutionPolicy::ExactFit);
}

void EngineTest::TearDown()
{
    m_app.reset();   // the application first: it may still talk to the engine on its way out
    tearDownEngine();
    // After the engine is gone, so that lines written during its tear-down are still captured for
    // the print below.
    nv::setLogSink({});
    if (HasFailure()) {
        const auto lines = logLines();
        if (!lines.empty())
            std::cerr << "---- log of the failed test ----\n";
        for (const auto& line : lines)
            std::cerr << line << '\n';
    }
    std::error_code ec;
    std::filesystem::remove_all(m_dataDir, ec);
}

// ---- Engine ----------------------------------------------------------------------------------

nv::Scene* EngineTest::runScene(const nv::RefPtr<nv::Scene>& scene)
{
    // The first scene has to start the director; later ones replace the running scene.
    if (director().getSceneStack().empty())
        director().runWithScene(scene);
    else
        director().replaceScene(scene);
    // Gives the director one turn of its loop to switch scenes without letting time pass.
    frame(0.0f);
    return runningScene();
}

nv::Scene* EngineTest::runEmptyScene()
{
    return runScene(nv::Scene::create());
}

void EngineTest::frame(float dt)
{
    director().mainLoop(dt);
}

void EngineTest::frames(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        frame(dt);
}

void EngineTest::advance(double seconds)
{
    if (seconds <= 0)
        return;
    const double frameLength = 1.0 / 60.0;
    const double exact = seconds / frameLength;
    const double whole = std::round(exact);
    // The division may miss a whole number by a rounding error. Without the tolerance, 29.9999999
    // would run as 29 frames and a separate last one, and 30.0000001 would add a tiny frame.
    if (std::fabs(exact - whole) < 1e-6) {
        frames(static_cast<int>(whole));
        return;
    }
    const double full = std::floor(exact);
    frames(static_cast<int>(full));
    frame(static_cast<float>(seconds - full * frameLength));
}

// ---- Touches and keys ------------------------------------------------------------------------

bool EngineTest::tap(nv::Vec2 point)
{
    return director().getTouchDispatcher().tap(point);
}

bool EngineTest::tapNode(const nv::Node* node)
{
    if (!node) {
        ADD_FAILURE() << "tapNode: no node\n" << dump();
        return false;
    }
    // The centre of the box on screen, after the transforms of its parents. The result is the
    // dispatcher's and does not say which node took the touch.
    const nv::Rect box = node->worldBoundingBox();
    return tap(nv::Vec2{box.midX(), box.midY()});
}

bool EngineTest::tapImage(const std::string& imagePath)
{
    nv::Node* node = findImage(imagePath);
    if (!node) {
        ADD_FAILURE() << "tapImage: nothing on screen shows " << imagePath << "\n" << dump();
        return false;
    }
    return tapNode(node);
}

bool EngineTest::tapText(const std::string& text)
{
    nv::Node* node = findText(text);
    if (!node) {
        ADD_FAILURE() << "tapText: no text \"" << text << "\" on screen\n" << dump();
        return false;
    }
    return tapNode(node);
}

bool EngineTest::tapTag(int tag)
{
    nv::Node* node = findTag(tag);
    if (!node) {
        ADD_FAILURE() << "tapTag: no node with tag " << tag << " on screen\n" << dump();
        return false;
    }
    return tapNode(node);
}

void EngineTest::touchDown(nv::Vec2 p, int id)
{
    director().getTouchDispatcher().touchBegan(id, p);
}

void EngineTest::touchMove(nv::Vec2 p, int id)
{
    director().getTouchDispatcher().touchMoved(id, p);
}

void EngineTest::touchUp(nv::Vec2 p, int id)
{
    director().getTouchDispatcher().touchEnded(id, p);
}

void EngineTest::drag(nv::Vec2 from, nv::Vec2 to, int steps)
{
    // At least one step, as 0 would leave out the moves. From x 0 to 100 in 4 steps the moves go
    // to 25, 50, 75 and 100, so the finger is at the end point before it lifts.
    steps = std::max(1, steps);
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * t);
    }
    touchUp(to);
}

std::size_t EngineTest::pressBack()
{
    return director().getKeypadDispatcher().dispatchBackClicked();
}

// ---- Text boxes ------------------------------------------------------------------------------

void EngineTest::typeText(const std::string& utf8)
{
    // Goes to whichever box has the keyboard and leaves the text already there, unlike typeInto.
    nv::EditBox* box = focusedEditBox();
    if (!box) {
        ADD_FAILURE() << "typeText: no text box has the keyboard\n" << dump();
        return;
    }
    box->insertText(utf8);
}

void EngineTest::typeInto(nv::EditBox* box, const std::string& utf8, bool pressReturn)
{
    if (!box) {
        ADD_FAILURE() << "typeInto: no text box\n" << dump();
        return;
    }
    // The tap or the return key can run callbacks that take the box off the scene; this reference
    // keeps it alive until the end.
    nv::RefPtr<nv::EditBox> keep(box);
    tapNode(box);
    // Checked before the text is touched, so a box that the tap missed keeps its contents.
    if (!box->isEditing()) {
        ADD_FAILURE() << "typeInto: the tap did not reach the text box (covered or off screen?)\n" << dump();
        return;
    }
    while (!box->getText().empty())
        box->deleteBackward();
    box->insertText(utf8);
    if (pressReturn)
        box->pressReturn();
}

std::vector<nv::EditBox*> EngineTest::editBoxes()
{
    // Walks the scene without findAll's test for scrolled-away content. With no running scene the
    // list is empty.
    std::vector<nv::EditBox*> out;
    if (nv::Scene* scene = runningScene())
        scene->visit([&](nv::Node& n, int) {
            if (auto* box = dynamic_cast<nv::EditBox*>(&n))
                out.push_back(box);
            return true;
        });
    return out;
}

nv::EditBox* EngineTest::findEditBoxByPlaceholder(const std::string& placeholder)
{
    for (nv::EditBox* box : editBoxes())
        if (box->getPlaceHolder() == placeholder)
            return box;
    return nullptr;
}

// ---- Finding nodes ---------------------------------------------------------------------------

std::vector<nv::Node*> EngineTest::findAll(const std::function<bool(nv::Node&)>& pred, bool includeHidden)
{
    // Nodes are gathered from the bottom up, text boxes are put after them, and the result is read
    // backwards: with A drawn before B and a text box E, the order is E, B, A. Asking for hidden
    // nodes also turns off the scroll view check.
    std::vector<nv::Node*> order;
    std::vector<nv::EditBox*> boxes;
    if (nv::Scene* scene = runningScene())
        drawOrder(*scene, includeHidden, order, boxes);
    order.insert(order.end(), boxes.begin(), boxes.end());
    std::vector<nv::Node*> out;
    // The predicate first: the on-screen check walks every parent's transform.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (pred(**it) && (includeHidden || !clippedAway(**it)))
            out.push_back(*it);
    return out;
}

// Builds the full list before taking its front, so the predicate still runs on nodes after the
// first match and must not count on stopping there.
nv::Node* EngineTest::findFirst(const std::function<bool(nv::Node&)>& pred, bool includeHidden)
{
    const auto all = findAll(pred, includeHidden);
    return all.empty() ? nullptr : all.front();
}

nv::Sprite* EngineTest::findSprite(const std::string& imagePath)
{
    return findFirstOf<nv::Sprite>([&](nv::Sprite& s) { return s.getTexturePath() == imagePath; });
}

nv::MenuItem* EngineTest::findMenuItem(const std::string& imagePath)
{
    return findFirstOf<nv::MenuItem>([&](nv::MenuItem& item) { return itemShowsImage(item, imagePath); });
}

nv::MenuItem* EngineTest::findMenuItemByTag(int tag)
{
    return findFirstOf<nv::MenuItem>([&](nv::MenuItem& item) { return item.getTag() == tag; });
}

nv::Node* EngineTest::findImage(const std::string& imagePath)
{
    // A menu item goes first because its pictures can be sprites themselves, and a search for
    // sprites could return the picture instead of the item.
    if (nv::MenuItem* item = findMenuItem(imagePath))
        return item;
    return findSprite(imagePath);
}

// The order of the paths decides, not the order on screen: for {a, b} with b's node above a's, the
// result is a's node and `which` is 0. If nothing matches, the result is null and `which` keeps
// its old value.
nv::Node* EngineTest::findFirstImage(const std::vector<std::string>& imagePaths, std::size_t* which)
{
    // A node shows a path as findMenuItem or findSprite would take it.
    const auto shows = [](nv::Node& n, const std::string& path) {
        if (auto* item = dynamic_cast<nv::MenuItem*>(&n))
            return itemShowsImage(*item, path);
        auto* sprite = dynamic_cast<nv::Sprite*>(&n);
        return sprite && sprite->getTexturePath() == path;
    };
    // One walk collects the nodes for the whole list of paths, topmost first; the loop below then
    // sorts out which path each one shows.
    const auto shown = findAll([&](nv::Node& n) {
        return std::any_of(imagePaths.begin(), imagePaths.end(), [&](const std::string& p) { return shows(n, p); });
    });
    for (std::size_t i = 0; i < imagePaths.size(); ++i) {
        nv::Node* item = nullptr;
        nv::Node* sprite = nullptr;   // findImage takes a menu item before a sprite above it
        // Stops at the topmost menu item, while a sprite is just remembered, since an item further
        // down still beats it.
        for (auto it = shown.begin(); !item && it != shown.end(); ++it) {
            if (!shows(**it, imagePaths[i]))
                continue;
            if (dynamic_cast<nv::MenuItem*>(*it))
                item = *it;
            else if (!sprite)
                sprite = *it;
        }
        if (nv::Node* found = item ? item : sprite) {
            if (which)
                *which = i;
            return found;
        }
    }
    return nullptr;
}

nv::Node* EngineTest::findText(const std::string& text)
{
    return findFirst([&](nv::Node& n) {
        bool isText = false;
        const std::string t = textOf(n, &isText);
        return isText && t == text;
    });
}

nv::Node* EngineTest::findTextContaining(const std::string& part)
{
    return findFirst([&](nv::Node& n) {
        bool isText = false;
        const std::string t = textOf(n, &isText);
        return isText && t.find(part) != std::string::npos;
    });
}

nv::Label* EngineTest::findLabel(const std::string& text)
{
    return findFirstOf<nv::Label>([&](nv::Label& l) { return l.getString() == text; });
}

nv::Node* EngineTest::findTag(int tag)
{
    return findFirst([tag](nv::Node& n) { return n.getTag() == tag; });
}

bool EngineTest::anyImage(const std::string& imagePath, bool includeHidden)
{
    // Can look at hidden nodes too, which findImage cannot, and answers whether there is a match
    // without preferring items to sprites.
    return findFirst([&](nv::Node& n) {
        if (auto* s = dynamic_cast<nv::Sprite*>(&n))
            return s->getTexturePath() == imagePath;
        if (auto* item = dynamic_cast<nv::MenuItem*>(&n))
            return itemShowsImage(*item, imagePath);
        return false;
    }, includeHidden) != nullptr;
}

// ---- Sound, inspector, log -------------------------------------------------------------------

const std::vector<std::string>& EngineTest::soundRequests()
{
    return nv::SoundEngine::instance().requests();
}

bool EngineTest::soundRequested(const std::string& path)
{
    const auto& requests = soundRequests();
    // A part of the path is enough: "click" matches a request for "sound/click.wav".
    return std::any_of(requests.begin(), requests.end(),
                       [&](const std::string& r) { return r.find(path) != std::string::npos; });
}

void EngineTest::clearSoundRequests()
{
    nv::SoundEngine::instance().clearRequests();
}

std::string EngineTest::dump(const nv::InspectOptions& options)
{
    return nv::Inspector::dumpText(options);
}

std::vector<std::string> EngineTest::logLines() const
{
    // Returns a copy, so the caller can go through the lines without holding the lock while new
    // ones arrive.
    std::lock_guard lock(m_logMutex);
    return m_log;
}

bool EngineTest::logContains(const std::string& part) const
{
    std::lock_guard lock(m_logMutex);
    // Looks at one line at a time, so a text that runs over two log lines is not found.
    return std::any_of(m_log.begin(), m_log.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

void EngineTest::clearLog()
{
    std::lock_guard lock(m_logMutex);
    m_log.clear();
}
