/*
 * Turns the settings file into an AppConfig plus a list of problems, and keeps the one copy the
 * process shares. instance() fills that copy on first use through loadFile() and parse(), logs the
 * problems and then returns the same object until destroyInstance() drops it. Parsing starts from
 * the field initialisers and overwrites them key by key, so whatever goes unread still has a
 * usable value.
 */
#include "app/AppConfig.hpp"

#include "platform/Log.hpp"
#include "platform/Paths.hpp"

#include "config/TomlReader.hpp"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>

namespace {

std::unique_ptr<AppConfig>& storage()
{
    static std::unique_ptr<AppConfig> config;
    return config;
}

// Host names and addresses only: a value with blanks or control characters is a typing error.
bool plausibleHost(const std::string& host)
{
    for (unsigned char c : host)
        if (c <= ' ' || c == 0x7F || c == '/')
            return false;
    return !host.empty();
}

} // namespace

std::string AppConfig::keyTablePath() const
{
    // An empty name stays empty; resolving it would yield a path built from the data folder alone.
    if (keyTableFile.empty())
        return {};
    std::filesystem::path p(keyTableFile);
    if (p.is_absolute())
        return keyTableFile;
    return nv::Paths::dataPath(keyTableFile);
}

wire::KeyTableLoad AppConfig::loadKeyTable() const
{
    return wire::KeyTable::load(keyTablePath());
}

AppConfig::Load AppConfig::parse(std::string_view text, const std::string& sourceName)
{
    Load result;
    result.found = true;
    conf::Parsed parsed = conf::parse(text, sourceName);
    // A syntax error ends the work before any field is touched, so the result carries one problem
    // and defaults throughout.
    if (!parsed.error.empty()) {
        std::ostringstream msg;
        msg << sourceName << ": " << parsed.description << " (line " << parsed.line << ")";
        result.problems.push_back(msg.str());
        return result;
    }

    // Every mistake is listed and leaves its default; unknown keys are left alone, so a newer
    // settings file still starts an older game.
    AppConfig& c = result.config;
    conf::Report report(conf::Report::Mode::ListAll);
    conf::Section top(&parsed.root, "", report);
    {
        conf::Section s(top.table("server"), "server", report);
        const std::string before = c.serverHost;
        s.nonEmptyText("host", c.serverHost);
        if (!plausibleHost(c.serverHost)) {
            s.fail("host", "is not a host name");
            c.serverHost = before;
        }
        if (s.has("port"))
            s.fail("port", "is ignored; the game server port is always 60015");
    }
    {
        conf::Section s(top.table("support"), "support", report);
        s.text("email", c.supportEmail);
        s.text("community", c.communityUrl);
    }
    {
        conf::Section s(top.table("security"), "security", report);
        s.nonEmptyText("key_table", c.keyTableFile);
    }
    {
        conf::Section s(top.table("device"), "device", report);
        s.integer("id", c.deviceId, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        s.text("udid", c.deviceUdid);
        s.text("model", c.deviceModel);
        s.text("push_key", c.devicePushKey);
    }
    // The port has no field behind it, so its message goes without the "using the default" ending.
    for (const auto& p : report.problems())
        result.problems.push_back(sourceName + ": " + p.message +
                                  (p.key == "server.port" ? "" : "; using the default"));
    return result;
}

AppConfig::Load AppConfig::loadFile(const std::string& path)
{
    std::error_code ec;
    // The error_code overload does not throw; a check that fails returns false and counts as a
    // missing file.
    if (!std::filesystem::exists(path, ec)) {
        Load result;
        result.found = false;
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Load result;
        // Marked as found so that instance() logs the read problem and not the "not found" line.
        result.found = true;
        result.problems.push_back(path + ": cannot be read");
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

AppConfig& AppConfig::instance()
{
    auto& config = storage();
    if (!config) {
        std::string path = nv::Paths::assetPath(kFileName);
        Load load = loadFile(path);
        if (!load.found)
            nv::log("settings: \"%s\" not found; using the built-in defaults", path.c_str());
        for (const auto& p : load.problems)
            nv::log("settings: %s", p.c_str());
        config = std::make_unique<AppConfig>(std::move(load.config));
    }
    return *config;
}

void AppConfig::destroyInstance()
{
    // References taken from instance() dangle after this. The next instance() call reads the file
    // again, and overrides set by the host are gone.
    storage().reset();
}
