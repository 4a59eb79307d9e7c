/*
 * Plays the game at random from a seed and stops at the first thing that goes wrong. run() repeats
 * one cycle: actionsOnScreen() lists what a player could do now, a weighted draw picks one,
 * scriptLineFor() writes it as a script line, and the ScriptRunner carries it out. settle() then
 * steps the host until the game is quiet, and checkAfter() looks at the server's problems, the
 * event log and the lobby's figures. Random choices come from m_random alone, so an extra or
 * missing draw changes everything a seed plays afterwards.
 */
#include "Explorer.hpp"

#include "Screen.hpp"
#include "ServerWatch.hpp"

#include "app/GameApp.hpp"
#include "lobby/MainMenu.hpp"
#include "platform/Director.hpp"
#include "platform/Label.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Sprite.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace host {

// ---- Chance ------------------------------------------------------------------------------------

std::uint64_t ExploreRandom::next()
{
    // SplitMix64: the state walks by an odd step, so it takes all 2^64 values before it repeats,
    // and the lines below scramble it. Other constants would make old seeds play other runs.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t ExploreRandom::below(std::uint64_t n)
{
    return n == 0 ? 0 : next() % n;
}

double ExploreRandom::unit()
{
    // The top 53 bits fill a double exactly, so the result runs from 0 up to 1 - 2^-53 and 1.0
    // cannot come out.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

// ---- What a finger can reach ------------------------------------------------------------------

namespace {

// Where a touch beginning at a point ends up: the first handler that takes it and keeps it from
// the others decides; a table view under a menu's button never sees it.
struct TouchTarget {
    nv::MenuItem* item = nullptr;
    nv::EditBox* box = nullptr;
    nv::TableView* table = nullptr;
};

TouchTarget touchTargetAt(nv::Vec2 p)
{
    TouchTarget t;
    nv::TouchDispatcher& d = nv::Director::instance().getTouchDispatcher();
    if (!d.isDispatchingEvents())
        return t;
    // The same questions the handlers ask in onTouchBegan, without their side effects.
    for (const auto& h : d.handlers()) {
        if (!h.targeted)
            break;   // targeted handlers come first
        auto* delegate = const_cast<nv::TouchDelegate*>(h.delegate);
        bool claims = false;
        if (auto* menu = dynamic_cast<nv::Menu*>(delegate)) {
            if (nv::MenuItem* item = menu->isRunning() ? menu->itemForTouch(p) : nullptr) {
                claims = true;
                // Button and box share one claim: the first to take the touch keeps it. The walk
                // goes on behind a claim that does not swallow, so a table can be set beside an
                // item; callers that want the list itself must check that item and box are null.
                if (!t.item && !t.box)
                    t.item = item;
            }
        } else if (auto* table = dynamic_cast<nv::TableView*>(delegate)) {
            if (table->isRunning() && table->isVisibleInTree() && table->isInsideView(p)) {
                claims = true;
                if (!t.table)
                    t.table = table;
            }
        } else if (auto* box = dynamic_cast<nv::EditBox*>(delegate)) {
            if (box->isEnabled() && box->isRunning() && box->isVisibleInTree() && box->containsWorldPoint(p)) {
                claims = true;
                if (!t.item && !t.box)
                    t.box = box;
            }
        }
        // A handler that swallows but does not claim this point lets the touch through to the
        // next.
        if (claims && h.swallows)
            break;
    }
    return t;
}

bool inside(const nv::Rect& screen, nv::Vec2 p)
{
    return p.x >= screen.minX() && p.x <= screen.maxX() && p.y >= screen.minY() && p.y <= screen.maxY();
}

nv::Rect screenRect()
{
    const nv::Size win = nv::Director::instance().getWinSize();
    return {0, 0, win.width, win.height};
}

// A button's name in the log: its picture, its label's text, else its tag.
std::string buttonName(const nv::MenuItem& item)
{
    // The name also keys the use counts in run(), so buttons with the same picture wear off
    // together.
    if (auto* image = dynamic_cast<const nv::MenuItemImage*>(&item); image && !image->getNormalImagePath().empty())
        return image->getNormalImagePath();
    if (auto* sprite = dynamic_cast<const nv::MenuItemSprite*>(&item))
        if (auto* s = dynamic_cast<const nv::Sprite*>(sprite->getNormalImage()); s && !s->getTexturePath().empty())
            return s->getTexturePath();
    if (auto* label = dynamic_cast<const nv::MenuItemLabel*>(&item))
        if (auto* text = dynamic_cast<const nv::Label*>(label->getLabel()))
            return "text " + EventLog::quote(text->getString());
    return "button tag " + std::to_string(item.getTag());
}

// The name the runner's type command finds a box by.
std::string boxName(nv::EditBox& box)
{
    if (GameApp* app = GameApp::shared(); app && app->m_pMainMenu) {
        MainMenu& lobby = *app->m_pMainMenu.get();
        if (&box == lobby.idBox.get())
            return "idBox";
        if (&box == lobby.passwordBox.get())
            return "passwordBox";
        if (&box == lobby.nameBox.get())
            return "nameBox";
    }
    // Any other box goes by its placeholder; an empty one makes actionsOnScreen() leave the box
    // out, as a type line would have no name to address it by.
    return box.getPlaceHolder();
}

// A point in a list's window where a finger starting a drag reaches the list, not a button.
std::optional<nv::Vec2> dragStart(nv::TableView& table)
{
    const nv::Rect view = table.getViewRect();
    const float fractions[] = {0.5f, 0.1f, 0.9f, 0.3f, 0.7f};
    // Tries up to 25 points, the middle first: in a window 100 wide starting at 0, x runs through
    // 50, 10, 90, 30 and 70 for each height. Nothing comes back when none of them reaches the list
    // alone.
    for (float fy : fractions)
        for (float fx : fractions) {
            const nv::Vec2 p{view.minX() + view.size.width * fx, view.minY() + view.size.height * fy};
            const TouchTarget t = touchTargetAt(p);
            if (t.table == &table && !t.item && !t.box)
                return p;
        }
    return std::nullopt;
}

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.resize(s.size() - 2);
    return s;
}

std::string pointText(nv::Vec2 p)
{
    return number(static_cast<double>(p.x)) + "," + number(static_cast<double>(p.y));
}

} // namespace

std::vector<ExploreAction> actionsOnScreen()
{
    std::vector<ExploreAction> out;
    nv::Director& director = nv::Director::instance();
    if (director.hasEnded()) {
        out.push_back({ExploreAction::Kind::Restart, 1, "start the game again", {}, {}, {}});
        return out;
    }
    const nv::Rect screen = screenRect();
    for (nv::Node* node : nodesOnScreen()) {
        if (auto* item = dynamic_cast<nv::MenuItem*>(node)) {
            if (item->getDisplayedOpacity() == 0)
                continue;   // nothing a player can see
            const nv::Vec2 at = centreOf(*item);
            // The item must be what a touch on its own centre hits; something in front that
            // swallows the touch makes the lookup return another target or null.
            if (!inside(screen, at) || touchTargetAt(at).item != item)
                continue;   // covered, disabled, or off the screen
            out.push_back({ExploreAction::Kind::Button, 1, buttonName(*item), at, {}, {}});
        } else if (auto* box = dynamic_cast<nv::EditBox*>(node)) {
            const nv::Vec2 at = centreOf(*box);
            const std::string name = boxName(*box);
            if (name.empty() || !inside(screen, at) || touchTargetAt(at).box != box)
                continue;
            out.push_back({ExploreAction::Kind::Type, 1, "box " + name, at, {}, name});
        } else if (auto* table = dynamic_cast<nv::TableView*>(node)) {
            const nv::Rect view = table->getViewRect();
            for (nv::TableViewCell* cell : table->getVisibleCells()) {
                const nv::Rect rowBox = cell->worldBoundingBox();
                nv::Vec2 at{rowBox.midX(), rowBox.midY()};
                // A row half out of the window is touched in the part that shows.
                at.x = std::clamp(at.x, view.minX() + 2, view.maxX() - 2);
                // Two units inside the window's edge: with a window from 0 to 100, a row from 90
                // to 150 has its centre at 120 and is touched at 98. std::clamp needs the window
                // to be at least 4 units each way.
                at.y = std::clamp(at.y, view.minY() + 2, view.maxY() - 2);
                const TouchTarget t = touchTargetAt(at);
                if (t.table != table || t.item || t.box || !inside(screen, at))
                    continue;
                out.push_back({ExploreAction::Kind::Row, 0.6,
                               "row " + std::to_string(cell->getIdx()) + " of a list of " +
                                   std::to_string(table->getNumberOfCells()),
                               at, {}, {}});
            }
            if (auto from = dragStart(*table))
                out.push_back({ExploreAction::Kind::Drag, 0.5, "a list of " + std::to_string(table->getNumberOfCells()),
                               *from, view, {}});
        }
    }
    // These four need nothing on the screen, so the list is never empty, which run() relies on.
    // Beside ten buttons, with nothing used yet, the total is 10.253 and a restart comes about
    // once in 3400 draws.
    out.push_back({ExploreAction::Kind::Back, 0.06, "the back key", {}, {}, {}});
    out.push_back({ExploreAction::Kind::Wait, 0.15, "a pause", {}, {}, {}});
    out.push_back({ExploreAction::Kind::Anywhere, 0.04, "somewhere on the screen", {}, {}, {}});
    out.push_back({ExploreAction::Kind::Restart, 0.003, "closing the game and starting it again", {}, {}, {}});
    return out;
}

std::string scriptLineFor(const ExploreAction& a, ExploreRandom& random, const ScriptVariables& variables)
{
    using Kind = ExploreAction::Kind;
    switch (a.kind) {
    case Kind::Button:
    case Kind::Row:
        return "tap @" + pointText(a.at) + "   # " + a.what;
    case Kind::Drag: {
        // Up or down (or sideways) by a random part of the window, staying inside it.
        const bool vertical = a.area.size.height >= a.area.size.width;
        const float extent = vertical ? a.area.size.height : a.area.size.width;
        // A fifth to nine tenths of the window: for a height of 400 and a draw of 0.5 that is 220.
        // In a window from 0 to 400, a drag up from 200 would reach 420, so the clamp below stops
        // it at 399.
        const float length = extent * static_cast<float>(0.2 + 0.7 * random.unit());
        const float sign = random.below(2) ? 1.0f : -1.0f;
        nv::Vec2 to = a.at;
        if (vertical)
            to.y = std::clamp(a.at.y + sign * length, a.area.minY() + 1, a.area.maxY() - 1);
        else
            to.x = std::clamp(a.at.x + sign * length, a.area.minX() + 1, a.area.maxX() - 1);
        return "drag " + pointText(a.at) + " " + pointText(to) + " 0.3   # " + a.what;
    }
    case Kind::Type: {
        // The login form's boxes get the player's own id or password half the time; otherwise
        // mostly a number, as the boxes of prices and counts want, sometimes letters and digits.
        const char* own = a.box == "idBox" ? "ID" : a.box == "passwordBox" || a.box == "nameBox" ? "PW" : nullptr;
        // Taken for seven draws in ten when the variable is set; when it is not, no draw is spent.
        // The line holds the variable's name, not its value, so the explorer's own notes and
        // report do not show the login.
        if (own && variables.count(own) && random.below(10) < 7)
            return "type " + EventLog::quote(a.box) + " ${" + own + "}";
        std::string text;
        const std::uint64_t kind = random.below(10);
        if (kind < 7) {
            static const std::uint64_t kLimits[] = {10, 100, 1000, 100000, 10000000, 100000000000ull};
            // The limit is drawn before the number, so small and huge values both come up often
            // instead of nearly all having eleven digits.
            text = std::to_string(random.below(kLimits[random.below(std::size(kLimits))]));
        } else if (kind < 9) {
            const std::size_t length = 3 + random.below(6);
            for (std::size_t i = 0; i < length; ++i)
                text += "abcdefghijklmnopqrstuvwxyz0123456789"[random.below(36)];
        }   // else nothing: the box emptied
        return "type " + EventLog::quote(a.box) + " " + EventLog::quote(text);
    }
    case Kind::Back:
        return "back";
    case Kind::Wait:
        return "wait " + number(0.5 + 2.5 * random.unit());
    case Kind::Anywhere: {
        const nv::Rect s = screenRect();
        // Whole points from 0 to one less than the size. Braces evaluate left to right, so x takes
        // the first draw and y the second on every compiler.
        const nv::Vec2 p{static_cast<float>(random.below(static_cast<std::uint64_t>(s.size.width))),
                         static_cast<float>(random.below(static_cast<std::uint64_t>(s.size.height)))};
        return "tap @" + pointText(p) + "   # " + a.what;
    }
    case Kind::Restart:
        return "restart";
    }
    return "wait 1";
}

// ---- The run -----------------------------------------------------------------------------------

Explorer::Explorer(ScriptHost& host, ScriptRunner& runner, EventLog& events, std::function<int()> outstanding,
                   ExploreOptions options, std::ostream& report)
    : m_host(host),
      m_runner(runner),
      m_events(events),
      m_outstanding(std::move(outstanding)),
      m_options(std::move(options)),
      m_report(report),
      m_random(m_options.seed),
      m_server(std::make_unique<ServerWatch>(m_options.serverDb, m_options.serverLog))
{
}

Explorer::~Explorer() = default;

// Returns 1 so that run() can pass it on as its result. A failing action is the last one listed,
// as run() stores a line before it plays it.
int Explorer::finding(long number, const std::string& reason)
{
    m_report << "explore: FINDING at action " << number << " of seed " << m_options.seed << ": " << reason << '\n'
             << "explore: the last " << m_last.size() << " actions (a script that plays them again):\n";
    for (const Done& d : m_last)
        m_report << "  " << d.line << "   # action " << d.number << '\n';
    m_report << std::flush;
    m_events.note("explore finding at action " + std::to_string(number) + ": " + reason);
    return 1;
}

std::string Explorer::settle()
{
    // Every action gets a moment of game time (an animation, a toast), then as long as the game
    // waits for the server.
    const double start = m_host.now();
    // Negative means no dialog is up. The time counts one unbroken showing and starts afresh with
    // each call, so dialogLimit must be below settleLimit for the report to come before the quiet
    // return further down.
    double dialogSince = -1;
    while (!m_host.ended()) {
        GameApp* app = GameApp::shared();
        const bool dialog = app && app->isNetworkDialogShown();
        const double now = m_host.now();
        if (dialog) {
            if (dialogSince < 0)
                dialogSince = now;
            if (now - dialogSince > m_options.dialogLimit)
                return "the waiting dialog stayed up " + number(now - dialogSince) +
                       " s of game time with every answer in (" + std::to_string(m_outstanding()) +
                       " requests outstanding)";
        } else {
            dialogSince = -1;
        }
        // The queue counts too: an answer may have arrived but still wait for a frame to handle
        // it.
        const bool busy = dialog || m_outstanding() > 0 || nv::MainQueue::instance().pending() > 0;
        if (now - start >= 0.25 && !busy)
            return {};
        if (now - start > m_options.settleLimit)
            return {};   // a long animation (a battle): the next action comes during it
        // The limits above are in game time, so step() has to move now() forward for the loop to
        // end.
        m_host.step();
    }
    return {};
}

namespace {

std::string labelText(const nv::WeakRef<nv::LabelAtlas>& label)
{
    const nv::LabelAtlas* l = label.get();
    // A label that is gone reads as empty, which checkTopBar() then reports as a mismatch instead
    // of crashing on it.
    return l ? l->getString() : std::string();
}

std::string capped(std::int64_t value, std::int64_t cap, const std::string& shownAtCap)
{
    // Values up to the cap are shown as they are. With cap 99 and "100" as the text beyond it,
    // level 99 gives 99 while 100 and 150 both give 100.
    return value > cap ? shownAtCap : std::to_string(value);
}

// The part after the "/" of a "value/max" label.
std::string maxOf(const std::string& pair)
{
    const auto slash = pair.find('/');
    // "120/300" gives 300; text without a slash comes back whole, so it shows up in the
    // comparison.
    return slash == std::string::npos ? pair : pair.substr(slash + 1);
}

} // namespace

std::string Explorer::checkTopBar()
{
    if (!m_server->watchesAccounts())
        return {};
    GameApp* app = GameApp::shared();
    nv::Director& director = nv::Director::instance();
    if (!app || app->m_nUserKey <= 0 || !app->m_pMainMenu)
        return {};
    MainMenu& lobby = *app->m_pMainMenu.get();
    // An existing lobby is not enough: it has to belong to the running scene before its labels are
    // compared.
    if (MainMenu::fromScene(director.getRunningScene()) != &lobby)
        return {};
    const nv::LabelAtlas* gold = lobby.goldLabel.get();
    if (!gold || !gold->isVisibleInTree())
        return {};
    std::string error;
    const std::optional<ServerAccount> a = m_server->account(app->m_nUserKey, error);
    if (!a)
        return "the server's account cannot be read: " + error;
    struct Figure {
        const char* name;
        std::string shown, server;
    };
    // Each pair is compared as text, so the server's side must be written just as the label writes
    // it. Fuel above its maximum is cut: 12 of 10 becomes 10/10.
    const Figure figures[] = {
        {"gold", labelText(lobby.goldLabel), capped(a->gold, 99999998, "99999999")},
        {"minerals", labelText(lobby.mineralLabel), capped(a->mineral, 99999998, "99999999")},
        {"level", labelText(lobby.levelLabel), capped(a->level, 99, "100")},
        {"VIP level", labelText(lobby.vipLevelLabel), capped(a->vipLevel, 5, "6")},
        {"fuel cans", labelText(lobby.fuelCanLabel), capped(a->fuelCan, 99, "99")},
        // The server adds the fuel of the hours passed when it is next asked; within a run's
        // real minutes that is none.
        {"fuel", labelText(lobby.fuelLabel),
         std::to_string(std::min(a->fuel, a->fuelMax)) + "/" + std::to_string(a->fuelMax)},
        {"crew count", labelText(lobby.crewCountLabel),
         std::to_string(a->cards) + "/" + std::to_string(a->crewMax)},
        {"crew cost limit", maxOf(labelText(lobby.costLabel)), std::to_string(a->crewCostMax)},
    };
    ++m_topBarChecks;
    std::string wrong;
    for (const Figure& f : figures)
        if (f.shown != f.server)
            wrong += std::string(wrong.empty() ? "" : ", ") + f.name + " shows " + EventLog::quote(f.shown) +
                     ", the server holds " + EventLog::quote(f.server);
    return wrong.empty() ? std::string() : "the top bar is wrong: " + wrong;
}

std::string Explorer::checkAfter(std::uint64_t eventsBefore, bool causedDisconnect)
{
    // The body returns at once, so the first problem is the one reported. It comes before the
    // event checks, since a server failure says more than the lost connection or missing answer
    // that may follow from it.
    for (const std::string& line : m_server->newProblems())
        return (isErrorLine(line) ? "the server failed on a request the client sent: "
                                  : "the server refused a request the client sent: ") +
               line;
    for (const EventRecord& e : m_events.history()) {
        // Earlier events belong to actions already checked; without this, the disconnect a restart
        // is allowed to cause would be reported at the next action.
        if (e.seq <= eventsBefore)
            continue;
        if (e.kind == "disconnect" && !causedDisconnect)
            return "the connection was lost (the explorer did not cut it)";
        // Matches the start of a note's wording, so a change to that wording would silence this
        // check.
        if (e.kind == "note" && e.text.rfind("no answer from the server", 0) == 0)
            return "a request went unanswered: " + e.text;
    }
    return checkTopBar();
}

int Explorer::run()
{
    m_report << "explore: seed " << m_options.seed << ", " << m_options.actions << " actions\n" << std::flush;
    for (long n = 1; n <= m_options.actions; ++n) {
        // Asked between actions, so a stop waits for the current one to be checked and still
        // returns 0.
        if (interrupted && interrupted()) {
            m_report << "explore: stopped after " << n - 1 << " actions of seed " << m_options.seed << ", no finding\n"
                     << std::flush;
            return 0;
        }
        if (m_host.ended() && !nv::Director::existing())
            return finding(n, "the game is gone and cannot be started again");
        std::vector<ExploreAction> actions = actionsOnScreen();
        // What was done often weighs less, so the run moves on to what it has not seen; every
        // kind of action wears off alike, or the few that never did (typing, the back key)
        // crowded out the rest in a long run. The counts follow from the actions, so a seed
        // still repeats.
        double total = 0;
        for (ExploreAction& a : actions) {
            // An unused action keeps its weight; after 16 uses it is divided by 1.41, after 48 by
            // 2. Actions of the same name share the count.
            a.weight /= std::sqrt(1.0 + static_cast<double>(m_touched[a.what]) / 16.0);
            total += a.weight;
        }
        double pick = m_random.unit() * total;
        // Rounding in the subtractions can leave pick just past the last weight; the last action
        // then stands.
        const ExploreAction* chosen = &actions.back();
        for (const ExploreAction& a : actions) {
            // With weights 1, 0.6 and 0.5 and a draw of 0.6, pick starts at 1.26, falls to 0.26
            // after the first and lands on the second.
            if (pick < a.weight) {
                chosen = &a;
                break;
            }
            pick -= a.weight;
        }
        ++m_touched[chosen->what];
        const std::string line = scriptLineFor(*chosen, m_random, m_options.variables);
        m_last.push_back({n, line});
        if (m_last.size() > 20)
            m_last.pop_front();
        m_events.note("explore " + std::to_string(n) + ": " + line);

        ParsedLine parsed = parseScriptLine(line, static_cast<int>(n), m_options.variables);
        if (!parsed.ok() || !parsed.command)
            return finding(n, "the explorer wrote a line the runner cannot read: " + parsed.error);
        // Taken after the note above and before the action, so checkAfter() sees just what came
        // with this action.
        const std::uint64_t before = m_events.lastSeq();
        const bool restart = chosen->kind == ExploreAction::Kind::Restart;
        std::string problem;
        try {
            ScriptOutcome outcome = m_runner.run(*parsed.command);
            // A command may fail without a fault (a box that did not take the keyboard): the
            // player tried, nothing happened. Only the runner's own failures of restart count.
            if (outcome.status == ScriptOutcome::Status::Failed && restart)
                problem = "the game did not start again: " + outcome.message;
            if (problem.empty())
                problem = settle();
        } catch (const std::exception& e) {
            problem = std::string("an exception left the game: ") + e.what();
        } catch (...) {
            problem = "an exception of an unknown kind left the game";
        }
        // Closing the game closes its connection; the back key's exit dialog may too.
        const bool ended = m_host.ended();
        // Checked only when nothing failed yet, so the first cause is kept. A disconnect is
        // accepted if the game has ended, whichever action ended it.
        if (problem.empty())
            problem = checkAfter(before, restart || ended);
        if (!problem.empty())
            return finding(n, problem);
    }
    m_report << "explore: " << m_options.actions << " actions of seed " << m_options.seed << ", no finding ("
             << m_topBarChecks << " of them ended on the lobby with its top bar checked)\n"
             << std::flush;
    return 0;
}

} // namespace host
