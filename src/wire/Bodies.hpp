#pragma once
// The message bodies that are not plain lists of records, each one struct with one field table
// (wire/BodyLayout.hpp). The client and the server encode and decode every one of them through
// encodeBody and decodeBody, so neither side writes a body field by field. Where records follow
// a body's fixed part, their place is named beside the table and the records are read and
// written through RecordLayouts.hpp.

#include "wire/BodyLayout.hpp"
#include "wire/Commands.hpp"
#include "wire/RecordLayouts.hpp"
#include "wire/Utf16.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <span>
#include <tuple>
#include <vector>

namespace wire {

// ---- Text fields as each side fills them --------------------------------------------------------

// The UTF-16 form of `utf8`, cut at `size` bytes at a whole unit (the server's way of filling a
// text field).
inline FieldBytes utf16Field(std::string_view utf8, std::size_t size)
{
    FieldBytes bytes = utf8ToUtf16le(utf8);
    bytes.resize(utf16CutLength(bytes.data(), bytes.size(), size));
    return bytes;
}

// A received text field as UTF-8, zero padding dropped.
inline std::string utf8Of(const FieldBytes& field)
{
    return utf16leToUtf8(field.data(), field.size());
}

// ---- Sign-in (1, 2, 3, 4, 10, 27, 28, 30) -----------------------------------------------------

// Request 1: scrambled id and password, the scrambled device identity, the device's model name.
struct LoginRequest {
    static constexpr std::size_t kSize = 180;
    static constexpr std::size_t kCredentialSize = 20, kUdidSize = 100, kModelSize = 40;
    FieldBytes id, password, udid, model;
    static constexpr auto fields()
    {
        return std::tuple{Text{0, kCredentialSize, &LoginRequest::id}, Text{20, kCredentialSize, &LoginRequest::password},
                          Text{40, kUdidSize, &LoginRequest::udid}, Text{140, kModelSize, &LoginRequest::model}};
    }
};

// Answer 1: the account after a successful login, or only the new client's address.
struct LoginAnswer {
    static constexpr std::size_t kSize = 328;
    static constexpr std::size_t kUpdateUrlSize = 200, kCaptainNameSize = 20;
    FieldBytes updateUrl;
    int32_t userKey = 0;
    int32_t captainNo = 0;
    FieldBytes captainName;
    int32_t battleCount = 0, winCount = 0;
    int32_t score = 0;      // not read by the client
    int32_t loseCount = 0, vipLevel = 0, level = 0, exp = 0;
    int32_t expNeed = 0;    // not read by the client
    int32_t reserved = 0;
    int32_t gold = 0, mineral = 0, crewCostMax = 0, fuel = 0, fuelMax = 0, fuelCan = 0, crewMax = 0, shipMax = 0;
    int32_t league = 0;
    std::array<int32_t, 6> weaponHp{};
    int32_t pushKeyKnown = 0;
    static constexpr auto fields()
    {
        using A = LoginAnswer;
        return std::tuple{Text{0, kUpdateUrlSize, &A::updateUrl},
                          I32{200, &A::userKey},
                          I32{204, &A::captainNo},
                          Text{208, kCaptainNameSize, &A::captainName},
                          I32{228, &A::battleCount},
                          I32{232, &A::winCount},
                          I32{236, &A::score},
                          I32{240, &A::loseCount},
                          I32{244, &A::vipLevel},
                          I32{248, &A::level},
                          I32{252, &A::exp},
                          I32{256, &A::expNeed},
                          I32{260, &A::reserved},
                          I32{264, &A::gold},
                          I32{268, &A::mineral},
                          I32{272, &A::crewCostMax},
                          I32{276, &A::fuel},
                          I32{280, &A::fuelMax},
                          I32{284, &A::fuelCan},
                          I32{288, &A::crewMax},
                          I32{292, &A::shipMax},
                          I32{296, &A::league},
                          Run{300, &A::weaponHp},
                          I32{324, &A::pushKeyKnown}};
    }
};

// Request 4: the push key's length in bytes, then the key, UTF-16, at most 400 bytes.
struct PushKeyRequest {
    static constexpr std::size_t kSize = 404;
    static constexpr std::size_t kKey = 4, kKeySize = 400;
    int32_t length = 0;
    FieldBytes key;
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &PushKeyRequest::length}, Text{kKey, kKeySize, &PushKeyRequest::key}};
    }
};

// Request 28: the new account's scrambled id and password.
struct JoinRequest {
    static constexpr std::size_t kSize = 40;
    static constexpr std::size_t kCredentialSize = 20;
    FieldBytes id, password;
    static constexpr auto fields()
    {
        return std::tuple{Text{0, kCredentialSize, &JoinRequest::id}, Text{20, kCredentialSize, &JoinRequest::password}};
    }
};

// Request 27: the captain name to check, UTF-16.
struct NameCheckRequest {
    static constexpr std::size_t kSize = 20;
    static constexpr std::size_t kNameSize = 20;
    FieldBytes name;
    static constexpr auto fields() { return std::tuple{Text{0, kNameSize, &NameCheckRequest::name}}; }
};

// Request 2: the captain's number and name, UTF-16.
struct CaptainRequest {
    static constexpr std::size_t kSize = 28;
    static constexpr std::size_t kNameSize = 20;
    int32_t reserved = 0;
    int32_t captainNo = 0;
    FieldBytes name;
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &CaptainRequest::reserved}, I32{4, &CaptainRequest::captainNo},
                          Text{8, kNameSize, &CaptainRequest::name}};
    }
};

// Answer 3: the notice board. Whether it shows, then six UTF-16 fields in the order link 1,
// picture 1, link 2, picture 2, link 3, picture 3.
struct NoticeAnswer {
    static constexpr std::size_t kSize = 1204;
    static constexpr std::size_t kFieldCount = 6, kFieldSize = 200;
    int32_t flag = 0;
    std::array<FieldBytes, kFieldCount> texts;
    static constexpr std::size_t linkAt(std::size_t i) noexcept { return 2 * i; }
    static constexpr std::size_t pictureAt(std::size_t i) noexcept { return 2 * i + 1; }
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &NoticeAnswer::flag}, TextRun{4, kFieldSize, &NoticeAnswer::texts}};
    }
};

// Answer 10: the serving crew, always fifteen card records (a missing one stays zero).
struct StarterCardsAnswer {
    static constexpr std::size_t kCount = 15;
    static constexpr std::size_t kSize = kCount * CardRecord::kSize;
};

// Answer 30: the ship in use, one ship record.
struct StarterShipAnswer {
    static constexpr std::size_t kSize = ShipRecord::kSize;
};

// ---- Account state (47 to 56, 80, 81) -----------------------------------------------------------

// Answer 48: the four battle constants, floats.
struct GameConstantsAnswer {
    static constexpr std::size_t kSize = 16;
    std::array<float, 4> value{};
    static constexpr auto fields() { return std::tuple{Run{0, &GameConstantsAnswer::value}}; }
};

// Answer 80: the repair countdown, then the six weapon conditions (read by tools and logs only).
struct StatusAnswer {
    static constexpr std::size_t kSize = 28;
    int32_t repairCountdown = 0;
    std::array<int32_t, 6> weaponHp{};
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &StatusAnswer::repairCountdown}, Run{4, &StatusAnswer::weaponHp}};
    }
};

// Answer 49: the fuel countdown.
struct FuelTimerAnswer {
    static constexpr std::size_t kSize = 4;
    int32_t countdown = 0;
    static constexpr auto fields() { return std::tuple{I32{0, &FuelTimerAnswer::countdown}}; }
};

// Ticks count only when `applied` holds this.
inline constexpr int32_t kTickApplied = 1;

// Answer 81: a repair tick; the six weapon gains count only when `applied` is kTickApplied.
struct RepairTickAnswer {
    static constexpr std::size_t kSize = 32;
    int32_t countdown = 0;
    int32_t applied = 0;
    std::array<int32_t, 6> gained{};
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &RepairTickAnswer::countdown}, I32{4, &RepairTickAnswer::applied},
                          Run{8, &RepairTickAnswer::gained}};
    }
};

// Answer 51: a fuel tick; the gain counts only when `applied` is kTickApplied.
struct FuelTickAnswer {
    static constexpr std::size_t kSize = 12;
    int32_t countdown = 0;
    int32_t applied = 0;
    int32_t gained = 0;
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &FuelTickAnswer::countdown}, I32{4, &FuelTickAnswer::applied},
                          I32{8, &FuelTickAnswer::gained}};
    }
};

// Answer 47: a fuel can used (the header's flag 1 refuses, with a zeroed body).
struct FuelCanAnswer {
    static constexpr std::size_t kSize = 8;
    int32_t cansUsed = 0;
    int32_t fuel = 0;
    static constexpr auto fields() { return std::tuple{I32{0, &FuelCanAnswer::cansUsed}, I32{4, &FuelCanAnswer::fuel}}; }
};

// Requests 54, 55 and 56: a gift taken (the kind goes in the header), named by its amount and
// the number the gift answer carried in its price field.
struct GiftTakeRequest {
    static constexpr std::size_t kSize = 8;
    int32_t amount = 0;
    int32_t number = 0;
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &GiftTakeRequest::amount}, I32{4, &GiftTakeRequest::number}};
    }
};

// ---- Battle (13 to 18) --------------------------------------------------------------------------

// Answer 13: the opponent of a league battle; fifteen card records and a ship record follow.
struct BattleStartAnswer {
    static constexpr std::size_t kSize = 2216;
    static constexpr std::size_t kEnemyNameSize = 20;
    static constexpr std::size_t kEnemyCards = 44, kEnemyCardCount = 15;
    static constexpr std::size_t kEnemyShip = kEnemyCards + kEnemyCardCount * CardRecord::kSize;
    int32_t fuelCost = 0;
    FieldBytes enemyName;
    int32_t myRank = 0, enemyRank = 0, enemyWins = 0, enemyLosses = 0, enemyLevel = 0;
    static constexpr auto fields()
    {
        using A = BattleStartAnswer;
        return std::tuple{I32{0, &A::fuelCost},    Text{4, kEnemyNameSize, &A::enemyName}, I32{24, &A::myRank},
                          I32{28, &A::enemyRank},  I32{32, &A::enemyWins},                 I32{36, &A::enemyLosses},
                          I32{40, &A::enemyLevel}};
    }
};
static_assert(BattleStartAnswer::kEnemyShip + ShipRecord::kSize == BattleStartAnswer::kSize);

// Request 14: whether the battle was skipped, and the damage dealt (the win goes in the header).
struct BattleResultRequest {
    static constexpr std::size_t kSize = 8;
    int32_t skip = 0;
    int32_t damage = 0;
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &BattleResultRequest::skip}, I32{4, &BattleResultRequest::damage}};
    }
};

// Answer 14: the battle's rewards.
struct BattleResultAnswer {
    static constexpr std::size_t kSize = 44;
    int32_t penalty = 0, gold = 0, minerals = 0, crewExp = 0, accountExp = 0;
    std::array<int32_t, 6> wear{};
    static constexpr auto fields()
    {
        using A = BattleResultAnswer;
        return std::tuple{I32{0, &A::penalty},   I32{4, &A::gold},        I32{8, &A::minerals},
                          I32{12, &A::crewExp},  I32{16, &A::accountExp}, Run{20, &A::wear}};
    }
};

// Answer 18: the account level-up's rewards.
struct AccountLevelUpAnswer {
    static constexpr std::size_t kSize = 16;
    int32_t gold = 0, minerals = 0, costIncrease = 0, fuel = 0;
    static constexpr auto fields()
    {
        using A = AccountLevelUpAnswer;
        return std::tuple{I32{0, &A::gold}, I32{4, &A::minerals}, I32{8, &A::costIncrease}, I32{12, &A::fuel}};
    }
};

// Requests 15 and 16: up to fifteen card numbers, 4 bytes each, no count (the header's nParam
// says how many). The sale requests 22, 23, 26 and 32 have the same shape: encodeNumbers and
// decodeNumbers from offset 0.
inline constexpr std::size_t kBattleCardNumbersMax = 15;

// Answers 15 and 16: (card number, value) pairs, the value the experience (15) or the stat group
// raised (16); the header's nParam says how many.
struct CardPair {
    int32_t cardNo = 0;
    int32_t value = 0;
};
inline constexpr std::size_t kCardPairSize = 8;

inline std::vector<unsigned char> encodeCardPairs(std::span<const CardPair> pairs)
{
    BodyWriter out(kCardPairSize * pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        out.i32(kCardPairSize * i, pairs[i].cardNo);
        out.i32(kCardPairSize * i + 4, pairs[i].value);
    }
    return out.take();
}

// Pair `i`; one that did not arrive reads as zeros.
inline CardPair decodeCardPair(const PacketReader& in, std::size_t i)
{
    return {in.i32(kCardPairSize * i), in.i32(kCardPairSize * i + 4)};
}

// ---- Crew and ship management (21 to 26, 32 to 39) ----------------------------------------------

// Answers 23 and 32 (the numbers sold) and request 39 (the enchant's materials): a count, then
// that many numbers, 4 bytes each.
inline constexpr std::size_t kCountedNumbersHead = 4;

inline std::vector<unsigned char> encodeCountedNumbers(std::span<const int32_t> numbers)
{
    BodyWriter out(kCountedNumbersHead + 4 * numbers.size());
    out.i32(0, static_cast<int32_t>(numbers.size()));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        out.i32(kCountedNumbersHead + 4 * i, numbers[i]);
    return out.take();
}
// The count the body names, as such (the server checks it against what arrived).
inline int32_t countedNumbersCount(const PacketReader& in)
{
    return in.i32(0);
}
// The numbers named, as far as they arrived whole.
inline std::vector<int32_t> decodeCountedNumbers(const PacketReader& in)
{
    return decodeNumbers(in, kCountedNumbersHead, countedNumbersCount(in));
}

// Requests 24 and 35 (target, material) and 38 (levels, remaining experience): two numbers.
struct PairRequest {
    static constexpr std::size_t kSize = 8;
    int32_t first = 0;
    int32_t second = 0;
    static constexpr auto fields() { return std::tuple{I32{0, &PairRequest::first}, I32{4, &PairRequest::second}}; }
};

// Requests 25 (card), 34 (material count) and 36 (card): one number.
struct OneRequest {
    static constexpr std::size_t kSize = 4;
    int32_t value = 0;
    static constexpr auto fields() { return std::tuple{I32{0, &OneRequest::value}}; }
};

// Answer 24: a ship evolved; `value` is 1 to 6 (hull 1 to 3, evasion 4 to 6).
struct ShipUpgradeAnswer {
    static constexpr std::size_t kSize = 16;
    int32_t target = 0, material = 0, value = 0, amount = 0;
    static constexpr auto fields()
    {
        using A = ShipUpgradeAnswer;
        return std::tuple{I32{0, &A::target}, I32{4, &A::material}, I32{8, &A::value}, I32{12, &A::amount}};
    }
};

// Answer 33: what the instant repair added to each of the six weapons.
struct RepairNowAnswer {
    static constexpr std::size_t kSize = 24;
    std::array<int32_t, 6> gained{};
    static constexpr auto fields() { return std::tuple{Run{0, &RepairNowAnswer::gained}}; }
};

// Answer 34: the enchant's price.
struct EnchantPriceAnswer {
    static constexpr std::size_t kSize = 4;
    int32_t price = 0;
    static constexpr auto fields() { return std::tuple{I32{0, &EnchantPriceAnswer::price}}; }
};

// Answer 39: the enchant's price and the enchant experience gained.
struct EnchantAnswer {
    static constexpr std::size_t kSize = 8;
    int32_t price = 0;
    int32_t gained = 0;
    static constexpr auto fields() { return std::tuple{I32{0, &EnchantAnswer::price}, I32{4, &EnchantAnswer::gained}}; }
};

// Answer 38: the bonus each of the six stat groups gained.
struct EnchantLevelUpAnswer {
    static constexpr std::size_t kSize = 24;
    std::array<int32_t, 6> gained{};
    static constexpr auto fields() { return std::tuple{Run{0, &EnchantLevelUpAnswer::gained}}; }
};

// Answer 35: a card evolved; `group` is 1 to 6.
struct MoveupAnswer {
    static constexpr std::size_t kSize = 24;
    int32_t target = 0, material = 0, group = 0, amount = 0, levelMaxGain = 0, enchantMaxGain = 0;
    static constexpr auto fields()
    {
        using A = MoveupAnswer;
        return std::tuple{I32{0, &A::target},  I32{4, &A::material},      I32{8, &A::group},
                          I32{12, &A::amount}, I32{16, &A::levelMaxGain}, I32{20, &A::enchantMaxGain}};
    }
};

// Answer 36: the card's new gun position.
struct PositionChangeAnswer {
    static constexpr std::size_t kSize = 8;
    int32_t card = 0;
    int32_t cannon = 0;
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &PositionChangeAnswer::card}, I32{4, &PositionChangeAnswer::cannon}};
    }
};

// ---- Shop (40, 41, 44, 45) ----------------------------------------------------------------------

// Requests 40, 41, 44 and 45: the catalogue item's amount and the price the player agreed to (the
// item code, or the shop kind, goes in the header).
struct PurchaseRequest {
    static constexpr std::size_t kSize = 8;
    int32_t amount = 0;
    int32_t price = 0;
    static constexpr auto fields() { return std::tuple{I32{0, &PurchaseRequest::amount}, I32{4, &PurchaseRequest::price}}; }
};

// Answers 41, 44 and 45: what was added, and what it cost.
struct PurchasedAnswer {
    static constexpr std::size_t kSize = 8;
    int32_t amount = 0;
    int32_t paid = 0;
    static constexpr auto fields() { return std::tuple{I32{0, &PurchasedAnswer::amount}, I32{4, &PurchasedAnswer::paid}}; }
};

// Answer 40: a draw. The item code (not read by the client), the price paid, the card count and
// that many card records, then the ship count and that many ship records.
struct DrawAnswer {
    static constexpr std::size_t kSize = 12;   // the head; the records and the ship count follow
    static constexpr std::size_t kCards = 12;
    int32_t code = 0, price = 0, cardCount = 0;
    static constexpr std::size_t shipCountAt(std::size_t cards) noexcept { return kCards + cards * CardRecord::kSize; }
    static constexpr std::size_t shipsAt(std::size_t cards) noexcept { return shipCountAt(cards) + 4; }
    static constexpr std::size_t sizeFor(std::size_t cards, std::size_t ships) noexcept
    {
        return shipsAt(cards) + ships * ShipRecord::kSize;
    }
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &DrawAnswer::code}, I32{4, &DrawAnswer::price}, I32{8, &DrawAnswer::cardCount}};
    }
};

// ---- Auction house (57 to 62) -------------------------------------------------------------------

// Request 57: the search. The card name, the sort key and order, the price range, the gun
// position and the page.
struct AuctionSearchRequest {
    static constexpr std::size_t kSize = 28;
    int32_t nameId = 0, sortKey = 0, sortOrder = 0, maxPrice = 0, minPrice = 0, cannon = 0, page = 0;
    static constexpr auto fields()
    {
        using R = AuctionSearchRequest;
        return std::tuple{I32{0, &R::nameId},    I32{4, &R::sortKey},   I32{8, &R::sortOrder}, I32{12, &R::maxPrice},
                          I32{16, &R::minPrice}, I32{20, &R::cannon},   I32{24, &R::page}};
    }
};

// Requests 58 and 59 (the price goes in the header) and answer 59 (the fee goes in the header):
// the card's number.
struct AuctionCardBody {
    static constexpr std::size_t kSize = 4;
    int32_t cardNo = 0;
    static constexpr auto fields() { return std::tuple{I32{0, &AuctionCardBody::cardNo}}; }
};

// Answer 62: the sale's price and the fee kept from it.
struct AuctionProceedsAnswer {
    static constexpr std::size_t kSize = 8;
    int32_t price = 0;
    int32_t fee = 0;
    static constexpr auto fields()
    {
        return std::tuple{I32{0, &AuctionProceedsAnswer::price}, I32{4, &AuctionProceedsAnswer::fee}};
    }
};

// ---- The catalogue's body sizes are these bodies' ------------------------------------------------

namespace detail {
constexpr bool requestIs(int16_t code, std::size_t size)
{
    return findCommand(code) && findCommand(code)->minRequest == size;
}
constexpr bool answerIs(int16_t code, std::size_t size)
{
    return findCommand(code) && findCommand(code)->minAnswer == size;
}
} // namespace detail

static_assert(detail::requestIs(CMD_LOGIN, LoginRequest::kSize) && detail::answerIs(CMD_LOGIN, LoginAnswer::kSize));
static_assert(detail::requestIs(CMD_PUSH_KEY, PushKeyRequest::kSize));
static_assert(detail::requestIs(CMD_JOIN, JoinRequest::kSize));
static_assert(detail::requestIs(CMD_NAME_CHECK, NameCheckRequest::kSize));
static_assert(detail::requestIs(CMD_CAPTAIN_CREATE, CaptainRequest::kSize));
static_assert(detail::answerIs(CMD_NOTICE, NoticeAnswer::kSize));
static_assert(detail::answerIs(CMD_STARTER_CARDS, StarterCardsAnswer::kSize));
static_assert(detail::answerIs(CMD_STARTER_SHIP, StarterShipAnswer::kSize));
static_assert(detail::answerIs(CMD_GAME_CONSTANTS, GameConstantsAnswer::kSize));
static_assert(detail::answerIs(CMD_STATUS, StatusAnswer::kSize));
static_assert(detail::answerIs(CMD_FUEL_TIMER, FuelTimerAnswer::kSize));
static_assert(detail::answerIs(CMD_REPAIR_TICK, RepairTickAnswer::kSize));
static_assert(detail::answerIs(CMD_FUEL_TICK, FuelTickAnswer::kSize));
static_assert(detail::answerIs(CMD_USE_FUEL_CAN, FuelCanAnswer::kSize));
static_assert(detail::requestIs(CMD_GIFT_ACCEPT, GiftTakeRequest::kSize) &&
              detail::requestIs(CMD_GIFT_CARD, GiftTakeRequest::kSize) &&
              detail::requestIs(CMD_GIFT_SHIP, GiftTakeRequest::kSize));
static_assert(detail::answerIs(CMD_GIFT_CHECK, GiftRecord::kSize));
static_assert(detail::answerIs(CMD_GIFT_CARD, CardRecord::kSize) && detail::answerIs(CMD_GIFT_SHIP, ShipRecord::kSize));
static_assert(detail::answerIs(CMD_BATTLE_START, BattleStartAnswer::kSize));
static_assert(detail::requestIs(CMD_BATTLE_RESULT, BattleResultRequest::kSize) &&
              detail::answerIs(CMD_BATTLE_RESULT, BattleResultAnswer::kSize));
static_assert(detail::answerIs(CMD_ACCOUNT_LEVELUP, AccountLevelUpAnswer::kSize));
static_assert(detail::answerIs(CMD_CARD_FLIP, CardRecord::kSize));
static_assert(detail::answerIs(CMD_LEAGUE_RANK, LeagueHeadRecord::kSize));
static_assert(detail::answerIs(CMD_SHIP_SELL, kCountedNumbersHead) && detail::answerIs(CMD_CREW_SELL, kCountedNumbersHead) &&
              detail::requestIs(CMD_ENCHANT, kCountedNumbersHead));
static_assert(detail::requestIs(CMD_SHIP_UPGRADE, PairRequest::kSize) && detail::requestIs(CMD_MOVEUP, PairRequest::kSize) &&
              detail::requestIs(CMD_ENCHANT_LEVELUP, PairRequest::kSize));
static_assert(detail::requestIs(CMD_CREW_CHANGE, OneRequest::kSize) && detail::requestIs(CMD_ENCHANT_PRICE, OneRequest::kSize) &&
              detail::requestIs(CMD_POSITION_CHANGE, OneRequest::kSize));
static_assert(detail::answerIs(CMD_SHIP_UPGRADE, ShipUpgradeAnswer::kSize));
static_assert(detail::answerIs(CMD_REPAIR_NOW, RepairNowAnswer::kSize));
static_assert(detail::answerIs(CMD_ENCHANT_PRICE, EnchantPriceAnswer::kSize));
static_assert(detail::answerIs(CMD_ENCHANT, EnchantAnswer::kSize));
static_assert(detail::answerIs(CMD_ENCHANT_LEVELUP, EnchantLevelUpAnswer::kSize));
static_assert(detail::answerIs(CMD_MOVEUP, MoveupAnswer::kSize));
static_assert(detail::answerIs(CMD_POSITION_CHANGE, PositionChangeAnswer::kSize));
static_assert(detail::requestIs(CMD_DRAW, PurchaseRequest::kSize) && detail::requestIs(CMD_BUY_GOLD, PurchaseRequest::kSize) &&
              detail::requestIs(CMD_BUY_COST_MAX, PurchaseRequest::kSize) &&
              detail::requestIs(CMD_BUY_FUEL_CAN, PurchaseRequest::kSize));
static_assert(detail::answerIs(CMD_DRAW, DrawAnswer::sizeFor(0, 0)));
static_assert(detail::answerIs(CMD_BUY_GOLD, PurchasedAnswer::kSize) && detail::answerIs(CMD_BUY_COST_MAX, PurchasedAnswer::kSize) &&
              detail::answerIs(CMD_BUY_FUEL_CAN, PurchasedAnswer::kSize));
static_assert(detail::requestIs(CMD_AUCTION_LIST, AuctionSearchRequest::kSize));
static_assert(detail::requestIs(CMD_AUCTION_BUY, AuctionCardBody::kSize) &&
              detail::requestIs(CMD_AUCTION_REGISTER, AuctionCardBody::kSize) &&
              detail::answerIs(CMD_AUCTION_REGISTER, AuctionCardBody::kSize));
static_assert(detail::answerIs(CMD_AUCTION_PROCEEDS, AuctionProceedsAnswer::kSize));
static_assert(detail::answerIs(CMD_AUCTION_RECEIVE, CardRecord::kSize) && detail::answerIs(CMD_AUCTION_DETAIL, CardRecord::kSize) &&
              detail::answerIs(CMD_AUCTION_CANCEL, CardRecord::kSize));

} // namespace wire
