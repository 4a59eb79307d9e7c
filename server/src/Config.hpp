#pragma once
// The numbers of the game rules: countdowns, prices, rewards, fees, card and ship tiers and the
// shop catalogue. Every value has a built-in default (the same as server/novaren-server.toml);
// a TOML file overrides what it names. Unknown keys and out-of-range values are errors, so a
// typo in the file never silently falls back to a default.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace srv {

struct IntRange {
    int lo = 0;
    int hi = 0;
    bool contains(int v) const noexcept { return v >= lo && v <= hi; }
    bool operator==(const IntRange&) const = default;
};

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

struct TierWeight {
    std::string tier;
    int weight = 0;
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

struct Config {
    struct Server {
        std::string listen = "127.0.0.1";
        int port = 60015;
        std::string database = "var/novaren.db";
        int maxConnections = 2000;
        int idleTimeoutSeconds = 1800;
        int passwordWorkers = 0;       // threads that hash passwords; 0: one per core
        int passwordQueue = 2000;      // sign-ins that may wait while every worker is busy
    } server;

    // libsodium argon2id limits for account passwords. The defaults are libsodium's
    // "interactive" limits; tests lower them to keep hashing fast.
    struct Security {
        int64_t opsLimit = 2;
        int64_t memLimitKiB = 65536;
    } security;

    struct Client {
        int version = 11;            // a client reporting an older version is sent to update_url
        std::string updateUrl;
    } client;

    struct Notice {
        bool enabled = false;
        std::array<std::string, 3> links;
        std::array<std::string, 3> pictures;
    } notice;

    struct Start {
        int gold = 10000;
        int mineral = 50;
        int crewCostMax = 60;
        int fuelMax = 50;
        int fuelCan = 3;
        int crewMax = 50;
        int shipMax = 10;
        int vipLevel = 0;
        std::string crewTier = "starter";
        std::string shipTier = "starter";
    } start;

    struct Battle {
        std::array<float, 4> constants{0.47f, 0.04f, 2.01f, 0.02f};
        int fuelCost = 8;
        int minSeconds = 3;          // a report sooner than this after the start cannot be true
        BattleOutcomeRule win;
        BattleOutcomeRule loss;
        std::vector<TierWeight> rewardBox;
    } battle;

    struct AccountLevelUp {
        int gold = 1000;
        int goldPerLevel = 500;
        int mineral = 3;
        int mineralPerTenLevels = 1;
        int crewCost = 3;
    } accountLevelUp;

    struct League {
        int count = 8;
        int promoteScore = 200;
        int rankingRows = 50;
        int opponentPool = 20;
        std::vector<std::string> npcNames;
        std::vector<std::string> npcCrewTiers;   // by league, 1 first
        std::vector<std::string> npcShipTiers;
    } league;

    struct Repair {
        int intervalSeconds = 60;
        int amount = 2;
        int instantPrice = 2500;
    } repair;

    struct Fuel {
        int intervalSeconds = 300;
        int amount = 5;
    } fuel;

    struct Training {
        int enchantPrice = 300;
        int enchantPricePerLevel = 100;
        int materialExp = 5;
        int materialExpPerGrade = 5;
        int materialExpPerEnchant = 10;
        int maxMaterials = 10;
        int evolvePrice = 200;
        IntRange evolveAmount{5, 15};
        int evolveLevelCap = 5;
        int evolveEnchantCap = 2;
        int positionPrice = 200;
    } training;

    struct ShipEvolution {
        int price = 200;
        IntRange amount{3, 10};
    } shipEvolution;

    struct Sale {
        int card = 100;
        int cardPerGrade = 100;
        int cardPerLevel = 20;
        int cardPerEnchant = 50;
        int ship = 500;
        int shipPerGrade = 100;
        int maxPerSale = 10;
    } sale;

    struct Auction {
        int feePercent = 10;
        int saleFeePercent = 20;
        int minPrice = 10;
        int maxPrice = 9999;
        int pageSize = 10;
        int maxListings = 30;        // cards one account may have on sale at once
    } auction;

    struct Gifts {
        std::vector<std::string> cardTiers;   // --add-gift ACCOUNT 3 N gives a card of the N-th tier
        std::string shipTier = "draw";        // --add-gift ACCOUNT 4 T gives a ship of type T
    } gifts;

    std::map<std::string, CardTier> cardTiers;
    std::map<std::string, ShipTier> shipTiers;
    std::vector<ShopItem> shop;

    const ShopItem* shopItem(int code) const noexcept;
    const CardTier* cardTier(const std::string& name) const noexcept;
    const ShipTier* shipTier(const std::string& name) const noexcept;

    // The built-in rules, identical to the shipped server/novaren-server.toml.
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
