// The senders' tables against the handler table and docs/protocol.md: every command a request
// function sends is answered by a handler (the push key alone by none), every table line names a
// function its file defines, the one send path refuses what its caller is not listed with, and
// the protocol map names each sender and handler where they are.

#include "lobby/SignInFixture.hpp"

#include "net/Dispatcher.hpp"
#include "net/requests/BattleRequests.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "net/requests/Senders.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

std::filesystem::path sourceDir()
{
    return NOVAREN_SOURCE_DIR;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string afterLastColonColon(const std::string& name)
{
    const auto at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

// The path of a compiled source from the repository root ("src/net/handlers/X.cpp").
std::string fromRoot(const std::string& compiled)
{
    const std::string root = sourceDir().string() + "/";
    return compiled.rfind(root, 0) == 0 ? compiled.substr(root.size()) : compiled;
}

struct Row {
    int code = 0;
    std::string name, sender, handler, screen;
};

std::string trimmed(const std::string& s)
{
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
        std::stringstream parts(line.substr(1));
        std::string cell;
        while (std::getline(parts, cell, '|'))
            cells.push_back(trimmed(cell));
        if (cells.size() < 5 || cells[0].empty() || !std::isdigit(static_cast<unsigned char>(cells[0][0])))
            continue;
        Row row{std::stoi(cells[0]), cells[1], cells[2], cells[3], cells[4]};
        EXPECT_TRUE(rows.emplace(row.code, row).second) << "two rows for command " << row.code;
    }
    return rows;
}

} // namespace

TEST(ProtocolCoverage, EverySentCommandHasAHandlerAndThePushKeyNone)
{
    const HandlerTable table = buildHandlerTable();
    std::set<int> sent;
    for (const request::Sender& s : request::allSenders()) {
        SCOPED_TRACE(std::string(s.function) + " " + wire::commandName(s.command));
        EXPECT_TRUE(wire::isKnownCommand(s.command));
        EXPECT_TRUE(sent.insert(s.command).second) << "two senders list the same command";
        if (s.answered)
            EXPECT_TRUE(table.contains(s.command)) << "sent, but nothing handles the answer";
        else
            EXPECT_FALSE(table.contains(s.command)) << "the server never answers it";
    }
    // The one command the server never answers is the push key.
    for (const request::Sender& s : request::allSenders())
        EXPECT_EQ(s.answered, s.command != CMD_PUSH_KEY) << s.function;
    // And no handler waits for a command nothing sends.
    for (int command : table.commands())
        EXPECT_TRUE(sent.count(command)) << wire::commandName(command) << " has a handler but no sender";
}

TEST(ProtocolCoverage, EverySenderLineNamesAFunctionItsFileDefines)
{
    std::map<std::string, std::string> sources;
    for (const request::Sender& s : request::allSenders()) {
        SCOPED_TRACE(std::string(s.file) + ": " + s.function);
        auto [it, fresh] = sources.try_emplace(s.file);
        if (fresh)
            it->second = readFile(sourceDir() / s.file);
        ASSERT_FALSE(it->second.empty()) << "no such source";
        EXPECT_NE(it->second.find("void " + std::string(s.function) + "(GameApp& app"), std::string::npos);
    }
}

TEST(ProtocolCoverage, TheProtocolTableNamesEverySenderAndHandler)
{
    const std::map<int, Row> rows = protocolRows();
    const HandlerTable table = buildHandlerTable();

    for (int16_t code : wire::allCommands()) {
        SCOPED_TRACE(wire::commandName(code));
        auto row = rows.find(code);
        ASSERT_NE(row, rows.end()) << "no row in docs/protocol.md";
        EXPECT_EQ(row->second.name, wire::commandName(code));
        EXPECT_FALSE(row->second.screen.empty());
    }
    EXPECT_EQ(rows.size(), wire::allCommands().size()) << "a row for a command the catalogue does not have";

    for (const request::Sender& s : request::allSenders()) {
        SCOPED_TRACE(wire::commandName(s.command));
        auto row = rows.find(s.command);
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->second.sender.rfind(std::string(s.file) + ": request::" + s.function, 0), 0u)
            << row->second.sender;
        if (!s.answered) {
            EXPECT_EQ(row->second.handler.rfind("none", 0), 0u) << row->second.handler;
            continue;
        }
        // "file: function", the file being the one that registered the handler and defining or
        // naming the function.
        const std::string file = fromRoot(table.registeredIn(s.command));
        const std::string& cell = row->second.handler;
        ASSERT_EQ(cell.rfind(file + ": ", 0), 0u) << cell << " (registered in " << file << ")";
        const std::string function = afterLastColonColon(trimmed(cell.substr(file.size() + 2)));
        ASSERT_FALSE(function.empty());
        EXPECT_NE(readFile(sourceDir() / file).find(function), std::string::npos) << function << " in " << file;
    }
}

// ---- The send path --------------------------------------------------------------------------------

namespace probe {
// Same name as a listed function, wrong file: the table ties a command to a function and its file.
void status(GameApp& app)
{
    request::send(app, CMD_STATUS);
}
} // namespace probe

namespace {

class ProtocolSend : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        lobby = &launch();
        side->sent.clear();
    }
    MainMenu* lobby = nullptr;
};

} // namespace

TEST_F(ProtocolSend, OnlyAListedFunctionSendsItsCommand)
{
    GameApp& app = gameApp();
    request::status(app);
    ASSERT_EQ(side->sent.size(), 1u);
    EXPECT_EQ(side->sent[0].header.nCommand, CMD_STATUS);

    side->sent.clear();
    probe::status(app);
    EXPECT_TRUE(side->sent.empty());
    EXPECT_TRUE(logContains("which no sender table lists for it; not sent"));

    // A listed function with a command it is not listed with is refused too.
    EXPECT_FALSE(request::send(app, CMD_GIFT_CHECK));
    EXPECT_TRUE(side->sent.empty());
}
