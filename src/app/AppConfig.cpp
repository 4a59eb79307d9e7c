#include "app/AppConfig.hpp"

#include "platform/Log.hpp"
#include "platform/Paths.hpp"

#include <toml++/toml.h>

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

class Reader {
public:
    Reader(const toml::table& root, const std::string& source, std::vector<std::string>& problems)
        : m_root(root), m_source(source), m_problems(problems) {}

    void text(std::string_view path, std::string& out, bool allowEmpty)
    {
        auto node = m_root.at_path(path);
        if (!node)
            return;
        auto value = node.value<std::string>();
        if (!node.is_string() || !value) {
            problem(path, "must be a text");
            return;
        }
        if (!allowEmpty && value->empty()) {
            problem(path, "must not be empty");
            return;
        }
        out = *value;
    }

    void integer(std::string_view path, int& out)
    {
        auto node = m_root.at_path(path);
        if (!node)
            return;
        auto value = node.value<int64_t>();
        if (!node.is_integer() || !value) {
            problem(path, "must be a whole number");
            return;
        }
        if (*value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max()) {
            problem(path, "is out of range");
            return;
        }
        out = static_cast<int>(*value);
    }

    void problem(std::string_view path, const char* what)
    {
        m_problems.push_back(m_source + ": \"" + std::string(path) + "\" " + what + "; using the default");
    }

private:
    const toml::table& m_root;
    const std::string& m_source;
    std::vector<std::string>& m_problems;
};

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
    toml::table root;
    try {
        root = toml::parse(text, sourceName);
    } catch (const toml::parse_error& e) {
        std::ostringstream msg;
        msg << sourceName << ": " << e.description() << " (line " << e.source().begin.line << ")";
        result.problems.push_back(msg.str());
        return result;
    }

    AppConfig defaults;
    AppConfig& c = result.config;
    Reader r(root, sourceName, result.problems);
    r.text("server.host", c.serverHost, false);
    if (!plausibleHost(c.serverHost)) {
        r.problem("server.host", "is not a host name");
        c.serverHost = defaults.serverHost;
    }
    r.text("support.email", c.supportEmail, true);
    r.text("support.community", c.communityUrl, true);
    r.text("security.key_table", c.keyTableFile, false);
    r.integer("device.id", c.deviceId);
    r.text("device.udid", c.deviceUdid, true);
    r.text("device.model", c.deviceModel, true);
    r.text("device.push_key", c.devicePushKey, true);

    if (root.contains("server") && root["server"].as_table() && root["server"].as_table()->contains("port"))
        result.problems.push_back(sourceName + ": \"server.port\" is ignored; the game server port is always 60015");
    return result;
}

AppConfig::Load AppConfig::loadFile(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Load result;
        result.found = false;
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Load result;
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
    storage().reset();
}
