#pragma once
// One crew card ("선원"). Every value that arrives in a card record belongs to the server; the
// client only derives values from them (grade, stars, colour band, cost, experience needs) and
// keeps a few marks for its screens. Shared by reference counting: the lists hold it.

#include "platform/BlockPool.hpp"
#include "platform/Ref.hpp"
#include "platform/SharedText.hpp"

#include <array>
#include <cstddef>
#include <new>
#include <string>

namespace nv { class Sprite; }
namespace wire { struct CardRecord; }

// The values the client keeps for its screens and battles beside a card's record. A freshly
// received record starts them all at these defaults; one group, so that a card reused for a new
// record resets them at once and a value added here cannot be missed.
struct CardLocalValues {
    bool rowMark = false;
    bool materialMark = false;
    bool movedMark = false;
    bool drawMark = false;
    bool receivedMark = false;
    int nBattleLevel = 0;
    int nLimit = 0;
    int nAttribute = 0;   // 1 red, 2 blue, 3 green, other none
    int nSkill = 0;
    int nSkillChance = 0;
    std::array<int, 3> nHp{};
    std::array<int, 3> nPower{};
    std::array<int, 3> nYonta{};
    std::array<int, 3> nAction{};
    // A card of one's own auction entries: its sale state (0 on sale, 1 sold, other bought and
    // waiting for delivery) and its listing price; 0 on any other card.
    int nTradeState = 0;
    int nTradePrice = 0;

    // Every value back to its default above, field by field: assigning a fresh group becomes a
    // string instruction whose start-up costs more than these few stores.
    void resetLocalValues() noexcept
    {
        rowMark = materialMark = movedMark = drawMark = receivedMark = false;
        nBattleLevel = nLimit = nAttribute = nSkill = nSkillChance = 0;
        nHp = nPower = nYonta = nAction = {};
        nTradeState = nTradePrice = 0;
    }
};
// A value added above must be reset in resetLocalValues as well.
static_assert(sizeof(CardLocalValues) == 8 + 4 * (5 + 12 + 2));

// Final: a card list answer overwrites in place the cards it replaces that only the list held
// (record::readCardList), which needs them to be exactly this.
class CardInfo final : public nv::Ref, public CardLocalValues {
public:
    static constexpr int kStatCount = 18;   // six groups of base, growth, bonus
    static constexpr int kGroupCount = 6;
    using Stats = std::array<int, kStatCount>;

    // An empty record: no name, cost 1, everything else 0.
    CardInfo();
    // A card as the server sends it, values in record order.
    CardInfo(int cardNo, int character, int cls, int cannon, int formation, int gender, std::string name,
             int enchantMax, int enchant, int enchantExp, int levelMax, int level, int exp, const Stats& stats);
    // A card from a decoded card record, named `name`, its cost set from its stats.
    CardInfo(const wire::CardRecord& record, const nv::SharedText& name);
    // The same straight from a card record's 140 bytes that all arrived (the caller checked the
    // extent): a list answer builds hundreds, and going through a decoded copy first made every
    // field cross memory twice (and stalled the loads that read back what was just stored).
    struct WholeRecord {
        const unsigned char* bytes;
    };
    CardInfo(WholeRecord record, const nv::SharedText& name);
    ~CardInfo() override;

    // A new card built from this one's server values plus its cost. Marks, the battle level and the
    // client-only values start at 0 again, as on a freshly received record.
    nv::RefPtr<CardInfo> clone() const;

    // Copying the C++ object would also copy the marks; clone() is the one way to copy a card.
    CardInfo(const CardInfo&) = delete;
    CardInfo& operator=(const CardInfo&) = delete;

    // A card list answer replaces hundreds of cards at once: their memory is recycled through a
    // per-thread block cache instead of a heap round trip per card.
    static void* operator new(std::size_t size)
    {
        return size == Blocks::kBlockSize ? Blocks::allocate() : ::operator new(size);
    }
    static void operator delete(void* p, std::size_t size) noexcept
    {
        if (size == Blocks::kBlockSize)
            Blocks::release(p);
        else
            ::operator delete(p);
    }

    // ---- The record's values, in record order (the client's own are in CardLocalValues) -------
    int nCardNo = 0;
    int nFormation = 0;   // 0 or below: bench; above 0: deployed on its gun port
    int nCannon = 0;      // gun-port position 1 to 15; 0 = none
    nv::SharedText strName;   // shared with the name table it came from
    int nCharacter = 0;   // 1 to 50, 100, 101: name and portrait
    int nClass = 0;
    int nGender = 0;      // 1 male, anything else female
    int nCost = 1;
    Stats nStat{};
    int nExp = 0;
    int nEnchantExp = 0;
    int nEnchantMax = 0;
    int nEnchant = 0;
    int nLevelMax = 0;
    int nLevel = 0;

    int getnFormation_() const { return nFormation; }
    void setnFormation_(int formation) { nFormation = formation; }

    // ---- Derived values -----------------------------------------------------------------------
    int getTotalBasicAbility() const;
    int getTotalAbility() const;
    // Sum of one group's three components; groups 1 to 5, any other argument is group 6.
    int getTotalStat(int group) const;
    int getGrade() const;        // 1 to 45
    int getCardColor() const;    // colour band 1 to 9
    int getStarCount() const;    // 1 to 5 stars of the colour band
    int getGunType() const;      // 1 upper, 2 lower, 3 left, 4 right, 5 front
    int getSide() const;         // 0 left, 1 middle, 2 right
    int getRemainEXP() const;    // experience needed for the next level
    int getNeedEnchantExp() const;

    std::string getChar_Starting() const;
    std::string getChar_FormationNum() const;
    std::string getChar_SkillName() const;
    std::string getChar_BattleMax() const;
    std::string getChar_EnchantMax() const;

    // ---- Pictures -----------------------------------------------------------------------------
    std::string getPath_GradeStar() const;
    std::string getPath_GradeBG() const;
    std::string getPath_Character() const;
    std::string getPath_class20BG() const;
    std::string getPath_Attribute() const;
    std::string getPath_Class() const;
    std::string getPath_BG() const;     // frame
    std::string getPath_Name() const;   // name plate
    std::string getPath_Portrait() const;    // "image/card/cardImg/card_<character>.png"
    std::string getPath_ClassBadge() const;  // "image/card/card_c_<class>.png"
    std::string getPath_Weapon() const;      // "image/card/weapon/w_<gun type>.png"

    // Skill name by skill number ("없음" for numbers without a skill).
    static std::string skillName(int skill);

    // Composes the small card face on `sprite` (a "image/card/card_bg.png" sprite the caller made):
    // the portrait near the upper middle, the grade stars along the bottom (21 points apart), the
    // class badge at the upper left and the name (system font, size 14) at the top. A face drawn
    // earlier by this function is replaced. Null arguments draw nothing.
    static void setCardImg(nv::Sprite* sprite, const CardInfo* card);
    // Tags of the face's parts on the sprite (stars: kFaceStarTag + 0 ... 4).
    static constexpr int kFacePortraitTag = 7101;
    static constexpr int kFaceBadgeTag = 7102;
    static constexpr int kFaceNameTag = 7103;
    static constexpr int kFaceStarTag = 7110;

private:
    using Blocks = nv::BlockPool<CardInfo>;
};
