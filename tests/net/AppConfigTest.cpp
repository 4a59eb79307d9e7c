// The shipped settings file: defaults, values, and what a wrong value does.

#include "NetFixture.hpp"

#include <fstream>

// Adds nothing to NetTest; it gives these tests a suite name while they use the fixture's
// temporary folder and log check.
class AppConfigTest : public NetTest {};

TEST_F(AppConfigTest, ShippedFileParsesWithoutProblems)
{
    auto load = AppConfig::loadFile(std::string(NOVAREN_SOURCE_DIR) + "/assets/novaren.toml");
    ASSERT_TRUE(load.found);
    // The message is evaluated only when the check fails, so front() is not called on the list
    // while all is well.
    EXPECT_TRUE(load.ok()) << load.problems.front();
    EXPECT_EQ(load.config.serverHost, "127.0.0.1");
    EXPECT_FALSE(load.config.supportEmail.empty());
    EXPECT_FALSE(load.config.communityUrl.empty());
    EXPECT_EQ(load.config.keyTableFile, "keytable.bin");
}

TEST_F(AppConfigTest, ValuesAreRead)
{
    // Parsing works on a text, so no file is needed; the second argument is the name used in
    // problem messages. An absolute key table path must come back from keyTablePath() unchanged.
    auto load = AppConfig::parse(R"(
[server]
host = "game.novaren.example"
[support]
email = "desk@novaren.example"
community = "https://c.novaren.example/"
[security]
key_table = "/srv/table.bin"
[device]
id = 77
udid = "u-1"
model = "모델"
push_key = "pk"
)", "test.toml");
    EXPECT_TRUE(load.ok());
    const AppConfig& c = load.config;
    EXPECT_EQ(c.serverHost, "game.novaren.example");
    EXPECT_EQ(c.supportEmail, "desk@novaren.example");
    EXPECT_EQ(c.communityUrl, "https://c.novaren.example/");
    EXPECT_EQ(c.keyTablePath(), "/srv/table.bin");
    EXPECT_EQ(c.deviceId, 77);
    EXPECT_EQ(c.deviceUdid, "u-1");
    EXPECT_EQ(c.deviceModel, "모델");
    EXPECT_EQ(c.devicePushKey, "pk");
}

// Each text holds one mistake and must yield exactly one problem that names its key. A wrong type,
// an empty or malformed host and an unknown key are all reported, not fatal. The id 99999999999 is
// a valid number but does not fit an int, whose maximum is 2147483647.
TEST_F(AppConfigTest, WrongValuesKeepTheirDefaultsAndAreReported)
{
    struct Case {
        const char* text;
        const char* key;
    } cases[] = {
        {"[server]\nhost = 5\n", "server.host"},
        {"[server]\nhost = \"\"\n", "server.host"},
        {"[server]\nhost = \"bad host\"\n", "server.host"},
        {"[security]\nkey_table = \"\"\n", "security.key_table"},
        {"[device]\nid = \"one\"\n", "device.id"},
        {"[device]\nid = 99999999999\n", "device.id"},
        {"[server]\nport = 1234\n", "server.port"},
    };
    AppConfig defaults;
    for (const auto& c : cases) {
        auto load = AppConfig::parse(c.text, "bad.toml");
        ASSERT_EQ(load.problems.size(), 1u) << c.text;
        EXPECT_NE(load.problems[0].find(c.key), std::string::npos) << load.problems[0];
        EXPECT_EQ(load.config.serverHost, defaults.serverHost);
        EXPECT_EQ(load.config.keyTableFile, defaults.keyTableFile);
        EXPECT_EQ(load.config.deviceId, defaults.deviceId);
    }
}

// The section header lacks its closing bracket, which breaks the syntax of the whole text. The
// host on the next line is therefore not taken over either, and the one problem points to the file
// and line.
TEST_F(AppConfigTest, MalformedFileGivesDefaultsAndALine)
{
    auto load = AppConfig::parse("[server\nhost = \"x\"\n", "broken.toml");
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_NE(load.problems[0].find("broken.toml"), std::string::npos);
    EXPECT_NE(load.problems[0].find("line"), std::string::npos);
    EXPECT_EQ(load.config.serverHost, AppConfig().serverHost);
}

TEST_F(AppConfigTest, InstanceReadsTheAssetFolderAndToleratesItsAbsence)
{
    // With no file present the defaults apply and the absence is logged. The instance keeps what
    // it loaded, so it must be destroyed before a file written later can take effect.
    EXPECT_EQ(AppConfig::instance().serverHost, "127.0.0.1");
    EXPECT_TRUE(logged("not found"));
    AppConfig::destroyInstance();

    std::filesystem::create_directories(dir() / "assets");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the next call to instance() reads it.
    std::ofstream(dir() / "assets" / "novaren.toml") << "[server]\nhost = \"10.0.0.9\"\n";
    EXPECT_EQ(AppConfig::instance().serverHost, "10.0.0.9");
    // instance() hands out a reference to one shared object, so a change made through it is seen
    // by later callers and lasts until the instance is destroyed.
    AppConfig::instance().serverHost = "override";
    EXPECT_EQ(AppConfig::instance().serverHost, "override");
}
