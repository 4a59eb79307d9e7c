#pragma once
// One battleship of the account or of a battle side. Filled once from a received ship record;
// the name comes from the ship type, not from the record.

#include "platform/Ref.hpp"

#include <array>
#include <string>

namespace nv { class Sprite; }

class BattleShipInfo : public nv::Ref {
public:
    using Triple = std::array<int, 3>;
    // The ship HP rate until the server sends the battle constants.
    static constexpr float kDefaultHpRate = 2.01f;

    // An empty ship: no name, every number and mark 0.
    BattleShipInfo();
    // A ship as the server sends it, values in record order.
    BattleShipInfo(int shipNo, int shipType, std::string name, int inUse, const Triple& hpStat,
                   const Triple& evadeStat, int bonusGun1, int bonusGun2, int bonusValue1, int bonusValue2);
    ~BattleShipInfo() override;

    // A new ship built from this one's server values; the marks start cleared.
    nv::RefPtr<BattleShipInfo> clone() const;
    BattleShipInfo(const BattleShipInfo&) = delete;
    BattleShipInfo& operator=(const BattleShipInfo&) = delete;

    // ---- Fields, in record order --------------------------------------------------------------
    std::string strName;
    int nShipNo = 0;
    int nShipType = 0;     // picture "image/card/<type>.png" and name; 11 fires the beam front gun
    Triple nHpStat{};
    Triple nEvadeStat{};
    int nBonusGun1 = 0;    // gun type 1 to 5, anything else: no bonus
    int nBonusGun2 = 0;
    int nBonusValue1 = 0;
    int nBonusValue2 = 0;
    int nInUse = 0;        // above 0: the equipped ship
    bool rowMark = false;
    bool sellMark = false;
    bool movedMark = false;
    bool drawMark = false;
    bool receivedMark = false;

    // The ship a battle side fights with: the first of the list whose nInUse is above 0; none
    // when no ship of the list is in use.
    static nv::RefPtr<BattleShipInfo> firstInUse(const nv::RefArray<BattleShipInfo>& ships);

    // Battle HP at ship HP rate k (the session's m_fBattleConst[2], kDefaultHpRate until the
    // server sends one): k * hull 1 + k * hull 2 + k * hull 3 in single precision, truncated
    // toward zero.
    int getMaxHp(float hpRate) const;
    // Chance in percent (1 to 100) to block an incoming shot at the given evasion rate.
    float getBlockChance(float evadeRate) const;
    int getTotalStat() const;
    int getGrade() const;        // 1 to 45
    int getCardColor() const;    // colour band 1 to 9
    int getStarCount() const;    // 1 to 5
    std::string getPath_GradeStar() const;
    std::string getPath_Picture() const;   // "image/card/<type>.png"

    // The ship screen's bonus columns (which = 1 or 2): the gun type's name ("없음" without a
    // valid gun type) and the value, shown only when the gun type is at least 1.
    std::string getBonusGunName(int which) const;
    int getBonusShownValue(int which) const;

    // Puts five empty stars "image/battleship/star_off.png" in a row on `sprite`, 24 points apart
    // from its left edge at half its height, and over the first getStarCount() of them the star
    // picture of the ship's colour band. Stars drawn earlier by this function are replaced.
    static void setStarImg(nv::Sprite* sprite, const BattleShipInfo* ship);
    static constexpr int kStarOffTag = 7200;       // + 0 ... 4
    static constexpr int kStarOnTag = 7210;        // + 0 ... 4
    static constexpr float kStarSpacing = 24.0f;
};
