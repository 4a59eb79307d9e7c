#include "Config.hpp"

#include "wire/RecordLayouts.hpp"
#include "wire/Utf16.hpp"

#include <sodium.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace srv {

namespace detail {
// Without extern a const pointer at namespace scope would have internal linkage and be a separate
// object here.
extern const char* const kBuiltInConfig;
}

// The pointer leads into the shop vector, so it is valid only while this Config lives and its shop
// is not replaced. Null means that no item has the code.
const ShopItem* Config::shopItem(int code) const noexcept
{
    for (const auto& item : shop)
        if (item.code == code)
            return &item;
    return nullptr;
}

// Null for an unknown name, which is how validateConfig recognises a wrong reference.
const CardTier* Config::cardTier(const std::string& name) const noexcept
{
    auto it = cardTiers.find(name);
    return it == cardTiers.end() ? nullptr : &it->second;
}

const ShipTier* Config::shipTier(const std::string& name) const noexcept
{
    auto it = shipTiers.find(name);
    return it == shipTiers.end() ? nullptr : &it->second;
}

namespace {
// Declared ahead because Config::defaults() below needs it before its definition.
void readConfig(const toml::table& root, Config& c, conf::Report& error);
} // namespace

// Returns a copy each time, so parseConfig can write a file's values over it without touching the
// shared original.
Config Config::defaults()
{
    // Read once; the shipped file is checked by the tests, so a mistake in it cannot ship.
    static const Config built = [] {
        Config c;
        conf::Parsed parsed = conf::parse(detail::kBuiltInConfig, "novaren-server.toml (built in)");
        conf::Report report(conf::Report::Mode::StopAtFirst);
        // Reading is skipped when the text did not parse, and the parse error is reported instead.
        if (parsed.error.empty())
            readConfig(parsed.root, c, report);
        const std::string error = parsed.error.empty() ? report.first() : parsed.error;
        if (!error.empty()) {
            std::fprintf(stderr, "novaren-server: the built-in rules do not load: %s\n", error.c_str());
            // There is nothing to fall back on without the built-in rules, so the process ends
            // instead of running with half-read values.
            std::abort();
        }
        return c;
    }();
    return built;
}

namespace {

using conf::Section;

// The largest int32 is 2,147,483,647, which leaves a margin of 147,483,647 above this limit.
constexpr int64_t kMoney = 2'000'000'000;   // amounts stay well inside the 32-bit wire fields

// Reads one battle result table, used for both win and loss. Taking the path from the parent makes
// errors name the full place, such as battle.win.
void readOutcome(Section& parent, const char* key, BattleOutcomeRule& r, conf::Report& error)
{
    const toml::table* t = parent.table(key);
    Section s(t, parent.path(key), error);
    s.integer("gold", r.gold, 0, kMoney);
    s.integer("gold_per_league", r.goldPerLeague, 0, kMoney);
    s.integer("mineral", r.mineral, 0, kMoney);
    s.integer("crew_exp", r.crewExp, 0, 1'000'000);
    s.integer("account_exp", r.accountExp, 0, 1'000'000);
    // The only value here that may be negative, so a result can also cost score.
    s.integer("score", r.score, -1'000'000, 1'000'000);
    s.range("wear", r.wear, 0, 100);
    // In thousandths: 50 is 5 percent.
    s.integer("box_permille", r.boxPermille, 0, 1000);
    s.finish();
}

void readConfig(const toml::table& root, Config& c, conf::Report& error)
{
    Section top(&root, "", error);

    {
        Section s(top.table("server"), "server", error);
        s.text("listen", c.server.listen);
        s.integer("port", c.server.port, 0, 65535);
        s.text("database", c.server.database);
        s.integer("max_connections", c.server.maxConnections, 1, 1'000'000);
        s.integer("idle_timeout_seconds", c.server.idleTimeoutSeconds, 0, 86400 * 7);
        s.integer("event_loops", c.server.eventLoops, 0, 256);
        s.integer("password_workers", c.server.passwordWorkers, 0, 256);
        s.integer("password_queue", c.server.passwordQueue, 0, 1'000'000);
        s.finish();
    }
    {
        Section s(top.table("security"), "security", error);
        s.integer64("pwhash_opslimit", c.security.opsLimit, static_cast<int64_t>(crypto_pwhash_OPSLIMIT_MIN),
                    static_cast<int64_t>(crypto_pwhash_OPSLIMIT_SENSITIVE));
        s.integer64("pwhash_memlimit_kib", c.security.memLimitKiB, static_cast<int64_t>(crypto_pwhash_MEMLIMIT_MIN / 1024),
                    static_cast<int64_t>(crypto_pwhash_MEMLIMIT_SENSITIVE / 1024));
        s.finish();
    }
    {
        Section s(top.table("client"), "client", error);
        s.integer("version", c.client.version, 0, 255);
        s.text("update_url", c.client.updateUrl);
        s.finish();
    }
    {
        Section s(top.table("notice"), "notice", error);
        s.boolean("enabled", c.notice.enabled);
        std::vector<std::string> links(c.notice.links.begin(), c.notice.links.end());
        std::vector<std::string> pictures(c.notice.pictures.begin(), c.notice.pictures.end());
        s.texts("links", links, 3);
        s.texts("pictures", pictures, 3);
        for (std::size_t i = 0; i < 3 && s.ok(); ++i) {
            c.notice.links[i] = links[i];
            c.notice.pictures[i] = pictures[i];
        }
        s.finish();
    }
    {
        Section s(top.table("start"), "start", error);
        s.integer("gold", c.start.gold, 0, kMoney);
        s.integer("mineral", c.start.mineral, 0, kMoney);
        s.integer("crew_cost_max", c.start.crewCostMax, 0, 1'000'000);
        s.integer("fuel_max", c.start.fuelMax, 0, 1'000'000);
        s.integer("fuel_can", c.start.fuelCan, 0, 1'000'000);
        s.integer("crew_max", c.start.crewMax, 15, 300);
        s.integer("ship_max", c.start.shipMax, 1, 300);
        s.integer("vip_level", c.start.vipLevel, 0, 100);
        s.text("crew_tier", c.start.crewTier);
        s.text("ship_tier", c.start.shipTier);
        s.finish();
    }
    {
        Section s(top.table("battle"), "battle", error);
        s.floats("constants", c.battle.constants);
        s.integer("fuel_cost", c.battle.fuelCost, 0, 1'000'000);
        s.integer("min_seconds", c.battle.minSeconds, 0, 3600);
        readOutcome(s, "win", c.battle.win, error);
        readOutcome(s, "loss", c.battle.loss, error);
        s.weights("reward_box", c.battle.rewardBox);
        s.finish();
    }
    {
        Section s(top.table("account_levelup"), "account_levelup", error);
        s.integer("gold", c.accountLevelUp.gold, 0, kMoney);
        s.integer("gold_per_level", c.accountLevelUp.goldPerLevel, 0, 10'000'000);
        s.integer("mineral", c.accountLevelUp.mineral, 0, kMoney);
        s.integer("mineral_per_ten_levels", c.accountLevelUp.mineralPerTenLevels, 0, 10'000'000);
        s.integer("crew_cost", c.accountLevelUp.crewCost, 0, 10'000);
        s.finish();
    }
    {
        Section s(top.table("league"), "league", error);
        s.integer("count", c.league.count, 1, 8);
        s.integer("promote_score", c.league.promoteScore, 1, 1'000'000'000);
        s.integer("ranking_rows", c.league.rankingRows, 1, 500);
        s.integer("opponent_pool", c.league.opponentPool, 1, 10'000);
        s.texts("npc_names", c.league.npcNames);
        s.texts("npc_crew_tiers", c.league.npcCrewTiers);
        s.texts("npc_ship_tiers", c.league.npcShipTiers);
        s.finish();
    }
    {
        Section s(top.table("repair"), "repair", error);
        s.integer("interval_seconds", c.repair.intervalSeconds, 1, 86400);
        s.integer("amount", c.repair.amount, 0, 100);
        s.integer("instant_price", c.repair.instantPrice, 0, kMoney);
        s.finish();
    }
    {
        Section s(top.table("fuel"), "fuel", error);
        s.integer("interval_seconds", c.fuel.intervalSeconds, 1, 86400);
        s.integer("amount", c.fuel.amount, 0, 1'000'000);
        s.finish();
    }
    {
        Section s(top.table("training"), "training", error);
        s.integer("enchant_price", c.training.enchantPrice, 0, kMoney);
        s.integer("enchant_price_per_level", c.training.enchantPricePerLevel, 0, 10'000'000);
        s.integer("material_exp", c.training.materialExp, 0, 1'000'000);
        s.integer("material_exp_per_grade", c.training.materialExpPerGrade, 0, 1'000'000);
        s.integer("material_exp_per_enchant", c.training.materialExpPerEnchant, 0, 1'000'000);
        s.integer("max_materials", c.training.maxMaterials, 1, 100);
        s.integer("evolve_price", c.training.evolvePrice, 0, kMoney);
        s.range("evolve_amount", c.training.evolveAmount, 0, 10'000);
        s.integer("evolve_level_cap", c.training.evolveLevelCap, 0, 100);
        s.integer("evolve_enchant_cap", c.training.evolveEnchantCap, 0, 100);
        s.integer("position_price", c.training.positionPrice, 0, kMoney);
        s.finish();
    }
    {
        Section s(top.table("ship_evolution"), "ship_evolution", error);
        s.integer("price", c.shipEvolution.price, 0, kMoney);
        s.range("amount", c.shipEvolution.amount, 0, 10'000);
        s.finish();
    }
    {
        Section s(top.table("sale"), "sale", error);
        s.integer("card", c.sale.card, 0, kMoney);
        s.integer("card_per_grade", c.sale.cardPerGrade, 0, 10'000'000);
        s.integer("card_per_level", c.sale.cardPerLevel, 0, 10'000'000);
        s.integer("card_per_enchant", c.sale.cardPerEnchant, 0, 10'000'000);
        s.integer("ship", c.sale.ship, 0, kMoney);
        s.integer("ship_per_grade", c.sale.shipPerGrade, 0, 10'000'000);
        s.integer("max_per_sale", c.sale.maxPerSale, 1, 10);
        s.finish();
    }
    {
        Section s(top.table("auction"), "auction", error);
        s.integer("fee_percent", c.auction.feePercent, 0, 100);
        s.integer("sale_fee_percent", c.auction.saleFeePercent, 0, 100);
        s.integer("min_price", c.auction.minPrice, 1, 9999);
        s.integer("max_price", c.auction.maxPrice, 1, 9999);
        s.integer("page_size", c.auction.pageSize, 1, 1000);
        s.integer("max_listings", c.auction.maxListings, 1, 380);
        s.finish();
    }
    {
        Section s(top.table("gifts"), "gifts", error);
        s.texts("card_tiers", c.gifts.cardTiers);
        s.text("ship_tier", c.gifts.shipTier);
        s.finish();
    }
    if (const toml::table* tiers = top.table("cards")) {
        Section all(tiers, "cards", error);
        for (const auto& [k, v] : *tiers) {
            std::string name(k.str());
            const toml::table* t = all.table(name.c_str());
            if (!t || !all.ok())
                break;
            CardTier tier = c.cardTiers.count(name) ? c.cardTiers[name] : CardTier{};
            Section s(t, "cards." + name, error);
            s.range("base", tier.base, 0, 10'000);
            s.integer("level_max", tier.levelMax, 1, 100);
            s.integer("enchant_max", tier.enchantMax, 0, 100);
            s.ranges("characters", tier.characters, 1, 101);
            s.ranges("classes", tier.classes, 1, 68);
            if (!c.cardTiers.count(name))
                for (const char* key : {"base", "characters", "classes"})
                    s.require(key);
            s.finish();
            c.cardTiers[name] = tier;
        }
        all.finish();
    }
    if (const toml::table* tiers = top.table("ships")) {
        Section all(tiers, "ships", error);
        for (const auto& [k, v] : *tiers) {
            std::string name(k.str());
            const toml::table* t = all.table(name.c_str());
            if (!t || !all.ok())
                break;
            ShipTier tier = c.shipTiers.count(name) ? c.shipTiers[name] : ShipTier{};
            Section s(t, "ships." + name, error);
            s.integers("types", tier.types, 0, 1000);
            s.range("hull", tier.hull, 0, 100'000);
            s.range("evasion", tier.evasion, 0, 100'000);
            s.range("bonus_gun", tier.bonusGun, 0, 5);
            s.range("bonus_value", tier.bonusValue, 0, 100'000);
            if (!c.shipTiers.count(name))
                for (const char* key : {"types", "hull", "evasion"})
                    s.require(key);
            s.finish();
            c.shipTiers[name] = tier;
        }
        all.finish();
    }
    if (const toml::table* shop = top.table("shop")) {
        Section s(shop, "shop", error);
        if (const toml::array* items = s.array("items")) {
            // A catalogue in the file replaces the built-in one as a whole.
            std::vector<ShopItem> list;
            for (std::size_t i = 0; i < items->size() && s.ok(); ++i) {
                const toml::table* t = (*items)[i].as_table();
                std::string path = "shop.items[" + std::to_string(i) + "]";
                if (!t) {
                    error.add(path, path + " must be a table");
                    break;
                }
                ShopItem item;
                Section is(t, path, error);
                is.integer("code", item.code, 0, 1'000'000);
                is.integer("price", item.price, 0, kMoney);
                is.integer("amount", item.amount, 0, kMoney);
                is.text("name", item.name);
                is.text("description", item.description);
                is.text("caption", item.caption);
                is.weights("draws", item.draws);
                is.integer("ship_permille", item.shipPermille, 0, 1000);
                is.text("ship_tier", item.shipTier);
                for (const char* key : {"code", "price", "amount", "name"})
                    is.require(key);
                is.finish();
                list.push_back(item);
            }
            if (!error.stopped())
                c.shop = std::move(list);
        }
        s.finish();
    }
    top.finish();
}

// Counts 16-bit units, not code points: a character beyond U+FFFF takes two of them, though
// validCaptainName would count it as one. The length limits below are meant in these units.
std::size_t utf16Units(const std::string& s) { return wire::utf8ToUtf16le(s).size() / 2; }

bool isDrawCode(int code) { return wire::shop::isDraw(code); }
bool isGoldCode(int code) { return wire::shop::isGoldPack(code); }
bool isCostCode(int code) { return wire::shop::isCostMax(code); }
bool isFuelCanCode(int code) { return wire::shop::isFuelCan(code); }

} // namespace

// Checks the rules that no single key can show, once all sections are in place. Returns the first
// problem as a message, or an empty string when there is none; the order of the checks decides
// which one is shown.
std::string validateConfig(const Config& c)
{
    // Gives an empty string for a known tier and otherwise a message naming the setting, so one
    // helper serves every place that refers to a tier.
    auto cardTier = [&](const std::string& name, const std::string& where) -> std::string {
        return c.cardTier(name) ? "" : where + " names the unknown card tier \"" + name + "\"";
    };
    auto shipTier = [&](const std::string& name, const std::string& where) -> std::string {
        return c.shipTier(name) ? "" : where + " names the unknown ship tier \"" + name + "\"";
    };
    std::string e;
    // The assignment inside the condition keeps the message, so it can be returned without a
    // second lookup.
    if (!(e = cardTier(c.start.crewTier, "start.crew_tier")).empty())
        return e;
    if (!(e = shipTier(c.start.shipTier, "start.ship_tier")).empty())
        return e;
    for (const auto& w : c.battle.rewardBox)
        if (!(e = cardTier(w.tier, "battle.reward_box")).empty())
            return e;
    if (c.league.npcNames.empty())
        return "league.npc_names must name at least one captain";
    // The limit applies to each name by itself; an empty name is refused as well.
    for (const auto& n : c.league.npcNames)
        if (n.empty() || utf16Units(n) > 10)
            return "league.npc_names: \"" + n + "\" must be 1 to 10 characters";
    // With a count of 3, both lists need three entries, one for each league. A file that changes
    // only the count therefore has to give new lists too.
    if (c.league.npcCrewTiers.size() != static_cast<std::size_t>(c.league.count) ||
        c.league.npcShipTiers.size() != static_cast<std::size_t>(c.league.count))
        return "league.npc_crew_tiers and league.npc_ship_tiers must hold one tier per league (" +
               std::to_string(c.league.count) + ")";
    for (const auto& t : c.league.npcCrewTiers)
        if (!(e = cardTier(t, "league.npc_crew_tiers")).empty())
            return e;
    for (const auto& t : c.league.npcShipTiers)
        if (!(e = shipTier(t, "league.npc_ship_tiers")).empty())
            return e;
    for (const auto& t : c.gifts.cardTiers)
        if (!(e = cardTier(t, "gifts.card_tiers")).empty())
            return e;
    if (!(e = shipTier(c.gifts.shipTier, "gifts.ship_tier")).empty())
        return e;
    // Needed although new tiers must have both keys: a key can be present with an empty list,
    // which would leave nothing to choose from.
    for (const auto& [name, tier] : c.cardTiers)
        if (tier.characters.empty() || tier.classes.empty())
            return "cards." + name + " needs characters and classes";
    for (const auto& [name, tier] : c.shipTiers)
        if (tier.types.empty())
            return "ships." + name + " needs types";
    // Equal bounds are allowed and fix the price.
    if (c.auction.minPrice > c.auction.maxPrice)
        return "auction.min_price must not be above auction.max_price";
    for (std::size_t i = 0; i < 3; ++i)
        if (utf16Units(c.notice.links[i]) > 100 || utf16Units(c.notice.pictures[i]) > 100)
            return "notice links and pictures hold at most 100 characters";

    if (c.shop.size() > 250)
        return "the shop holds at most 250 items";
    std::set<int> codes;
    for (const auto& item : c.shop) {
        std::string where = "shop item " + std::to_string(item.code);
        // insert() reports in second whether the code was new. Codes must be unique because
        // shopItem() returns the first match, so a second item with the same code could never be
        // found.
        if (!codes.insert(item.code).second)
            return where + " is listed twice";
        if (!isDrawCode(item.code) && !isGoldCode(item.code) && !isCostCode(item.code) && !isFuelCanCode(item.code))
            return where + " is not a code the client can buy (1001, 1002, 1004, 1005, 1008, 1009, 1020-1025, 1037-1041)";
        if (utf16Units(item.name) > 20 || utf16Units(item.caption) > 20 || utf16Units(item.description) > 60)
            return where + ": name and caption hold at most 20 characters, the description 60";
        // The reader accepts 0 as an amount, so an item that gives nothing is refused here,
        // whatever its kind.
        if (item.amount < 1)
            return where + " must give an amount of at least 1";
        // Draw items need tiers to draw from, and every tier they name must exist.
        if (isDrawCode(item.code)) {
            if (item.amount > 50)
                return where + " draws at most 50 cards at once";
            if (item.draws.empty())
                return where + " needs draws";
            for (const auto& w : item.draws)
                if (!(e = cardTier(w.tier, where + " draws")).empty())
                    return e;
            // The ship tier is looked up only if a ship can come out of the draw; at 0 permille
            // its name may stay empty.
            if (item.shipPermille > 0 && !(e = shipTier(item.shipTier, where + " ship_tier")).empty())
                return e;
        } else if (!item.draws.empty() || item.shipPermille) {
            // Draw settings on any other item are refused rather than ignored, so that a wrong
            // code shows up at start.
            return where + " is not a crew draw and takes no draws";
        }
    }
    return "";
}

// Parses, overlays and validates in that order, and fills either config or error in the result.
ConfigLoad parseConfig(const std::string& text, const std::string& sourceName)
{
    ConfigLoad result;
    conf::Parsed parsed = conf::parse(text, sourceName);
    if (!parsed.error.empty()) {
        // Passed on as it is, since the parser was given the source name itself.
        result.error = parsed.error;
        return result;
    }
    Config c = Config::defaults();
    conf::Report report(conf::Report::Mode::StopAtFirst);
    readConfig(parsed.root, c, report);
    std::string error = report.first();
    // Validation runs only after a read without errors; a partly read Config would yield follow-on
    // messages that hide the real one.
    if (error.empty())
        error = validateConfig(c);
    if (!error.empty()) {
        // The messages so far name only the setting, so the file is put in front here.
        result.error = sourceName + ": " + error;
        return result;
    }
    result.config = std::move(c);
    return result;
}

// An empty path is no error but selects the built-in rules; any other path must be readable.
ConfigLoad loadConfig(const std::string& path)
{
    if (path.empty())
        return ConfigLoad{Config::defaults(), ""};
    // Binary mode hands the bytes to the parser unchanged, without line-end translation on any
    // platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ConfigLoad r;
        r.error = "cannot read the configuration file " + path;
        return r;
    }
    // Reads the whole file into memory first, as parseConfig takes the complete text.
    std::ostringstream os;
    os << in.rdbuf();
    return parseConfig(os.str(), path);
}

} // namespace srv
