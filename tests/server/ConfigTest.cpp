// The rules file: the shipped one loads, and mistakes in a file are reported, not ignored.

#include "Config.hpp"
#include "rules/Economy.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Config, TheShippedFileLoadsAndMatchesTheBuiltInRules)
{
    // NOVAREN_SOURCE_DIR comes from the build, so the shipped file is found whatever directory the
    // test runs in.
    srv::ConfigLoad shipped = srv::loadConfig(std::string(NOVAREN_SOURCE_DIR) + "/server/novaren-server.toml");
    ASSERT_TRUE(shipped) << shipped.error;
    const srv::Config& c = *shipped.config;
    srv::Config d = srv::Config::defaults();
    EXPECT_EQ(c.battle.constants, d.battle.constants);
    EXPECT_EQ(c.battle.fuelCost, d.battle.fuelCost);
    EXPECT_EQ(c.repair.instantPrice, d.repair.instantPrice);
    EXPECT_EQ(c.start.crewMax, d.start.crewMax);
    EXPECT_EQ(c.server.passwordWorkers, d.server.passwordWorkers);
    EXPECT_EQ(c.server.passwordQueue, d.server.passwordQueue);
    EXPECT_EQ(c.cardTiers.size(), d.cardTiers.size());
    EXPECT_EQ(c.shipTiers.size(), d.shipTiers.size());
    // The loop below runs to c's size but also indexes d, so a difference in length must end the
    // test here, before an index passes the end of the shorter list.
    ASSERT_EQ(c.shop.size(), d.shop.size());
    for (std::size_t i = 0; i < c.shop.size(); ++i) {
        EXPECT_EQ(c.shop[i].code, d.shop[i].code);
        EXPECT_EQ(c.shop[i].price, d.shop[i].price) << c.shop[i].code;
        EXPECT_EQ(c.shop[i].amount, d.shop[i].amount) << c.shop[i].code;
        EXPECT_EQ(c.shop[i].name, d.shop[i].name) << c.shop[i].code;
    }
    for (const auto& [name, tier] : d.cardTiers) {
        // The two lines after this one dereference the looked-up tier, so a missing name has to
        // stop the test.
        ASSERT_TRUE(c.cardTier(name)) << name;
        EXPECT_EQ(c.cardTier(name)->base, tier.base) << name;
        EXPECT_EQ(c.cardTier(name)->classes, tier.classes) << name;
    }
    EXPECT_EQ(srv::validateConfig(d), "");
}

// The client shows and checks these numbers itself; a rules file that drifts from them would
// make it show one price and be charged another, or offer what the server then refuses.
TEST(Config, TheShippedFileAgreesWithTheNumbersTheClientShows)
{
    srv::ConfigLoad shipped = srv::loadConfig(std::string(NOVAREN_SOURCE_DIR) + "/server/novaren-server.toml");
    ASSERT_TRUE(shipped) << shipped.error;
    const srv::Config& c = *shipped.config;
    const struct {
        const char* key;
        int server;
        int client;
    } cases[] = {
        {"repair.instant_price", c.repair.instantPrice, rules::kInstantRepairPrice},
        {"training.evolve_price", c.training.evolvePrice, rules::kCardEvolvePrice},
        {"training.position_price", c.training.positionPrice, rules::kPositionChangePrice},
        {"ship_evolution.price", c.shipEvolution.price, rules::kShipEvolvePrice},
        {"battle.fuel_cost", c.battle.fuelCost, rules::kBattleFuelCost},
        {"sale.max_per_sale", c.sale.maxPerSale, rules::kMaxPerSale},
        {"training.max_materials", c.training.maxMaterials, rules::kMaxEnchantMaterials},
        {"auction.fee_percent", c.auction.feePercent, rules::kAuctionFeePercent},
        {"auction.sale_fee_percent", c.auction.saleFeePercent, rules::kAuctionSaleFeePercent},
        {"auction.min_price", c.auction.minPrice, rules::kAuctionMinPrice},
        {"auction.max_price", c.auction.maxPrice, rules::kAuctionMaxPrice},
        {"repair.interval_seconds", c.repair.intervalSeconds, rules::kRepairIntervalSeconds},
        {"fuel.interval_seconds", c.fuel.intervalSeconds, rules::kFuelIntervalSeconds},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.server, k.client) << k.key;
}

TEST(Config, AFileOverridesOnlyWhatItNames)
{
    // The text names one repair setting and leaves out its neighbour repair.amount. That shows
    // overriding works key by key: opening a table in the file does not reset the rest of it. 2.5
    // has an exact float value, so it can be compared with plain equality.
    srv::ConfigLoad r = srv::parseConfig("[repair]\ninterval_seconds = 5\n[battle]\nconstants = [1, 2.5, 3, 4]\n");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.config->repair.intervalSeconds, 5);
    EXPECT_EQ(r.config->repair.amount, srv::Config::defaults().repair.amount);
    EXPECT_EQ(r.config->battle.constants[1], 2.5f);
}

// Each text holds one mistake, and the error has to contain the given fragment, which for a
// misspelt setting is its full dotted path. The rest of the message may change without breaking
// the test.
TEST(Config, MistakesAreReportedWithTheirKey)
{
    struct Case {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"[repair]\ninterval_seconds = 0\n", "repair.interval_seconds"},
        {"[repair]\nintervall_seconds = 5\n", "unknown setting repair.intervall_seconds"},
        {"[reapir]\n", "unknown setting reapir"},
        {"[fuel]\namount = \"five\"\n", "fuel.amount"},
        {"[start]\ncrew_tier = \"legendary\"\n", "legendary"},
        {"[battle.win]\nwear = [5, 1]\n", "battle.win.wear"},
        {"[battle]\nreward_box = [{ tier = \"common\" }]\n", "weight"},
        {"[[shop.items]]\ncode = 1003\nprice = 1\namount = 1\nname = \"x\"\n", "1003"},
        {"[[shop.items]]\ncode = 1001\nprice = 1\namount = 1\nname = \"x\"\n", "draws"},
        {"[cards.mythic]\nbase = [1, 2]\n", "cards.mythic"},
        {"[league]\nnpc_names = [\"아주아주아주아주긴선장이름\"]\n", "npc_names"},
        {"not toml at all = = =", "config"},
    };
    for (const auto& c : cases) {
        srv::ConfigLoad r = srv::parseConfig(c.text);
        EXPECT_FALSE(r) << c.text;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.text << " gave: " << r.error;
    }
}

TEST(Config, AMissingFileIsAnError)
{
    // The path must appear in the message, so that whoever starts the server can see which file
    // was looked for.
    srv::ConfigLoad r = srv::loadConfig("/nonexistent/novaren-server.toml");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("/nonexistent/novaren-server.toml"), std::string::npos);
    EXPECT_TRUE(srv::loadConfig(""));
}

} // namespace

// The reader the client's settings and these rules share: the server stops at the first mistake,
// the client lists every one and keeps each default.
TEST(TomlReader, StopAtFirstOrListEveryMistakeKeepingTheDefaults)
{
    // Four mistakes of four kinds, in the order they are read below: wrong type, out of range,
    // empty text, and a key that is not asked for.
    const char* text = "[a]\nn = \"x\"\nm = 99\nname = \"\"\nextra = 1\n";
    for (auto mode : {conf::Report::Mode::StopAtFirst, conf::Report::Mode::ListAll}) {
        conf::Parsed parsed = conf::parse(text, "t.toml");
        ASSERT_EQ(parsed.error, "");
        conf::Report report(mode);
        // The second argument is the path put before a key in messages, which is how the n read
        // through section a is reported as "a.n".
        conf::Section top(&parsed.root, "", report);
        conf::Section a(top.table("a"), "a", report);
        // The starting values differ from those in the file and lie within 0 to 10, so a rejected
        // value that was stored anyway would show.
        int n = 7, m = 8;
        std::string name = "kept";
        a.integer("n", n, 0, 10);
        a.integer("m", m, 0, 10);
        a.nonEmptyText("name", name);
        // Must come after the reads: a key counts as unknown when no read has asked for it, and
        // here only extra is left over.
        a.finish();
        EXPECT_EQ(n, 7);
        EXPECT_EQ(m, 8);
        EXPECT_EQ(name, "kept");
        EXPECT_EQ(report.first(), "a.n must be an integer");
        if (mode == conf::Report::Mode::StopAtFirst) {
            // The later reads still leave m and name alone in this mode; their mistakes are just
            // not recorded.
            EXPECT_EQ(report.problems().size(), 1u);
        } else {
            ASSERT_EQ(report.problems().size(), 4u);
            EXPECT_EQ(report.problems()[1].message, "a.m must be between 0 and 10");
            EXPECT_EQ(report.problems()[2].message, "a.name must not be empty");
            EXPECT_EQ(report.problems()[3].message, "unknown setting a.extra");
        }
    }
    // Broken syntax is caught by parse itself, before any section exists, and the message gives
    // the name passed in and the line.
    conf::Parsed broken = conf::parse("x = = 1", "b.toml");
    EXPECT_NE(broken.error.find("b.toml:1"), std::string::npos) << broken.error;
}
