// The explorer's view of a screen: only what a player could touch is an action, and each action's
// script line does what it names. The server side it watches: the account read from a database
// file, and the refusals of a growing log.

#include "Explorer.hpp"
#include "ServerWatch.hpp"

#include "support/EngineTest.hpp"
#include "ui/PriorityMenu.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr const char* kOk = "image/common/btn_ok_off.png";
constexpr const char* kOkOn = "image/common/btn_ok_on.png";

// The fixture is also the script host its own runner is built on, so a parsed command acts on the
// same engine, scene and layer that the test has just filled.
class ExplorerScreen : public EngineTest, public host::ScriptHost {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        scene = runEmptyScene();
        layer = nv::Layer::create();
        scene->addChild(layer);
    }

    void step() override { frame(); }
    // The host interface asks for a const now(), while the engine's own is not const, hence the
    // cast. The qualified name calls the engine's version; a plain now() would come straight back
    // into this override.
    double now() const override { return const_cast<ExplorerScreen*>(this)->EngineTest::now(); }
    bool ended() const override { return false; }

    // A one-button menu at a point; the counter counts its activations.
    std::shared_ptr<int> button(const std::string& image, nv::Vec2 at, int z = 0, nv::RefPtr<nv::Menu>* menuOut = nullptr,
                                nv::RefPtr<nv::MenuItemImage>* itemOut = nullptr)
    {
        // The callback and the test share ownership of the counter, so it can be read or raised
        // whichever of them goes first.
        auto hits = std::make_shared<int>(0);
        auto item = nv::MenuItemImage::create(image, kOkOn, [hits](nv::MenuItem*) { ++*hits; });
        auto menu = nv::Menu::createWithItem(item);
        menu->setPosition(at);
        layer->addChild(menu, z);
        if (menuOut)
            *menuOut = menu;
        if (itemOut)
            *itemOut = item;
        return hits;
    }

    std::vector<std::string> named(host::ExploreAction::Kind kind)
    {
        std::vector<std::string> names;
        for (const host::ExploreAction& a : host::actionsOnScreen())
            if (a.kind == kind)
                names.push_back(a.what);
        // Sorting frees the expectations from the order in which the screen is walked, so expected
        // lists must be written in ascending order. Duplicates stay in, which lets a test notice
        // something listed twice.
        std::sort(names.begin(), names.end());
        return names;
    }

    host::ScriptOutcome play(const host::ExploreAction& action)
    {
        // The action takes the full way round: to a line of text, through the parser, then into
        // the runner. A line that the parser cannot read therefore fails here too. The fixed seed
        // keeps any random part of the line the same from run to run.
        host::ExploreRandom random(1);
        host::ParsedLine p = host::parseScriptLine(host::scriptLineFor(action, random), 1);
        EXPECT_TRUE(p.ok() && p.command) << p.error;
        return runner.run(*p.command);
    }

    nv::Scene* scene = nullptr;
    nv::RefPtr<nv::Layer> layer;
    std::ostringstream out;
    host::EventLog events{host::EventFormat::Text, out};
    // Members are built in the order they are declared: events takes out and the runner takes
    // events, so these three must keep this order.
    host::ScriptRunner runner{*this, events};
};

using Kind = host::ExploreAction::Kind;

} // namespace

TEST_F(ExplorerScreen, OnlyButtonsAFingerWouldReachAreActions)
{
    nv::RefPtr<nv::Menu> hiddenMenu, disabledMenu;
    nv::RefPtr<nv::MenuItemImage> disabledItem, fadedItem;
    // Each button has an image of its own, because the image path is the name the action carries:
    // a wrong entry in the list shows which condition was missed.
    button("image/a/shown.png", {100, 400});
    button("image/a/hidden.png", {200, 400}, 0, &hiddenMenu);
    button("image/a/menu_disabled.png", {300, 400}, 0, &disabledMenu);
    button("image/a/item_disabled.png", {400, 400}, 0, nullptr, &disabledItem);
    button("image/a/faded.png", {500, 400}, 0, nullptr, &fadedItem);
    // An x of -300 puts this one off the left edge, with nothing else about it changed.
    button("image/a/away.png", {-300, 400});
    hiddenMenu->setVisible(false);
    disabledMenu->setEnabled(false);
    disabledItem->setEnabled(false);
    fadedItem->setOpacity(0);
    // A popup's touch wall over the lower half: the button under it is covered, the popup's own
    // button above the wall is not.
    button("image/a/covered.png", {400, 100});
    auto wallItem = nv::MenuItemImage::create("image/a/wall.png", kOkOn, [](nv::MenuItem*) {});
    // Centred on (400, 120), an 800 by 240 wall spans y 0 to 240. That covers the button at y 100
    // and leaves the row of buttons at y 400 free.
    wallItem->setContentSize({800, 240});
    auto wall = PriorityMenu::createWithItem(wallItem);
    wall->setPosition({400, 120});
    auto popupButton = nv::MenuItemImage::create("image/a/popup_ok.png", kOkOn, [](nv::MenuItem*) {});
    // The position is relative to the menu, so the button sits at (400, 180), inside the wall's
    // area. It must win the touch by lying over the wall, not by being beside it.
    popupButton->setPosition({0, 60});
    wall->addItem(popupButton);
    // The wall goes on the scene at z 50, in front of the layer that holds the other buttons.
    scene->addChild(wall, 50);
    frame(0);

    // The wall is listed as well, since it is an enabled menu item that takes touches like any
    // other.
    EXPECT_EQ(named(Kind::Button), (std::vector<std::string>{"image/a/popup_ok.png", "image/a/shown.png", "image/a/wall.png"}));
    // What a player can always do, whatever is on the screen.
    for (Kind always : {Kind::Back, Kind::Wait, Kind::Anywhere, Kind::Restart})
        EXPECT_EQ(named(always).size(), 1u);
}

TEST_F(ExplorerScreen, AButtonsLineTapsThatButtonAndNoOther)
{
    // Both buttons use the same image, so their names are equal and the script line has to tell
    // them apart by something else.
    auto left = button(kOk, {200, 240});
    auto right = button(kOk, {600, 240});
    std::vector<host::ExploreAction> taps;
    for (const host::ExploreAction& a : host::actionsOnScreen())
        if (a.kind == Kind::Button)
            taps.push_back(a);
    // Both actions are collected before either is played, and the count is checked first, so the
    // taps below stand for two different buttons.
    ASSERT_EQ(taps.size(), 2u);
    for (const host::ExploreAction& a : taps)
        play(a);
    // One hit each is the proof: if both lines reached the same button, the counts would be 2 and
    // 0.
    EXPECT_EQ(*left, 1);
    EXPECT_EQ(*right, 1);
}

namespace {

// Three rows, the middle one with a button across it: a touch there goes to the button.
class ThreeRows : public nv::TableViewDataSource, public nv::TableViewDelegate {
public:
    // Three rows of 60 make 180, exactly the height of the table built below, so all of them are
    // in view without scrolling.
    nv::Size cellSizeForTable(nv::TableView*) override { return {600, 60}; }
    std::size_t numberOfCellsInTableView(nv::TableView*) override { return 3; }
    nv::RefPtr<nv::TableViewCell> tableCellAtIndex(nv::TableView* table, std::size_t idx) override
    {
        nv::RefPtr<nv::TableViewCell> cell = table->dequeueCell();
        if (!cell)
            cell = nv::TableViewCell::create();
        // A dequeued cell may have served another row. Without this, the button of row 1 could
        // turn up in row 0 or 2 when a cell is reused.
        cell->removeAllChildren();
        if (idx == 1) {
            auto item = nv::MenuItemImage::create("image/a/row_button.png", kOkOn, [](nv::MenuItem*) {});
            // The item is as large as the cell and its menu sits at the cell's centre, so no point
            // of the row is left where a touch would reach the row itself.
            item->setContentSize({600, 60});
            auto menu = nv::Menu::createWithItem(item);
            menu->setPosition({300, 30});
            cell->addChild(menu);
        }
        return cell;
    }
    void tableCellTouched(nv::TableView*, nv::TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    std::vector<std::size_t> touched;
};

} // namespace

TEST_F(ExplorerScreen, ListRowsATextBoxAndADragAreActionsWhereTheFingerReachesThem)
{
    // The table is given plain pointers to this object as data source and delegate, so it has to
    // stay alive while the table is being used.
    ThreeRows rows;
    auto table = nv::TableView::create(&rows, {600, 180});
    table->setDelegate(&rows);
    table->setPosition({100, 60});
    layer->addChild(table);
    table->reloadData();
    auto box = nv::EditBox::create({300, 44}, "image/log_in/btn_opacity.png");
    box->setPlaceHolder("price");
    // The table reaches from y 60 to 240. The boxes, 44 high at y 400 and 300, stay clear of it
    // and of each other, so neither hides a row.
    box->setPosition({400, 400});
    scene->addChild(box, 100);
    auto nameless = nv::EditBox::create({300, 44}, "image/log_in/btn_opacity.png");
    nameless->setPosition({400, 300});
    scene->addChild(nameless, 100);   // the runner's type command could not name it
    frame(0);

    // Row 1 is missing here and appears as its button in the next check. The numbers count from 0
    // and keep the row's true index, not its place among the reachable rows.
    EXPECT_EQ(named(Kind::Row), (std::vector<std::string>{"row 0 of a list of 3", "row 2 of a list of 3"}));
    EXPECT_EQ(named(Kind::Button), (std::vector<std::string>{"image/a/row_button.png"}));
    EXPECT_EQ(named(Kind::Drag), (std::vector<std::string>{"a list of 3"}));
    EXPECT_EQ(named(Kind::Type), (std::vector<std::string>{"box price"}));

    for (const host::ExploreAction& a : host::actionsOnScreen())
        if (a.kind == Kind::Row)
            play(a);
    // Only which rows were touched matters, not the order in which their actions were listed.
    std::sort(rows.touched.begin(), rows.touched.end());
    EXPECT_EQ(rows.touched, (std::vector<std::size_t>{0, 2}));

    // What the typing action's line says reaches the box it names, for several draws.
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        host::ExploreRandom random(seed);
        // The actions are read afresh in each round, because the previous one has typed into the
        // box.
        const auto actions = host::actionsOnScreen();
        const auto typing = std::find_if(actions.begin(), actions.end(), [](const auto& a) { return a.kind == Kind::Type; });
        ASSERT_NE(typing, actions.end());
        host::ParsedLine p = host::parseScriptLine(host::scriptLineFor(*typing, random), 1);
        ASSERT_TRUE(p.ok() && p.command) << p.error;
        runner.run(*p.command);
        // The text is drawn at random, so the parsed command serves as the expected value.
        // Equality also means that each typing replaces the text of the round before instead of
        // adding to it.
        EXPECT_EQ(box->getText(), p.command->text);
    }
}

TEST(ExploreRandom, IsTheSameSequenceForASeedAndAnotherForAnotherSeed)
{
    host::ExploreRandom a(42), b(42), c(43);
    std::vector<std::uint64_t> first, second, third;
    // The three generators are drawn from in turn, so any state shared between them would make the
    // sequences of the two equal seeds differ.
    for (int i = 0; i < 8; ++i) {
        first.push_back(a.next());
        second.push_back(b.next());
        third.push_back(c.next());
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    // The first output of splitmix64 for seed 0, fixed so a seed means the same on every build.
    EXPECT_EQ(host::ExploreRandom(0).next(), 0xE220A8397B1DCDAFull);
}

// ---- The server's side ---------------------------------------------------------------------------

namespace {

class ServerWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time out of each
        // other's files; TearDown deletes the whole directory.
        dir = std::filesystem::temp_directory_path() / ("novaren-watch-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void sql(const std::string& file, const std::string& statements)
    {
        sqlite3* db = nullptr;
        // SQLite creates the file if it does not exist. A failed ASSERT leaves only this helper,
        // not the test that called it.
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // SQLite allocates the message itself, so it must be released with sqlite3_free, which
        // does nothing for a null pointer when there was no error.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    void append(const std::string& text)
    {
        // The stream is a temporary that closes at the end of the statement, so the text is in the
        // file before the next read. No newline is added, which lets a test leave a line half
        // written.
        std::ofstream((dir / "server.log").string(), std::ios::app) << text << std::flush;
    }

    std::filesystem::path dir;
};

} // namespace

TEST_F(ServerWatchTest, ReadsTheAccountAndCountsOnlyTheCardsInTheCollection)
{
    const std::string file = (dir / "server.db").string();
    // The account's values all differ, so a column read into the wrong field shows up. The gold,
    // 5000000000, is beyond 32 bits (at most 4294967295) and would come out wrong if it were
    // narrowed on the way.
    sql(file, "CREATE TABLE accounts (id INTEGER PRIMARY KEY, level INT, vip_level INT, gold INT, mineral INT, "
              "fuel_can INT, fuel_max INT, crew_max INT, crew_cost_max INT, fuel INT);"
              "CREATE TABLE cards (card_no INTEGER PRIMARY KEY, owner INT, place INT);"
              "INSERT INTO accounts VALUES (7, 12, 1, 5000000000, 300, 2, 50, 40, 99, 18);"
              "INSERT INTO cards (owner, place) VALUES (7, 0), (7, 0), (7, 1), (7, 2), (8, 0);");
    host::ServerWatch watch(file, "");
    std::string error;
    const auto a = watch.account(7, error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->level, 12);
    EXPECT_EQ(a->gold, 5000000000);
    EXPECT_EQ(a->mineral, 300);
    EXPECT_EQ(a->fuel, 18);
    EXPECT_EQ(a->fuelMax, 50);
    EXPECT_EQ(a->crewMax, 40);
    EXPECT_EQ(a->crewCostMax, 99);
    EXPECT_EQ(a->cards, 2);   // one listed for sale, one bought and waiting, one another's
    // Account 8 owns a card but has no row in accounts, so owning cards does not make an account
    // exist: the result is empty and the reason is in error.
    EXPECT_FALSE(watch.account(8, error));
    EXPECT_NE(error.find("no account 8"), std::string::npos) << error;
}

TEST_F(ServerWatchTest, ReportsOnlyRefusalsAndErrorsWrittenSinceTheLastQuestionAndWholeLinesOnly)
{
    append("2027-01-04T08:00:00Z WARN  connection 1 account 1: refused CMD_DRAW: before the watch\n");
    // The watch is created after the first line is written, so that refusal counts as already past
    // and the first question returns nothing.
    host::ServerWatch watch("", (dir / "server.log").string());
    EXPECT_TRUE(watch.newProblems().empty());
    // The INFO line contains the word "refused" and still must not be reported. The last line has
    // no newline yet, so it is held back and only the fuel refusal comes out.
    append("2027-01-04T08:00:01Z INFO  connection 2: login refused (wrong id or password)\n"
           "2027-01-04T08:00:02Z WARN  connection 2 account 1: refused CMD_BATTLE_START: not enough fuel\n"
           "2027-01-04T08:00:03Z WARN  connection 2 account 1: refused CMD_CREW");
    auto refusals = watch.newProblems();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("not enough fuel"), std::string::npos);
    // This completes the held line: "CMD_CREW" and "_SELL" must come back joined as one refusal.
    // The closing INFO line mentions an error and a failure but is not reported, which leaves two
    // problems in file order.
    append("_SELL: not the player's card\n"
           "2027-01-04T08:00:04Z ERROR connection 3: CMD_CREW_SELL failed: database step: constraint failed\n"
           "2027-01-04T08:00:04Z INFO  connection 3 closed: internal error: CMD_CREW_SELL failed\n");
    refusals = watch.newProblems();
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_NE(refusals[0].find("refused CMD_CREW_SELL: not the player's card"), std::string::npos);
    EXPECT_TRUE(host::isErrorLine(refusals[1])) << refusals[1];
    // Each question uses up what it returns, so asking again with nothing new written gives an
    // empty list.
    EXPECT_TRUE(watch.newProblems().empty());
}
