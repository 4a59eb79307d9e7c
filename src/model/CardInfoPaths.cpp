// Pictures of a card: frames, name plates, class icons and the fixed backgrounds.
#include "model/CardInfo.hpp"

#include "model/GameRules.hpp"

#include <array>
#include <string>

namespace {

// Both ranges end in the digits 1 to 8, so nClass % 10 - 1 lies between 0 and 7 for a class
// accepted here. The frame and plate lookups index their eight-entry tables on that promise alone,
// so a new range must keep it.
bool isOrdinaryClass(int cls)
{
    return (cls >= 1 && cls <= 8) || (cls >= 41 && cls <= 48);
}

// Like the ordinary ranges, these end in the digits 1 to 8, which keeps the plate lookup inside
// its table. getPath_Name uses this test but getPath_BG does not, so these classes take the boss
// frame there.
bool isOtherWorldClass(int cls)
{
    return (cls >= 11 && cls <= 18) || (cls >= 31 && cls <= 38);
}

// Frame number of an ordinary class by its last digit (row) and the character (1, 2, 3, other).
constexpr std::array<std::array<int, 4>, 8> kOrdinaryFrames{{
    {1, 3, 2, 3},
    {2, 3, 1, 2},
    {3, 1, 2, 3},
    {2, 3, 1, 1},
    {1, 6, 4, 2},
    {5, 7, 6, 6},
    {2, 3, 1, 6},
    {3, 2, 1, 1},
}};

// Frame number of the awakened classes 21 to 28.
constexpr std::array<int, 8> kAwakenedFrames{2, 2, 3, 1, 4, 5, 1, 3};

// Name-plate prefix of an ordinary class by its last digit 1 to 8.
constexpr std::array<const char*, 8> kPlatePrefixes{"s", "l", "a", "sa", "c", "gun", "bow", "m"};

struct Plate {
    const char* prefix;
    int number;
};
constexpr std::array<Plate, 8> kAwakenedPlates{{
    {"s", 3}, {"l", 1}, {"a", 1}, {"sa", 3}, {"c", 3}, {"gun", 1}, {"bow", 3}, {"m", 1},
}};
// Other-world classes by their last digit 1 to 8.
constexpr std::array<int, 8> kOtherWorldPlates{2, 4, 6, 7, 1, 3, 8, 5};

std::string plate(const std::string& prefix, int number)
{
    return "image/card/text_" + prefix + "_" + std::to_string(number) + ".png";
}

std::string frame(int number)
{
    return "image/card/card_" + std::to_string(number) + ".png";
}

} // namespace

std::string CardInfo::getPath_GradeStar() const
{
    return rules::gradeStarPath(getCardColor());
}

std::string CardInfo::getPath_GradeBG() const
{
    return "image/card/card_bg_2.png";
}

std::string CardInfo::getPath_Character() const
{
    return "image/card/boss_1.png";
}

std::string CardInfo::getPath_class20BG() const
{
    // The split lies at 40, so classes 41 to 48 get the second background although they share
    // frames and plates with 1 to 8.
    return nClass <= 40 ? "image/card/card_bg_1.png" : "image/card/card_bg_1a.png";
}

std::string CardInfo::getPath_Attribute() const
{
    switch (nAttribute) {
    case 1: return "image/card/stone_red.png";
    case 2: return "image/card/stone_blue.png";
    case 3: return "image/card/stone_green.png";
    default: return "image/card/star_2.png";
    }
}

std::string CardInfo::getPath_Class() const
{
    int digit = nClass % 10;
    // A last digit of 0, 8 or 9 becomes 8, so classes 20 and 28 both show job_8a.png.
    if (digit < 1 || digit > 7)
        digit = 8;
    // The suffix tells apart classes with the same last digit: 5 gives job_5.png, 25 gives
    // job_5a.png and 45 gives job_5aa.png.
    const char* suffix = nClass < 20 ? "" : nClass < 40 ? "a" : "aa";
    return "image/card/job_" + std::to_string(digit) + suffix + ".png";
}

std::string CardInfo::getPath_BG() const
{
    if (isOrdinaryClass(nClass)) {
        // Characters 1 to 3 have their own column and all others share the last one. Class 43 with
        // character 2 reads row 2, column 1, which holds 1, and so gets card_1.png.
        const std::size_t column = (nCharacter >= 1 && nCharacter <= 3) ? static_cast<std::size_t>(nCharacter - 1) : 3;
        return frame(kOrdinaryFrames[static_cast<std::size_t>(nClass % 10 - 1)][column]);
    }
    if (nClass >= 21 && nClass <= 28)
        return frame(kAwakenedFrames[static_cast<std::size_t>(nClass - 21)]);
    if (nClass >= 51 && nClass <= 68)
        return "image/card/card_h.png";
    return "image/card/card_boss.png";
}

std::string CardInfo::getPath_Name() const
{
    if (isOrdinaryClass(nClass)) {
        // The same split of characters as in getPath_BG, but used directly as the plate number:
        // class 43 with character 2 gives text_a_2.png, and character 7 gives text_a_4.png.
        const int number = (nCharacter >= 1 && nCharacter <= 3) ? nCharacter : 4;
        return plate(kPlatePrefixes[static_cast<std::size_t>(nClass % 10 - 1)], number);
    }
    if (nClass >= 21 && nClass <= 28) {
        // The character plays no part here: class 24 reads entry 3 and gives text_sa_3.png.
        const Plate& p = kAwakenedPlates[static_cast<std::size_t>(nClass - 21)];
        return plate(p.prefix, p.number);
    }
    // Classes 13 and 33 share a last digit and therefore the plate text_bo_6.png.
    if (isOtherWorldClass(nClass))
        return plate("bo", kOtherWorldPlates[static_cast<std::size_t>(nClass % 10 - 1)]);
    if (nClass >= 51 && nClass <= 58)
        return plate("h", 1);
    switch (nClass) {
    case 61: return plate("h", 9);
    case 64: return plate("h", 11);
    case 66: return plate("h", 10);
    // A class that no earlier test caught, such as 0 or 62, still gets a valid plate name.
    default: return plate("m", 3);
    }
}

std::string CardInfo::getPath_Portrait() const
{
    return "image/card/cardImg/card_" + std::to_string(nCharacter) + ".png";
}

std::string CardInfo::getPath_ClassBadge() const
{
    // The full class number goes into the name, unlike in getPath_Class, so each class needs its
    // own badge picture.
    return "image/card/card_c_" + std::to_string(nClass) + ".png";
}

std::string CardInfo::getPath_Weapon() const
{
    return "image/card/weapon/w_" + std::to_string(getGunType()) + ".png";
}
