// The protocol catalogue against the lists that must agree with it at run time: the handler table
// the dispatcher builds, the senders' tables as the request functions really send, and
// docs/protocol.md. (The family tables and the server's routes are asserted when they compile.)

#include "lobby/SignInFixture.hpp"

#include "net/Dispatcher.hpp"
#include "model/ShopInfoList.hpp"
#include "net/requests/AccountRequests.hpp"
#include "net/requests/AuctionRequests.hpp"
#include "net/requests/BattleRequests.hpp"
#include "net/requests/FleetRequests.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "net/requests/Senders.hpp"
#include "net/requests/ShopRequests.hpp"

#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// The path is fixed by the build. These tests read sources and documents at run time, so the
// source tree must still be there when they run.
std::filesystem::path sourceDir()
{
    return NOVAREN_SOURCE_DIR;
}

// A file that can't be opened gives an empty string, not an error, so callers have to check for
// that where it matters.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "request::login" becomes "login"; a name without "::" comes back whole.
std::string afterLastColonColon(const std::string& name)
{
    const auto at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

// The path of a compiled source from the repository root ("src/net/handlers/X.cpp").
std::string fromRoot(const std::string& compiled)
{
    // A compiler cache with a base folder compiles with paths relative to the build folder.
    std::filesystem::path path(compiled);
    // The path is joined to the build folder and the ".." parts are folded away, so "../src/a.cpp"
    // seen from "/r/build" becomes "/r/src/a.cpp". This works on the text alone and needs no file
    // on disk.
    if (path.is_relative())
        path = (std::filesystem::path(NOVAREN_BINARY_DIR) / path).lexically_normal();
    const std::string full = path.string();
    const std::string root = sourceDir().lexically_normal().string() + "/";
    // rfind with position 0 is a test for a prefix. A path outside the repository comes back
    // unchanged, so a failing comparison shows where the file really was.
    return full.rfind(root, 0) == 0 ? full.substr(root.size()) : compiled;
}

// The members stand in the order of the table's cells, because protocolRows fills them by
// position. Moving one here means moving the column too.
struct Row {
    int code = 0;
    std::string name, family, sender, handler, screen;
};

std::string trimmed(const std::string& s)
{
    // Only spaces are trimmed, not tabs. A cell of nothing but spaces has no first character to
    // find and becomes empty.
    const auto b = s.find_first_not_of(' ');
    const auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The rows of the protocol table whose first cell is a number.
std::map<int, Row> protocolRows()
{
    std::map<int, Row> rows;
    std::istringstream in(readFile(sourceDir() / "docs/protocol.md"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[0] != '|')
            continue;
        std::vector<std::string> cells;
        // Dropping the leading bar makes the command's number the first cell: "| 12 | login |"
        // splits into "12" and "login". A bar inside a cell's text would split that cell and shift
        // the ones after it.
        std::stringstream parts(line.substr(1));
        std::string cell;
        while (std::getline(parts, cell, '|'))
            cells.push_back(trimmed(cell));
        // The heading and the dashed line below it fail the digit test, as do other tables in the
        // document whose first cell is not a number.
        if (cells.size() < 6 || cells[0].empty() || !std::isdigit(static_cast<unsigned char>(cells[0][0])))
            continue;
        Row row{std::stoi(cells[0]), cells[1], cells[2], cells[3], cells[4], cells[5]};
        // emplace keeps the first row of a command and refuses the second, which is what makes a
        // duplicate fail here.
        EXPECT_TRUE(rows.emplace(row.code, row).second) << "two rows for command " << row.code;
    }
    return rows;
}

// "Account" for the account family: the family's files are named so.
std::string familyFileStem(wire::Family family)
{
    std::string name(wire::familyName(family));
    // The cast matters: toupper is undefined for a negative char.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// For an unknown code the caller gets a default-made row instead of a null pointer, so the test
// goes on to a failed comparison rather than a crash. The row is static because a reference to it
// is returned.
const wire::Command& catalogueRow(int code)
{
    static const wire::Command none{};
    const wire::Command* c = wire::findCommand(code);
    return c ? *c : none;
}

} // namespace

TEST(ProtocolCoverage, TheHandlerTableAnswersWhatTheServerAnswers)
{
    const HandlerTable table = buildHandlerTable();
    std::vector<int> answered;
    for (const wire::Command& c : wire::kCatalogue)
        if (c.answered)
            answered.push_back(c.code);
    // Two vectors are compared, so the order counts as well: commands() must list the codes in the
    // catalogue's order. An answered command without a handler fails here, and so does a handler
    // for one the server doesn't answer.
    EXPECT_EQ(table.commands(), answered);
    EXPECT_FALSE(table.contains(CMD_PUSH_KEY)) << "the server never answers it";

    // Each in its family's file.
    for (int command : table.commands()) {
        SCOPED_TRACE(wire::commandName(command));
        const std::string expected =
            "src/net/handlers/" + familyFileStem(catalogueRow(command).family) + "Handlers.cpp";
        // registeredIn gives the source path as it was compiled, so fromRoot has to bring it to
        // the same form as the expected one.
        EXPECT_EQ(fromRoot(table.registeredIn(command)), expected);
    }
}

TEST(ProtocolCoverage, EverySenderLineNamesAFunctionOfItsFamilysFile)
{
    std::map<std::string, std::string> sources;
    std::set<int> sent;
    for (const request::Sender& s : request::allSenders()) {
        SCOPED_TRACE(std::string(s.file) + ": " + s.function);
        // Each command has one sender line. insert reports false when the command is already in
        // the set.
        EXPECT_TRUE(sent.insert(s.command).second) << "two lines for " << wire::commandName(s.command);
        EXPECT_EQ(std::string(s.file),
                  "src/net/requests/" + familyFileStem(catalogueRow(s.command).family) + "Requests.cpp");
        // Several lines name the same file; try_emplace says whether the entry is new, so each
        // source is read from disk once.
        auto [it, fresh] = sources.try_emplace(s.file);
        if (fresh)
            it->second = readFile(sourceDir() / s.file);
        // An ASSERT leaves the whole test, not just this round of the loop. Searching an empty
        // text would only add a misleading second failure.
        ASSERT_FALSE(it->second.empty()) << "no such source";
        // This searches the source as plain text for, say, "void login(Outbox& out". Another
        // parameter name, a line break or a different return type in the definition fails here
        // even though the code still compiles.
        EXPECT_NE(it->second.find("void " + std::string(s.function) + "(Outbox& out"), std::string::npos);
    }
    const auto all = wire::allCommands();
    // The set hands out its codes in ascending order, so allCommands must be ascending too.
    // Equality means that no command lacks a sender and no sender names an unknown command.
    EXPECT_EQ(std::vector<int>(sent.begin(), sent.end()), std::vector<int>(all.begin(), all.end()));
}

TEST(ProtocolCoverage, TheProtocolTableNamesEverySenderAndHandler)
{
    const std::map<int, Row> rows = protocolRows();
    const HandlerTable table = buildHandlerTable();

    for (const wire::Command& c : wire::kCatalogue) {
        SCOPED_TRACE(c.name);
        auto row = rows.find(c.code);
        // Has to be an ASSERT, since the lines below go through the iterator.
        ASSERT_NE(row, rows.end()) << "no row in docs/protocol.md";
        EXPECT_EQ(row->second.name, c.name);
        EXPECT_EQ(row->second.family, wire::familyName(c.family));
        EXPECT_FALSE(row->second.screen.empty());
    }
    // Each catalogue command was found above, so an equal count leaves no room for an extra row.
    EXPECT_EQ(rows.size(), std::size(wire::kCatalogue)) << "a row for a command the catalogue does not have";

    for (const request::Sender& s : request::allSenders()) {
        SCOPED_TRACE(wire::commandName(s.command));
        auto row = rows.find(s.command);
        ASSERT_NE(row, rows.end());
        // Just the beginning of the cell is compared, so the document may add remarks after the
        // function's name.
        EXPECT_EQ(row->second.sender.rfind(std::string(s.file) + ": request::" + s.function, 0), 0u)
            << row->second.sender;
        // A command without an answer has no handler to look up. Its cell must begin with "none",
        // and the rest of the loop is skipped.
        if (!catalogueRow(s.command).answered) {
            EXPECT_EQ(row->second.handler.rfind("none", 0), 0u) << row->second.handler;
            continue;
        }
        // "file: function", the file being the one that registered the handler and defining or
        // naming the function.
        const std::string file = fromRoot(table.registeredIn(s.command));
        const std::string& cell = row->second.handler;
        // The cell must begin with the registering file, and the code below cuts that file's
        // length plus 2 for ": " off its front. The ASSERT guarantees that the cell is long enough
        // for the cut.
        ASSERT_EQ(cell.rfind(file + ": ", 0), 0u) << cell << " (registered in " << file << ")";
        const std::string function = afterLastColonColon(trimmed(cell.substr(file.size() + 2)));
        // An empty name would be found in any text, so the search below would pass without proving
        // anything.
        ASSERT_FALSE(function.empty());
        // A plain text search: the name has to occur somewhere in the file, which holds for a
        // definition as well as for a mere mention.
        EXPECT_NE(readFile(sourceDir() / file).find(function), std::string::npos) << function << " in " << file;
    }
}

// ---- What the request functions really send ---------------------------------------------------

namespace {

// Starts from a launched app because the request functions are called with its outbox, its login
// fields and its scrambler.
class ProtocolSend : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        lobby = &launch();
        // Drops what the launch itself sent, so a test sees just its own requests.
        side->sent.clear();
    }
    MainMenu* lobby = nullptr;
};

// One call of each request function, with the arguments that reach each command it can send.
struct Call {
    // The name must be spelled exactly as in the sender tables, since it is the key that joins a
    // call to its lines there.
    const char* function;
    std::function<void(request::Outbox&, GameApp&)> send;
};

// A function that can send several commands needs arguments for each of them: takeGift is called
// for three item numbers and buyItem for four codes. When a request function or a new branch in
// one is added, extend its entry here, or the comparison with the sender tables fails.
std::vector<Call> everyRequestCall()
{
    using namespace request;
    // The number is the part that varies between the gifts; the remaining values are fillers
    // shared by all three.
    auto gift = [](int itemNo) { return nv::makeRef<ShopInfoList>(itemNo, 5, 100, "gift", "text"); };
    auto buy = [](request::Outbox& out, int code) {
        // The result of purchaseFor is dereferenced without a check, so the codes used below must
        // be ones it knows.
        auto item = nv::makeRef<ShopInfoList>(code, 1, 100, "item", "text");
        buyItem(out, *item, *purchaseFor(code), code);
    };
    return {
        {"login", [](Outbox& out, GameApp& app) {
             login(out, *app.m_pXOR, LoginFields{app.m_nDeviceId, false, app.m_szLoginId, app.m_szLoginPw});
         }},
        {"pushKey", [](Outbox& out, GameApp&) { pushKey(out); }},
        {"join", [](Outbox& out, GameApp& app) { join(out, *app.m_pXOR, "sailor", "secret"); }},
        {"nameCheck", [](Outbox& out, GameApp&) { nameCheck(out, "captain"); }},
        {"captainCreate", [](Outbox& out, GameApp&) { captainCreate(out, 0, "captain"); }},
        {"starterCards", [](Outbox& out, GameApp&) { starterCards(out); }},
        {"starterShip", [](Outbox& out, GameApp&) { starterShip(out); }},
        {"notice", [](Outbox& out, GameApp&) { notice(out); }},

        {"cardList", [](Outbox& out, GameApp&) { cardList(out); }},
        {"shipList", [](Outbox& out, GameApp&) { shipList(out); }},
        {"giftCheck", [](Outbox& out, GameApp&) { giftCheck(out); }},
        {"gameConstants", [](Outbox& out, GameApp&) { gameConstants(out); }},
        {"status", [](Outbox& out, GameApp&) { status(out); }},
        {"fuelTimer", [](Outbox& out, GameApp&) { fuelTimer(out); }},
        {"repairTick", [](Outbox& out, GameApp&) { repairTick(out); }},
        {"fuelTick", [](Outbox& out, GameApp&) { fuelTick(out); }},
        {"useFuelCan", [](Outbox& out, GameApp&) { useFuelCan(out); }},
        {"takeGift", [gift](Outbox& out, GameApp&) {
             for (int itemNo : {wire::kGiftMinerals, wire::kGiftCard, wire::kGiftShip})
                 takeGift(out, *gift(itemNo));
         }},

        {"battleStart", [](Outbox& out, GameApp&) { battleStart(out, 1); }},
        {"battleResult", [](Outbox& out, GameApp&) { battleResult(out, true, 10); }},
        {"cardExp", [](Outbox& out, GameApp&) { cardExp(out, {1, 2}); }},
        {"cardLevelUp", [](Outbox& out, GameApp&) { cardLevelUp(out, {1}); }},
        {"accountExpCheck", [](Outbox& out, GameApp&) { accountExpCheck(out); }},
        {"accountLevelUp", [](Outbox& out, GameApp&) { accountLevelUp(out); }},
        {"cardFlip", [](Outbox& out, GameApp&) { cardFlip(out); }},
        {"leagueRank", [](Outbox& out, GameApp&) { leagueRank(out); }},

        {"shipChange", [](Outbox& out, GameApp&) { shipChange(out, 3); }},
        {"shipSellPrice", [](Outbox& out, GameApp&) { shipSellPrice(out, {3}); }},
        {"shipSell", [](Outbox& out, GameApp&) { shipSell(out, {3}); }},
        {"shipUpgrade", [](Outbox& out, GameApp&) { shipUpgrade(out, 200, 3, 4); }},
        {"crewChange", [](Outbox& out, GameApp&) { crewChange(out, 1, 5); }},
        {"crewSellPrice", [](Outbox& out, GameApp&) { crewSellPrice(out, {5}); }},
        {"crewSell", [](Outbox& out, GameApp&) { crewSell(out, {5}); }},
        {"repairNow", [](Outbox& out, GameApp&) { repairNow(out, 2500); }},
        {"enchantPrice", [](Outbox& out, GameApp&) { enchantPrice(out, 5, 1); }},
        {"moveup", [](Outbox& out, GameApp&) { moveup(out, 200, 5, 6); }},
        {"positionChange", [](Outbox& out, GameApp&) { positionChange(out, 200, 5); }},
        {"enchantLevelUp", [](Outbox& out, GameApp&) { enchantLevelUp(out, 5, 1, 0); }},
        {"enchant", [](Outbox& out, GameApp&) { enchant(out, 5, {6}); }},

        {"shopList", [](Outbox& out, GameApp&) { shopList(out); }},
        {"buyItem", [buy](Outbox& out, GameApp&) {
             for (int code : {wire::shop::kGoldDraw, wire::shop::kFirstGoldPack, wire::shop::kFirstCostMax,
                              wire::shop::kFirstFuelCan})
                 buy(out, code);
         }},

        {"auctionSearch", [](Outbox& out, GameApp&) { auctionSearch(out, AuctionSearch{}); }},
        {"auctionDetail", [](Outbox& out, GameApp&) { auctionDetail(out, 5); }},
        {"auctionBuy", [](Outbox& out, GameApp&) { auctionBuy(out, 100, 5); }},
        {"auctionRegister", [](Outbox& out, GameApp&) { auctionRegister(out, 100, 5); }},
        {"auctionMyList", [](Outbox& out, GameApp&) { auctionMyList(out); }},
        {"auctionCancel", [](Outbox& out, GameApp&) { auctionCancel(out, 5); }},
        {"auctionProceeds", [](Outbox& out, GameApp&) { auctionProceeds(out, 5); }},
        {"auctionReceive", [](Outbox& out, GameApp&) { auctionReceive(out, 5); }},
    };
}

} // namespace

// The sender tables are what the client really sends: each function listed sends exactly the
// commands of its lines, and every function listed is called here.
TEST_F(ProtocolSend, EveryRequestFunctionSendsTheCommandsItsLinesList)
{
    // Gathers the lines by function, since one function may stand behind several commands. Sets
    // are used because neither the order nor a repeated send matters here.
    std::map<std::string, std::set<int>> listed;
    for (const request::Sender& s : request::allSenders())
        listed[s.function].insert(s.command);

    std::set<std::string> called;
    GameApp& app = gameApp();
    for (const Call& call : everyRequestCall()) {
        SCOPED_TRACE(call.function);
        called.insert(call.function);
        // Without this, the packets of the previous call would be counted as sent by this one.
        side->sent.clear();
        // The request takes the app's real outbox down to the scripted Java side, so the command
        // is read from the header that was actually sent and not from what the function claims.
        call.send(app.outbox(), app);
        std::set<int> commands;
        for (const auto& p : side->sent)
            commands.insert(p.header.nCommand);
        // Equality works both ways: a command sent but not listed fails, and so does one listed
        // but not sent. For a name missing from the tables, the [] operator yields an empty set,
        // so whatever that call sends fails as well.
        EXPECT_EQ(commands, listed[call.function]);
    }
    // The loop above covers just the functions that have a call. This one finds functions in the
    // tables that nobody added to everyRequestCall.
    for (const auto& [function, commands] : listed)
        EXPECT_TRUE(called.count(function)) << function << " is listed but not called here";
}
