#pragma once
// The battle harness: the game launched on the scripted Java side, an account with a deployed
// crew and a ship in use, and builders for the battle messages as a server writes them. Every
// battle uses a fixed seed (the battle seed override), so each test sees the same battle.
//
//   GameMain& battle = startBattle();      // response 13 delivered, the scene running
//   touchToStart();                        // the start popup's touch and the countdown
//   advanceUntil([&] { return battle.turns().size() >= 3; });

#include "support/GameAppFixture.hpp"

#include "battle/GameMain.hpp"
#include "battle/Rand48.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "platform/Director.hpp"

#include <functional>
#include <string>
#include <vector>

namespace battletest {

// A card as a record carries it.
struct CardFields {
    int cardNo = 1;
    int character = 1;
    int cls = 1;
    int cannon = 1;
    int formation = 1;
    int gender = 1;
    int enchantMax = 10, enchant = 0, enchantExp = 0;
    int levelMax = 30, level = 1, exp = 0;
    CardInfo::Stats stats{};
};

struct ShipFields {
    int shipNo = 1;
    int type = 2;
    int inUse = 1;
    std::array<int, 3> hull{100, 100, 100};
    std::array<int, 3> evade{0, 0, 0};
    int bonusGun1 = 0, bonusGun2 = 0, bonusValue1 = 0, bonusValue2 = 0;
};

// The 140-byte card record, at its offsets as written out here (not the library's table, so a
// wrong table shows): number 0, character 4, class 8, gun port 12, formation 16, gender 20,
// enchant maximum 44, enchant 48, enchant experience 52, level maximum 56, level 60,
// experience 64, the 18 stats from 68.
inline void writeCard(wire::BodyWriter& b, std::size_t at, const CardFields& c)
{
    b.i32(at + 0, c.cardNo);
    b.i32(at + 4, c.character);
    b.i32(at + 8, c.cls);
    b.i32(at + 12, c.cannon);
    b.i32(at + 16, c.formation);
    b.i32(at + 20, c.gender);
    b.i32(at + 44, c.enchantMax);
    b.i32(at + 48, c.enchant);
    b.i32(at + 52, c.enchantExp);
    b.i32(at + 56, c.levelMax);
    b.i32(at + 60, c.level);
    b.i32(at + 64, c.exp);
    for (std::size_t i = 0; i < c.stats.size(); ++i)
        b.i32(at + 68 + 4 * i, c.stats[i]);
}

// The 72-byte ship record: number 0, type 4, in use 28, hull 32 to 40, evasion 44 to 52, bonus
// guns 56 and 60, bonus values 64 and 68.
inline void writeShip(wire::BodyWriter& b, std::size_t at, const ShipFields& s)
{
    b.i32(at + 0, s.shipNo);
    b.i32(at + 4, s.type);
    b.i32(at + 28, s.inUse);
    for (std::size_t i = 0; i < 3; ++i) {
        b.i32(at + 32 + 4 * i, s.hull[i]);
        b.i32(at + 44 + 4 * i, s.evade[i]);
    }
    b.i32(at + 56, s.bonusGun1);
    b.i32(at + 60, s.bonusGun2);
    b.i32(at + 64, s.bonusValue1);
    b.i32(at + 68, s.bonusValue2);
}

inline nv::RefPtr<CardInfo> makeCard(const CardFields& c)
{
    auto card = nv::makeRef<CardInfo>(c.cardNo, c.character, c.cls, c.cannon, c.formation, c.gender, "선원" + std::to_string(c.cardNo),
                                      c.enchantMax, c.enchant, c.enchantExp, c.levelMax, c.level, c.exp, c.stats);
    card->nCost = 1;
    return card;
}

inline nv::RefPtr<BattleShipInfo> makeShip(const ShipFields& s)
{
    return nv::makeRef<BattleShipInfo>(s.shipNo, s.type, "크루저", s.inUse, s.hull, s.evade, s.bonusGun1, s.bonusGun2,
                                       s.bonusValue1, s.bonusValue2);
}

// Fifteen crews, one per gun port 1 to 15 (three per gun type), numbered from `firstNo`.
inline std::vector<CardFields> fullCrew(int firstNo, const CardInfo::Stats& stats = {})
{
    std::vector<CardFields> crew;
    for (int p = 1; p <= 15; ++p) {
        CardFields c;
        c.cardNo = firstNo + p - 1;
        c.cannon = p;
        c.formation = p;
        c.cls = 3;   // no class buffs unless a test asks for them
        c.gender = p % 2;
        c.stats = stats;
        crew.push_back(c);
    }
    return crew;
}

struct Opponent {
    int fuelCost = 5;
    std::string name = "상대선장";
    int myRank = 12, rank = 7, wins = 30, losses = 20, level = 5;
    std::vector<CardFields> crew = fullCrew(9001);
    bool withShip = true;
    ShipFields ship;
};

// The 2,216-byte battle-start body.
inline std::vector<unsigned char> battleStartBody(const Opponent& o)
{
    wire::BodyWriter b(2216);
    b.i32(0, o.fuelCost);
    b.textUtf8(4, 20, o.name);
    b.i32(24, o.myRank);
    b.i32(28, o.rank);
    b.i32(32, o.wins);
    b.i32(36, o.losses);
    b.i32(40, o.level);
    for (std::size_t i = 0; i < o.crew.size() && i < 15; ++i)
        writeCard(b, 44 + 140 * i, o.crew[i]);
    if (o.withShip)
        writeShip(b, 2144, o.ship);
    return b.take();
}

struct Result {
    int penalty = 0, gold = 100, minerals = 3, crewExp = 4, accountExp = 10;
    std::array<int, 6> wear{1, 1, 1, 1, 1, 1};
};

inline std::vector<unsigned char> battleResultBody(const Result& r)
{
    wire::BodyWriter b(44);
    b.i32(0, r.penalty);
    b.i32(4, r.gold);
    b.i32(8, r.minerals);
    b.i32(12, r.crewExp);
    b.i32(16, r.accountExp);
    for (std::size_t i = 0; i < 6; ++i)
        b.i32(20 + 4 * i, r.wear[i]);
    return b.take();
}

// Pairs of 4-byte values (responses 15 and 16).
inline std::vector<unsigned char> pairsBody(const std::vector<std::pair<int, int>>& pairs)
{
    wire::BodyWriter b(8 * pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        b.i32(8 * i, pairs[i].first);
        b.i32(8 * i + 4, pairs[i].second);
    }
    return b.take();
}

inline std::vector<unsigned char> cardBody(const CardFields& c)
{
    wire::BodyWriter b(140);
    writeCard(b, 0, c);
    return b.take();
}

// The 4-byte values of a request body.
inline std::vector<int> ints(const std::vector<unsigned char>& body)
{
    std::vector<int> out;
    for (std::size_t i = 0; i + 4 <= body.size(); i += 4)
        out.push_back(HVUtil::reverseByte4ToInt(body.data(), static_cast<int>(i)));
    return out;
}

} // namespace battletest

class BattleTest : public GameAppTest {
protected:
    static constexpr uint64_t kSeed = 20240611;

    void SetUp() override
    {
        GameAppTest::SetUp();
        setBattleSeedOverride(kSeed);
    }
    void TearDown() override
    {
        setBattleSeedOverride(std::nullopt);
        GameAppTest::TearDown();
    }

    // The lobby running and an account: level 10, fifteen deployed crews (card numbers 101 to
    // 115), one bench card, one ship in use, intact weapons.
    MainMenu& account(const CardInfo::Stats& myStats = {})
    {
        MainMenu& lobby = launch();
        side->sent.clear();
        GameApp& a = gameApp();
        a.m_strCaptainName = "나의선장";
        a.m_nLevel = 10;
        a.m_nExp = 50;
        a.m_nFuel = 40;
        a.m_nFuelMax = 60;
        a.m_nGold = 1000;
        a.m_nMineral = 20;
        a.m_nLeague = 3;
        a.m_nWinCount = 4;
        a.m_nLoseCount = 2;
        a.m_nBattleCount = 6;
        a.m_nWeaponHp.fill(100);
        a.m_pCardList->clear();
        for (const auto& c : battletest::fullCrew(101, myStats))
            a.m_pCardList->add(battletest::makeCard(c));
        battletest::CardFields bench;
        bench.cardNo = 200;
        bench.cannon = 3;
        bench.formation = 0;
        a.m_pCardList->add(battletest::makeCard(bench));
        a.m_pShipList->clear();
        battletest::ShipFields spare;
        spare.shipNo = 7;
        spare.inUse = 0;
        a.m_pShipList->add(battletest::makeShip(spare));
        a.m_pShipList->add(battletest::makeShip(myShip));
        return lobby;
    }

    // Response 13 delivered and one frame stepped: the battle scene runs, its start popup shown.
    GameMain& startBattle(const battletest::Opponent& opponent = {})
    {
        side->deliverResponse(CMD_BATTLE_START, 0, battletest::battleStartBody(opponent));
        frame(0.0f);
        GameMain* battle = GameMain::fromScene(runningScene());
        if (!battle) {
            ADD_FAILURE() << "the battle scene is not running";
            std::abort();
        }
        return *battle;
    }

    // The start popup's touch, then the countdown until the battle runs.
    void touchToStart()
    {
        tap(400, 240);
        GameMain* battle = GameMain::fromScene(runningScene());
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(advanceUntil([&] { return battle->m_bRunning; }, 4.0));
    }

    // Steps frames until `done` holds, at most `seconds` of game time; true when it held.
    bool advanceUntil(const std::function<bool()>& done, double seconds)
    {
        const double end = now() + seconds;
        while (!done()) {
            if (now() >= end)
                return false;
            frame();
        }
        return true;
    }

    GameMain* battleScene() { return gameApp().m_pGameMain.get(); }

    battletest::ShipFields myShip{};
};
