#pragma once
// The app's settings that ship with it, read from "novaren.toml" in the asset folder:
// the game server's host, the support addresses shown to the player, where the scramble table
// lives, and the device identity the desktop Java side reports. The port is fixed (60015).
//
// A missing file leaves the defaults; a malformed file or a wrong value is reported and the
// default for that value is kept, so the game still starts and says why.

#include "wire/KeyTable.hpp"

#include <string>
#include <string_view>
#include <vector>

struct AppConfig {
    static constexpr const char* kFileName = "novaren.toml";

    std::string serverHost = "127.0.0.1";
    std::string supportEmail = "help@novaren.example";
    std::string communityUrl = "https://community.novaren.example/";
    // As written in the file; relative paths are resolved against the data folder.
    std::string keyTableFile = "keytable.bin";

    // Device identity for the desktop Java side (the phone's Java part answers its own).
    int deviceId = 1;
    std::string deviceUdid = "novaren-desktop";
    std::string deviceModel = "Desktop";
    std::string devicePushKey;

    // The key table's path with a relative name resolved against nv::Paths::dataDir().
    std::string keyTablePath() const;
    // Loads the scramble table from keyTablePath(); the error names the file, never its bytes.
    wire::KeyTableLoad loadKeyTable() const;

    struct Load;
    // Reads a settings file. `found` is false when the file does not exist (not an error).
    static Load loadFile(const std::string& path);
    // Parses settings text; `sourceName` names it in messages.
    static Load parse(std::string_view text, const std::string& sourceName);

    // The process's settings, loaded from nv::Paths::assetPath(kFileName) on first use (problems
    // are logged). The host may change fields (command-line overrides) before the bridge starts.
    static AppConfig& instance();
    static void destroyInstance();
};

struct AppConfig::Load {
    AppConfig config;
    bool found = false;
    std::vector<std::string> problems;   // empty when everything was read as written
    bool ok() const noexcept { return problems.empty(); }
};
