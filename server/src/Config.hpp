#pragma once
// The numbers of the game rules: countdowns, prices, rewards, fees, card and ship tiers and the
// shop catalogue. Every value has a built-in default (the same as server/novaren-server.toml);
// a TOML file overrides what it names. Unknown keys and out-of-range values are errors, so a
// typo in the file never silently falls back to a default.

#include "config/TomlReader.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace srv {

using conf::IntRange;
using conf::TierWeight;

struct CardTier {
    IntRange base;                   // each of the six base components
    int levelMax = 30;
    int enchantMax = 10;
    std::vector<IntRange> characters;
    std::vector<IntRange> classes;
};

struct ShipTier {
    std::vector<int> types;
    IntRange hull;                   // each of the three hull values
    IntRange evasion;                // each of the three evasion values
    IntRange bonusGun;               // gun type 1..5, 0 for none
    IntRange bonusValue;
};

struct ShopItem {
    int code = 0;
    int price = 0;
    int amount = 0;
    std::string name;
    std::string description;
    std::string caption;
    // Crew draws only: the tiers a drawn card comes from, and the chance that a draw yields a
    // ship of `shipTier` instead (when the ship collection has room).
    std::vector<TierWeight> draws;
    int shipPermille = 0;
    std::string shipTier;
};

struct BattleOutcomeRule {
    int gold = 0;
    int goldPerLeague = 0;           // added per league above the first
    int mineral = 0;
    int crewExp = 0;
    int accountExp = 0;
    int score = 0;                   // may be negative; the score never drops below 0
    IntRange wear;                   // per weapon, never more than the weapon has left
    int boxPermille = 0;             // chance that the reward box holds a card
};

// Every value comes from server/novaren-server.toml, built into the server (Config::defaults());
// the members themselves start at zero.
struct Config {
    struct Server {
        std::string listen;
        int port = 0;
        std::string database;
        int maxConnections = 0;
        int idleTimeoutSeconds = 0;
        int eventLoops = 0;            // threads that run connections; 0: one per core
        int passwordWorkers = 0;       // threads that hash passwords; 0: one per core
        int passwordQueue = 0;         // sign-ins that may wait while every worker is busy
    } server;

    // libsodium argon2id limits for account passwords. The defaults are libsodium's
    // "interactive" limits; tests lower them to keep hashing fast.
    struct Security {
        int64_t opsLimit = 0;
        int64_t memLimitKiB = 0;
    } security;

    struct Client {
        int version = 0;            // a client reporting an older version is sent to update_url
        std::string updateUrl;
    } client;

    struct Notice {
        bool enabled = false;
        std::array<std::string, 3> links;
        std::array<std::string, 3> pictures;
    } notice;

    struct Start {
        int gold = 0;
        int mineral = 0;
        int crewCostMax = 0;
        int fuelMax = 0;
        int fuelCan = 0;
        int crewMax = 0;
        int shipMax = 0;
        int vipLevel = 0;
        std::string crewTier;
        std::string shipTier;
    } start;

    struct Battle {
        std::array<float, 4> constants{};
        int fuelCost = 0;
        int minSeconds = 0;          // a report sooner than this after the start cannot be true
        BattleOutcomeRule win;
        BattleOutcomeRule loss;
        std::vector<TierWeight> rewardBox;
    } battle;

    struct AccountLevelUp {
        int gold = 0;
        int goldPerLevel = 0;
        int mineral = 0;
        int mineralPerTenLevels = 0;
        int crewCost = 0;
    } accountLevelUp;

    struct League {
        int count = 0;
        int promoteScore = 0;
        int rankingRows = 0;
        int opponentPool = 0;
        std::vector<std::string> npcNames;
        std::vector<std::string> npcCrewTiers;   // by league, 1 first
        std::vector<std::string> npcShipTiers;
    } league;

    struct Repair {
        int intervalSeconds = 0;
        int amount = 0;
        int instantPrice = 0;
    } repair;

    struct Fuel {
        int intervalSeconds = 0;
        int amount = 0;
    } fuel;

    struct Training {
        int enchantPrice = 0;
        int enchantPricePerLevel = 0;
        int materialExp = 0;
        int materialExpPerGrade = 0;
        int materialExpPerEnchant = 0;
        int maxMaterials = 0;
        int evolvePrice = 0;
        IntRange evolveAmount;
        int evolveLevelCap = 0;
        int evolveEnchantCap = 0;
        int positionPrice = 0;
    } training;

    struct ShipEvolution {
        int price = 0;
        IntRange amount;
    } shipEvolution;

    struct Sale {
        int card = 0;
        int cardPerGrade = 0;
        int cardPerLevel = 0;
        int cardPerEnchant = 0;
        int ship = 0;
        int shipPerGrade = 0;
        int maxPerSale = 0;
    } sale;

    struct Auction {
        int feePercent = 0;
        int saleFeePercent = 0;
        int minPrice = 0;
        int maxPrice = 0;
        int pageSize = 0;
        int maxListings = 0;        // cards one account may have on sale at once
    } auction;

    struct Gifts {
        std::vector<std::string> cardTiers;   // --add-gift ACCOUNT 3 N gives a card of the N-th tier
        std::string shipTier;        // --add-gift ACCOUNT 4 T gives a ship of type T
    } gifts;

    std::map<std::string, CardTier> cardTiers;
    std::map<std::string, ShipTier> shipTiers;
    std::vector<ShopItem> shop;

    const ShopItem* shopItem(int code) const noexcept;
    const CardTier* cardTier(const std::string& name) const noexcept;
    const ShipTier* shipTier(const std::string& name) const noexcept;

    // The built-in rules: server/novaren-server.toml as it was at build time.
    static Config defaults();
};

struct ConfigLoad {
    std::optional<Config> config;
    std::string error;               // empty on success
    explicit operator bool() const noexcept { return config.has_value(); }
};

// Reads a TOML file over the defaults; an empty path gives the defaults.
ConfigLoad loadConfig(const std::string& path);
// The same from TOML text (tests, and the file loader).
ConfigLoad parseConfig(const std::string& text, const std::string& sourceName = "config");

// Checks references between sections (tiers named by the shop, the starter crew, the league)
// and the value ranges that the client relies on. Empty when the rules hold together.
std::string validateConfig(const Config& config);

} // namespace srv
