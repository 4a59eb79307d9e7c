// Script commands against a live scene: what a tap hits, how text reaches a box, how until and
// expect decide, and what the event log shows.

#include "Hooks.hpp"
#include "ScreenIndex.hpp"
#include "Script.hpp"

#include "support/EngineTest.hpp"
#include "ui/GenericP.hpp"

#include <sstream>

namespace {

constexpr const char* kOk = "image/common/btn_ok_off.png";
constexpr const char* kOkOn = "image/common/btn_ok_on.png";
constexpr const char* kConfirm = "image/common/btn_confirm_off.png";
constexpr const char* kConfirmOn = "image/common/btn_confirm_on.png";
constexpr const char* kBox = "image/log_in/btn_opacity.png";

class ScriptRunnerTest : public EngineTest, public host::ScriptHost {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        scene = runEmptyScene();
        layer = nv::Layer::create();
        scene->addChild(layer);
        events.setClock([this] { return now(); });
        host::installEngineHooks(events);
    }

    void TearDown() override
    {
        host::removeEngineHooks();
        EngineTest::TearDown();
    }

    // ScriptHost: the test's virtual clock.
    void step() override { frame(); }
    double now() const override { return const_cast<ScriptRunnerTest*>(this)->EngineTest::now(); }
    bool ended() const override { return appEnded; }

    host::ScriptOutcome run(const std::string& line)
    {
        host::ParsedLine p = host::parseScriptLine(line, 1);
        EXPECT_TRUE(p.ok() && p.command) << line << ": " << p.error;
        if (!p.command)
            return {host::ScriptOutcome::Status::Failed, "unparsed"};
        return runner.run(*p.command);
    }

    // A menu with one item at a point; the returned counter counts activations.
    std::shared_ptr<int> button(const std::string& image, const std::string& selected, nv::Vec2 at, int z = 0,
                                nv::RefPtr<nv::Menu>* menuOut = nullptr, nv::RefPtr<nv::MenuItemImage>* itemOut = nullptr)
    {
        auto hits = std::make_shared<int>(0);
        auto item = nv::MenuItemImage::create(image, selected, [hits](nv::MenuItem*) { ++*hits; });
        auto menu = nv::Menu::createWithItem(item);
        menu->setPosition(at);
        layer->addChild(menu, z);
        if (menuOut)
            *menuOut = menu;
        if (itemOut)
            *itemOut = item;
        return hits;
    }

    nv::EditBox* box(const std::string& placeholder, nv::Vec2 at, int maxLength)
    {
        auto b = nv::EditBox::create({300, 44}, kBox);
        b->setPlaceHolder(placeholder);
        b->setMaxLength(maxLength);
        b->setPosition(at);
        scene->addChild(b, 100);
        return b.get();
    }

    bool failed(const host::ScriptOutcome& o) { return o.status == host::ScriptOutcome::Status::Failed; }
    bool ok(const host::ScriptOutcome& o) { return o.status == host::ScriptOutcome::Status::Done; }

    nv::Scene* scene = nullptr;
    nv::RefPtr<nv::Layer> layer;
    std::ostringstream out;
    host::EventLog events{host::EventFormat::Text, out};
    host::ScriptRunner runner{*this, events, host::ScriptRunner::Options{5.0}};
    bool appEnded = false;
};

} // namespace

TEST_F(ScriptRunnerTest, TapHitsTheTopmostEnabledVisibleButtonOfThatImage)
{
    auto below = button(kOk, kOkOn, {400, 240}, 0);
    nv::RefPtr<nv::MenuItemImage> topItem;
    auto top = button(kOk, kOkOn, {400, 240}, 5, nullptr, &topItem);

    ASSERT_TRUE(ok(run(std::string("tap ") + kOk)));
    EXPECT_EQ(*top, 1);
    EXPECT_EQ(*below, 0);

    // A disabled item is passed over for the enabled one below it, whose centre is elsewhere.
    topItem->setEnabled(false);
    auto other = button(kOk, kOkOn, {200, 100}, 1);
    ASSERT_TRUE(ok(run("tap btn_ok_off.png")));
    EXPECT_EQ(*other, 1);
    EXPECT_EQ(*top, 1);
}

TEST_F(ScriptRunnerTest, TapSkipsHiddenDisabledMenusAndOffScreenButtons)
{
    nv::RefPtr<nv::Menu> hiddenMenu, disabledMenu, awayMenu;
    auto hidden = button(kOk, kOkOn, {100, 100}, 3, &hiddenMenu);
    auto disabled = button(kOk, kOkOn, {300, 100}, 2, &disabledMenu);
    auto away = button(kOk, kOkOn, {-500, -500}, 4, &awayMenu);
    auto shown = button(kOk, kOkOn, {600, 100}, 1);
    hiddenMenu->setVisible(false);
    disabledMenu->setEnabled(false);

    ASSERT_TRUE(ok(run(std::string("tap ") + kOk)));
    EXPECT_EQ(*shown, 1);
    EXPECT_EQ(*hidden + *disabled + *away, 0);
}

TEST_F(ScriptRunnerTest, TapMatchesTheNormalImageOnlyAndFailsWhenNothingShowsIt)
{
    auto hits = button(kOk, kOkOn, {400, 240});
    host::ScriptOutcome o = run(std::string("tap ") + kOkOn);
    ASSERT_TRUE(failed(o));
    EXPECT_NE(o.message.find("no visible, enabled button shows image/common/btn_ok_on.png"), std::string::npos);
    // A name that is only the end of a folder name is no match.
    EXPECT_TRUE(failed(run("tap ok_off.png")));
    EXPECT_EQ(*hits, 0);
}

TEST_F(ScriptRunnerTest, TapGoesThroughTheDispatcherSoACoveringButtonTakesIt)
{
    auto covered = button(kOk, kOkOn, {400, 240}, 0);
    auto cover = button(kConfirm, kConfirmOn, {400, 240}, 9);
    ASSERT_TRUE(ok(run(std::string("tap ") + kOk)));
    EXPECT_EQ(*covered, 0);
    EXPECT_EQ(*cover, 1);

    ASSERT_TRUE(ok(run("tap @400,240")));
    EXPECT_EQ(*cover, 2);
    // A point tap may be meant for a layer; one that meets nothing is no failure.
    ASSERT_TRUE(ok(run("tap @20,20")));
    EXPECT_EQ(*cover, 2);
}

TEST_F(ScriptRunnerTest, TypeReplacesTheTextAndKeepsTheMaximumLength)
{
    nv::EditBox* id = box("아이디 입력", {400, 300}, 8);
    id->setText("old");
    ASSERT_TRUE(ok(run("type \"아이디 입력\" abcdefghijk")));
    EXPECT_EQ(id->getText(), "abcdefgh");
    EXPECT_NE(out.str().find("the box took 8 of 11 characters"), std::string::npos);

    nv::EditBox* name = box("닉네임 입력", {400, 150}, 5);
    // Unquoted, the box is the first word only: "닉네임" is no placeholder.
    EXPECT_TRUE(failed(run("type 닉네임 입력 선장님입니다")));
    EXPECT_EQ(name->getText(), "");
    ASSERT_TRUE(ok(run("type \"닉네임 입력\" 선장님입니다")));
    EXPECT_EQ(name->getText(), "선장님입니");
}

TEST_F(ScriptRunnerTest, TypeFailsForAMissingOrParkedBox)
{
    host::ScriptOutcome missing = run("type idBox abc");
    ASSERT_TRUE(failed(missing));
    EXPECT_NE(missing.message.find("no text box idBox"), std::string::npos);

    nv::EditBox* parked = box("비밀번호 입력", {-500, -500}, 8);
    host::ScriptOutcome o = run("type \"비밀번호 입력\" secret");
    ASSERT_TRUE(failed(o));
    EXPECT_NE(o.message.find("is not on the screen"), std::string::npos);
    EXPECT_EQ(parked->getText(), "");

    // A disabled box does not get the keyboard.
    nv::EditBox* covered = box("닉네임 입력", {400, 240}, 5);
    covered->setEnabled(false);
    host::ScriptOutcome c = run("type \"닉네임 입력\" abc");
    ASSERT_TRUE(failed(c));
    EXPECT_NE(c.message.find("did not take the keyboard"), std::string::npos);
}

TEST_F(ScriptRunnerTest, WaitAdvancesTheClockBySeconds)
{
    const double start = now();
    ASSERT_TRUE(ok(run("wait 2.5")));
    EXPECT_NEAR(now() - start, 2.5, 1.0 / 60.0);
}

TEST_F(ScriptRunnerTest, UntilRunsTillShownAndFailsAtItsLimit)
{
    layer->scheduleOnce([this](float) {
        auto label = nv::Label::create("메인 화면", "Helvetica", 20);
        label->setPosition({400, 240});
        layer->addChild(label);
    }, 2.0f, "show");

    const double start = now();
    ASSERT_TRUE(ok(run("until text 메인 화면 3")));
    EXPECT_NEAR(now() - start, 2.0, 2.0 / 60.0);

    const double second = now();
    host::ScriptOutcome o = run("until image image/tarnex.png 1");
    ASSERT_TRUE(failed(o));
    EXPECT_EQ(o.message, "until image \"image/tarnex.png\": not shown within 1 s");
    EXPECT_NEAR(now() - second, 1.0, 1.0 / 60.0);

    // Without a limit on the line, the runner's default (5 s here) applies.
    const double third = now();
    EXPECT_TRUE(failed(run("until text 없음")));
    EXPECT_NEAR(now() - third, 5.0, 1.0 / 60.0);
}

TEST_F(ScriptRunnerTest, UntilStopsWhenTheApplicationEnds)
{
    layer->scheduleOnce([this](float) { appEnded = true; }, 0.5f, "end");
    host::ScriptOutcome o = run("until text never 10");
    ASSERT_TRUE(failed(o));
    EXPECT_NE(o.message.find("the application ended first"), std::string::npos);
    EXPECT_LT(now(), 1.0);
    EXPECT_TRUE(failed(run("tap @1,1")));
    EXPECT_EQ(run("quit").status, host::ScriptOutcome::Status::Quit);
}

TEST_F(ScriptRunnerTest, ExpectLooksAtTheScreenAsItIs)
{
    auto sprite = nv::Sprite::create("image/tarnex.png");
    sprite->setPosition({400, 240});
    layer->addChild(sprite);
    auto label = nv::Label::create(" 환영합니다. ", "Helvetica", 18);
    label->setPosition({400, 100});
    layer->addChild(label);

    EXPECT_TRUE(ok(run("expect image image/tarnex.png")));
    EXPECT_TRUE(ok(run("expect image tarnex.png")));
    EXPECT_TRUE(ok(run("expect text 환영합니다.")));   // the padding blanks do not count
    auto lines = nv::Label::create("네트워크 연결이 원활하지 않습니다. \n다시 시도해 주세요.", "Helvetica", 20);
    lines->setPosition({400, 300});
    layer->addChild(lines);
    EXPECT_TRUE(ok(run("expect text 네트워크 연결이 원활하지 않습니다.")));   // one line of it
    EXPECT_TRUE(ok(run("expect text 다시 시도해 주세요.")));
    EXPECT_TRUE(failed(run("expect text 다시 시도")));   // a part of a line is not enough
    EXPECT_TRUE(failed(run("expect text 환영")));
    sprite->setOpacity(0);
    EXPECT_TRUE(failed(run("expect image image/tarnex.png")));   // faded to nothing
    sprite->setOpacity(255);
    sprite->setVisible(false);
    host::ScriptOutcome o = run("expect image image/tarnex.png");
    ASSERT_TRUE(failed(o));
    EXPECT_EQ(o.message, "expect image \"image/tarnex.png\": not shown");
}

TEST_F(ScriptRunnerTest, ATextBoxShowsItsTextMaskedWhereMasked)
{
    nv::EditBox* id = box("아이디 입력", {400, 300}, 8);
    nv::EditBox* pw = box("비밀번호 입력", {400, 200}, 8);
    pw->setInputFlag(nv::EditBoxInputFlag::Password);
    id->setText("player1");
    pw->setText("abc");
    EXPECT_TRUE(ok(run("type \"비밀번호 입력\" 비밀123")));
    EXPECT_EQ(pw->getText(), "비밀123");
    EXPECT_TRUE(ok(run("type \"아이디 입력\" player1")));
    // The transcript never shows what went into a masked box.
    EXPECT_EQ(out.str().find("비밀123"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("> type \"비밀번호 입력\" *****"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("> type \"아이디 입력\" player1"), std::string::npos) << out.str();
    pw->setText("abc");
    EXPECT_TRUE(ok(run("expect text player1")));
    EXPECT_TRUE(ok(run("expect text ***")));
    EXPECT_TRUE(failed(run("expect text abc")));
    EXPECT_TRUE(failed(run("expect text 아이디 입력")));   // a placeholder is no text
}

TEST_F(ScriptRunnerTest, AToastCountsWhileShownAndIfItCameDuringThePreviousCommand)
{
    GenericP popup(layer.get());
    auto hits = std::make_shared<int>(0);
    auto item = nv::MenuItemImage::create(kOk, kOkOn, [&popup, hits](nv::MenuItem*) {
        ++*hits;
        popup.showToast("ID를 3자이상 입력해주세요.");
        popup.showToast("PW를 3자이상 입력해주세요.");   // replaces the first at once
    });
    auto menu = nv::Menu::createWithItem(item);
    menu->setPosition({400, 240});
    layer->addChild(menu);

    ASSERT_TRUE(ok(run(std::string("tap ") + kOk)));
    EXPECT_TRUE(ok(run("expect toast ID를 3자이상 입력해주세요.")));
    EXPECT_TRUE(ok(run("until toast PW를 3자이상 입력해주세요. 1")));
    // Two commands later, only what is on screen counts: the first toast is gone.
    EXPECT_TRUE(failed(run("expect toast ID를 3자이상 입력해주세요.")));
    EXPECT_TRUE(ok(run("expect toast PW를 3자이상 입력해주세요.")));
    ASSERT_TRUE(ok(run("wait 3.1")));
    EXPECT_TRUE(ok(run("wait 0")));
    EXPECT_TRUE(failed(run("expect toast PW를 3자이상 입력해주세요.")));

    const std::string log = out.str();
    EXPECT_NE(log.find("toast \"ID를 3자이상 입력해주세요.\""), std::string::npos);
    EXPECT_NE(log.find("> tap image/common/btn_ok_off.png"), std::string::npos);
}

TEST_F(ScriptRunnerTest, BackReachesTheKeypadAndDumpWritesTheScreen)
{
    struct BackLayer : nv::Layer {
        int backs = 0;
        void keyBackClicked() override { ++backs; }
    };
    auto keys = nv::makeRef<BackLayer>();
    keys->setKeypadEnabled(true);
    scene->addChild(keys);
    frame(0);
    ASSERT_TRUE(ok(run("back")));
    EXPECT_EQ(keys->backs, 1);

    auto label = nv::Label::create("덤프", "Helvetica", 18);
    label->setPosition({400, 240});
    layer->addChild(label);
    ASSERT_TRUE(ok(run("dump")));
    EXPECT_NE(out.str().find("text=\"덤프\""), std::string::npos);
}

// ---- Lists, gestures and the facts list screens need ------------------------------------------

namespace {

// A long list as the lobby's list screens build it: 400 rows of 60 points in a window of five,
// each row a label and a button in its middle (so a finger has to start beside it to scroll).
class RowList : public nv::TableViewDataSource, public nv::TableViewDelegate {
public:
    static constexpr std::size_t kRows = 400;
    static constexpr float kRowHeight = 60;

    nv::Size cellSizeForTable(nv::TableView*) override { return {600, kRowHeight}; }
    std::size_t numberOfCellsInTableView(nv::TableView*) override { return kRows; }
    nv::RefPtr<nv::TableViewCell> tableCellAtIndex(nv::TableView* table, std::size_t idx) override
    {
        nv::RefPtr<nv::TableViewCell> cell = table->dequeueCell();
        if (!cell) {
            cell = nv::TableViewCell::create();
            auto label = nv::Label::create("", "Helvetica", 18);
            label->setPosition({80, kRowHeight / 2});
            cell->addChild(label, 0, 1);
            auto item = nv::MenuItemImage::create(kOk, kOkOn, [this, cell = cell.get()](nv::MenuItem*) {
                pressed.push_back(static_cast<long>(cell->getIdx()));
            });
            auto menu = nv::Menu::createWithItem(item);
            menu->setPosition({300, kRowHeight / 2});
            cell->addChild(menu, 0, 2);
        }
        cell->getChildByTag<nv::Label>(1)->setString("Row " + std::to_string(idx));
        return cell;
    }
    void tableCellTouched(nv::TableView*, nv::TableViewCell* cell) override
    {
        touched.push_back(static_cast<long>(cell->getIdx()));
    }

    std::vector<long> touched, pressed;
};

} // namespace

class ScriptListTest : public ScriptRunnerTest {
protected:
    void SetUp() override
    {
        ScriptRunnerTest::SetUp();
        table = nv::TableView::create(&rows, {600, 300});
        table->setDelegate(&rows);
        table->setPosition({100, 60});
        table->setTag(7);
        layer->addChild(table);
        table->reloadData();
        frame(0);
    }

    long firstRow() const
    {
        const auto cells = table->getVisibleCells();
        return cells.empty() ? -1 : static_cast<long>(cells.front()->getIdx());
    }

    // Runs script lines one after the other; the first failure's message, or "".
    std::string script(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines) {
            host::ScriptOutcome o = run(line);
            if (failed(o))
                return std::string(line) + ": " + o.message;
        }
        return {};
    }

    RowList rows;
    nv::RefPtr<nv::TableView> table;
};

TEST_F(ScriptListTest, ScrollReachesTheLastRowAndComesBackByWholeRows)
{
    EXPECT_EQ(script({"expect text \"Row 0\"", "expect text \"Row 4\"", "expect count text \"Row 5\" 0"}), "");
    EXPECT_EQ(script({"scroll list 10"}), "");
    EXPECT_EQ(firstRow(), 10);
    // The finger went beside the buttons: none of them was pressed, no row was taken for a tap.
    EXPECT_TRUE(rows.pressed.empty());
    EXPECT_TRUE(rows.touched.empty());

    // Far past the end: strokes of at most the window's height until the list stops at its end.
    const double start = now();
    EXPECT_EQ(script({"scroll tag 7 1000", "expect text \"Row 399\"", "expect count text \"Row 394\" 0"}), "");
    EXPECT_EQ(firstRow(), 395);
    EXPECT_GT(now() - start, 1.0);   // 385 rows of 60 points take many strokes of game time
    host::ScriptOutcome stuck = run("scroll list 1");
    ASSERT_TRUE(failed(stuck));
    EXPECT_NE(stuck.message.find("did not move"), std::string::npos);

    EXPECT_EQ(script({"scroll list -3"}), "");
    EXPECT_EQ(firstRow(), 392);
    EXPECT_EQ(script({"scroll list -400", "expect text \"Row 0\""}), "");
    EXPECT_EQ(firstRow(), 0);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, table->getMinContainerOffset().y);

    // A row is then tapped by its text, through the list: the delegate hears of row 2.
    EXPECT_EQ(script({"tap text \"Row 2\""}), "");
    EXPECT_EQ(rows.touched, std::vector<long>{2});
}

TEST_F(ScriptListTest, ScrollNeedsOneListAndSaysWhichIsMissing)
{
    host::ScriptOutcome none = run("scroll tag 8 2");
    ASSERT_TRUE(failed(none));
    EXPECT_EQ(none.message, "scroll: no list with tag 8 is on screen");

    auto second = nv::TableView::create(&rows, {200, 100});
    second->setPosition({0, 380});
    layer->addChild(second);
    second->reloadData();
    host::ScriptOutcome two = run("scroll 2");
    ASSERT_TRUE(failed(two));
    EXPECT_NE(two.message.find("2 lists are on screen"), std::string::npos);
    EXPECT_EQ(script({"scroll tag 7 2"}), "");
    EXPECT_EQ(firstRow(), 2);
}

TEST_F(ScriptListTest, ADragMovesTheListAsAFingerWouldAndTakesItsTime)
{
    const float y0 = table->getContentOffset().y;
    const double start = now();
    // Beside the row buttons (x = 400 is where they are).
    EXPECT_EQ(script({"drag 150,100 150,220"}), "");
    EXPECT_NEAR(now() - start, 0.3, 1.5 / 60);
    EXPECT_FLOAT_EQ(table->getContentOffset().y - y0, 120);
    EXPECT_EQ(firstRow(), 2);
    EXPECT_TRUE(rows.touched.empty());   // a drag is no tap

    // Started on a row's button, the button takes the touch and the list stays.
    EXPECT_EQ(script({"drag 400,90 400,250 0.5"}), "");
    EXPECT_EQ(firstRow(), 2);
    EXPECT_TRUE(rows.pressed.empty());   // and a button left by the finger does not fire
}

TEST_F(ScriptRunnerTest, HoldKeepsTheFingerDownForItsTime)
{
    struct Pad : nv::Layer {
        double* clock;
        double began = -1, ended = -1;
        bool onTouchBegan(const nv::Touch&) override { began = *clock; return true; }
        void onTouchEnded(const nv::Touch&) override { ended = *clock; }
    };
    double clock = 0;
    auto pad = nv::makeRef<Pad>();
    pad->clock = &clock;
    pad->setTouchMode(nv::TouchMode::OneByOne);
    pad->setTouchEnabled(true);
    layer->addChild(pad);
    layer->schedule([&clock, this](float) { clock = now(); }, 0, "clock");
    frame(0);
    ASSERT_TRUE(ok(run("hold 400,240 1.5")));
    EXPECT_NEAR(pad->ended - pad->began, 1.5, 2.0 / 60);
}

TEST_F(ScriptRunnerTest, TheNthOfSeveralSamePictureButtonsInReadingOrder)
{
    // Three in a row (added right to left) and one beneath; the topmost is the last added.
    auto right = button(kOk, kOkOn, {600, 300});
    auto middle = button(kOk, kOkOn, {400, 303});   // a few points off the row still counts as in it
    auto left = button(kOk, kOkOn, {200, 300});
    auto below = button(kOk, kOkOn, {400, 100});

    EXPECT_TRUE(ok(run(std::string("tap image ") + kOk + " #2")));
    EXPECT_EQ(*middle, 1);
    EXPECT_TRUE(ok(run("tap btn_ok_off.png #4")));
    EXPECT_EQ(*below, 1);
    EXPECT_TRUE(ok(run("tap btn_ok_off.png")));   // no index: the topmost
    EXPECT_EQ(*below, 2);
    EXPECT_TRUE(ok(run("tap image btn_ok_off.png #1")));
    EXPECT_EQ(*left, 1);
    EXPECT_EQ(*right, 0);

    host::ScriptOutcome fifth = run("tap btn_ok_off.png #5");
    ASSERT_TRUE(failed(fifth));
    EXPECT_EQ(fifth.message, "tap: #5 asked, but only 4 on screen (btn_ok_off.png)");
    EXPECT_TRUE(ok(run("expect count image btn_ok_off.png 4")));
    EXPECT_TRUE(ok(run("expect image btn_ok_off.png #4")));
    host::ScriptOutcome count = run("expect count image btn_ok_off.png 3");
    ASSERT_TRUE(failed(count));
    EXPECT_EQ(count.message, "expect count image \"btn_ok_off.png\" 3: 4 on screen");
}

TEST_F(ScriptRunnerTest, TapByTagPrefersTheButton)
{
    nv::RefPtr<nv::MenuItemImage> item;
    auto hits = button(kOk, kOkOn, {200, 200}, 0, nullptr, &item);
    item->setTag(42);
    auto sprite = nv::Sprite::create("image/tarnex.png");
    sprite->setPosition({600, 200});
    layer->addChild(sprite, 5, 42);   // drawn above the button, but not a button
    EXPECT_TRUE(ok(run("tap tag 42")));
    EXPECT_EQ(*hits, 1);
    EXPECT_TRUE(ok(run("expect tag 42 #2")));
    host::ScriptOutcome missing = run("tap tag 43");
    ASSERT_TRUE(failed(missing));
    EXPECT_EQ(missing.message, "tap: nothing with tag 43 is on screen");
}

TEST_F(ScriptRunnerTest, ColoursStatesAndCountsOfWhatIsShown)
{
    // The same number twice: plain and tinted red, as a stat sheet shows them.
    auto plain = nv::LabelAtlas::create("120", "image/number.png", 15, 20, '.');
    plain->setPosition({200, 300});
    layer->addChild(plain);
    auto red = nv::LabelAtlas::create("120", "image/number.png", 15, 20, '.');
    red->setPosition({400, 300});
    red->setColor({255, 0, 0});
    layer->addChild(red);

    EXPECT_TRUE(ok(run("expect text 120 colour 255,0,0")));        // one of them is red
    EXPECT_TRUE(ok(run("expect text 120 #2 colour 255,0,0")));     // the second from the left
    host::ScriptOutcome first = run("expect text 120 #1 colour 255,0,0");
    ASSERT_TRUE(failed(first));
    EXPECT_EQ(first.message, "expect text \"120\" #1 colour 255,0,0: shown in 255,255,255");
    host::ScriptOutcome none = run("expect text 120 colour 0,0,255");
    ASSERT_TRUE(failed(none));
    EXPECT_EQ(none.message, "expect text \"120\" colour 0,0,255: shown in 255,255,255; 255,0,0");
    EXPECT_TRUE(ok(run("expect count text 120 2")));

    nv::RefPtr<nv::Menu> menu;
    nv::RefPtr<nv::MenuItemImage> item;
    button(kOk, kOkOn, {400, 100}, 0, &menu, &item);
    item->setTag(5);
    EXPECT_TRUE(ok(run("expect node tag 5 visible")));
    EXPECT_TRUE(failed(run("expect node tag 5 selected")));
    EXPECT_TRUE(failed(run("expect node tag 5 disabled")));
    item->setEnabled(false);
    item->selected();
    EXPECT_TRUE(ok(run("expect node tag 5 disabled")));
    EXPECT_TRUE(ok(run("expect node tag 5 selected")));
    host::ScriptOutcome shown = run("expect node tag 5 hidden");
    ASSERT_TRUE(failed(shown));
    EXPECT_EQ(shown.message, "expect node tag 5 hidden: on screen");
    // Faded out with its menu (menus pass their opacity on): hidden, as a player sees it.
    menu->setOpacity(0);
    EXPECT_TRUE(ok(run("expect node tag 5 hidden")));
    menu->setOpacity(255);
    layer->scheduleOnce([menu](float) { menu->setVisible(false); }, 1.0f, "hide");
    EXPECT_TRUE(ok(run("until node tag 5 hidden 2")));
    EXPECT_TRUE(ok(run("expect node tag 99 hidden")));   // nothing with the tag is hidden too
}

TEST_F(ScriptListTest, TheDumpTellsColoursDrawnOpacityAndTheListsPosition)
{
    auto faded = nv::Node::create();
    faded->setCascadeOpacityEnabled(true);
    faded->setOpacity(128);
    faded->setPosition({0, 0});
    auto tinted = nv::Label::create("붉은 글", "Helvetica", 18);
    tinted->setColor({255, 0, 0});
    tinted->setOpacity(128);
    tinted->setPosition({400, 440});
    faded->addChild(tinted);
    layer->addChild(faded, 9);
    EXPECT_EQ(script({"scroll list 12", "dump"}), "");
    const std::string text = out.str();
    EXPECT_NE(text.find("text=\"붉은 글\" pos=(400,440) size=("), std::string::npos) << text;
    // Half of half: what the parent passes on counts.
    EXPECT_NE(text.find("colour=255,0,0 opacity=64"), std::string::npos) << text;
    EXPECT_NE(text.find("rows=400 rowNodes="), std::string::npos) << text;
    EXPECT_NE(text.find("first=12"), std::string::npos) << text;
    EXPECT_NE(text.find("offset=0,-22980"), std::string::npos) << text;   // 24000 - 300 - 12 x 60
}

TEST_F(ScriptRunnerTest, TheScreenIndexFollowsPicturesTextsAndTheTree)
{
    auto sprite = nv::Sprite::create("image/tarnex.png");
    sprite->setPosition({400, 240});
    layer->addChild(sprite);
    auto label = nv::Label::create("대기 중", "Helvetica", 18);
    label->setPosition({400, 100});
    layer->addChild(label);
    EXPECT_TRUE(ok(run("expect image tarnex.png")));
    EXPECT_TRUE(ok(run("expect text 대기 중")));

    // New pictures and texts are found at once, the old ones no longer.
    sprite->setTexture("image/story/skip_off.png");
    label->setString("전투 시작\n준비");
    EXPECT_TRUE(ok(run("expect image skip_off.png")));
    EXPECT_TRUE(failed(run("expect image tarnex.png")));
    EXPECT_TRUE(ok(run("expect text 준비")));
    EXPECT_TRUE(failed(run("expect text 대기 중")));

    // Moving, hiding and fading change no tree: the index is not collected again for them, and
    // the answers still follow them.
    const std::size_t rebuilds = host::ScreenIndex::instance().rebuilds();
    label->runAction(nv::MoveBy::create(1.0f, {0, -300}));   // off the bottom of the screen
    EXPECT_TRUE(ok(run("until count text 준비 0 2")));
    sprite->setVisible(false);
    EXPECT_TRUE(failed(run("expect image skip_off.png")));
    sprite->setVisible(true);
    sprite->setOpacity(0);
    EXPECT_TRUE(failed(run("expect image skip_off.png")));
    sprite->setOpacity(255);
    EXPECT_TRUE(ok(run("expect image skip_off.png")));
    EXPECT_EQ(host::ScreenIndex::instance().rebuilds(), rebuilds);

    // A removed node is gone from the answers; another scene is looked at when it runs.
    sprite->removeFromParent();
    sprite = nullptr;
    EXPECT_TRUE(failed(run("expect image skip_off.png")));
    auto next = nv::Scene::create();
    auto title = nv::Sprite::create("image/log_in/btn_join_off.png");
    title->setPosition({400, 240});
    next->addChild(title);
    director().pushScene(next);
    frame(0);
    EXPECT_TRUE(ok(run("expect image btn_join_off.png")));
    EXPECT_TRUE(ok(run("expect count text 준비 0")));
    director().popScene();
    frame(0);
    EXPECT_TRUE(failed(run("expect image btn_join_off.png")));
}

TEST_F(ScriptRunnerTest, ATapOnATextTouchesItsLine)
{
    struct Pad : nv::Layer {
        nv::Vec2 at{-1, -1};
        bool onTouchBegan(const nv::Touch& t) override
        {
            at = t.getLocation();
            return true;
        }
    };
    auto pad = nv::makeRef<Pad>();
    pad->setTouchMode(nv::TouchMode::OneByOne);
    pad->setTouchEnabled(true);
    layer->addChild(pad);
    auto label = nv::Label::create("첫째 줄\n둘째 줄\n셋째 줄", "Helvetica", 20);
    label->setPosition({400, 240});
    layer->addChild(label);
    frame(0);
    const nv::Rect box = label->worldBoundingBox();
    ASSERT_GT(box.size.height, 0);

    ASSERT_TRUE(ok(run("tap text 셋째 줄")));
    EXPECT_NEAR(pad->at.y, box.minY() + box.size.height / 6, 0.5);
    ASSERT_TRUE(ok(run("tap text 첫째 줄")));
    EXPECT_NEAR(pad->at.y, box.maxY() - box.size.height / 6, 0.5);
    EXPECT_FLOAT_EQ(pad->at.x, box.midX());
    host::ScriptOutcome none = run("tap text 넷째 줄");
    ASSERT_TRUE(failed(none));
    EXPECT_EQ(none.message, "tap: no text \"넷째 줄\" is on screen");
}
