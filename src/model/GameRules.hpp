#pragma once
// The client's side of the game rules: the formulas shared with the server (rules/Formulas)
// plus what only the screens need (pictures, labels, texts, buffs, guides). GameApp's rule
// methods forward here.

#include "platform/Ref.hpp"
#include "rules/Formulas.hpp"

#include <string>
#include <string_view>

class CardInfo;

namespace rules {

// ---- Grades and stars ----------------------------------------------------------------------
// "image/card/star_<band>.png".
std::string gradeStarPath(int colorBand);
// Star picture of the grade of a total basic ability.
std::string gradeStarPathOfAbility(int basicAbility);

// ---- Gun ports -----------------------------------------------------------------------------
// "상단포", "하단포", "좌측포", "우측포", "전방포" for gun types 1 to 5, "없음" otherwise.
std::string gunTypeName(int type);

// ---- Crew cost -----------------------------------------------------------------------------
// Cost of a crew card (rules::crewCost of its total basic ability).
int crewCost(const CardInfo& card);

// ---- Gun-group buff ------------------------------------------------------------------------
enum BuffKind : int {
    kBuffNone = 0,
    kBuffGunnery2 = 1,   // three or more class-1 crews on the gun type
    kBuffGunnery1 = 2,   // two class-1 crews
    kBuffAim2 = 3,       // three or more class-2 crews
    kBuffAim1 = 4,       // two class-2 crews
    kBuffEvade2 = 5,     // three or more crews of other classes
    kBuffEvade1 = 6,     // two crews of other classes
};
// Buff kind of `card`'s gun group among the deployed cards of `side` (the card counts when it is
// in the list and deployed). Class-2 groups override class-1, other classes override both.
int buffKind(const CardInfo& card, const nv::RefArray<CardInfo>& side);
// Label the screens show for a buff kind ("버프없음", "포술 + 2%", ...).
std::string buffLabel(int kind);

// ---- Texts ---------------------------------------------------------------------------------
// Mode 4: every character is a decimal digit 0 to 9 (an empty text passes). No other mode is
// defined; an unknown mode never passes, so a caller cannot mistake it for a real check.
inline constexpr int kCheckDigits = 4;
bool strCheck(std::string_view text, int mode);
// Copy without leading (trimLeft) or trailing (trimRight) blanks, tabs, vertical tabs and line
// feeds. A text made only of such characters comes back unchanged.
std::string trimLeft(std::string_view text);
std::string trimRight(std::string_view text);

// ---- First-visit guides --------------------------------------------------------------------
// The first-visit flags of the seven guided lobby menus (0 = not seen yet).
struct FirstVisitFlags {
    int league = 0, ship = 0, crew = 0, repair = 0, training = 0, rank = 0, shop = 0;
};
// Whether the guide of lobby menu `menu` is due: menus 1 to 7 when their flag is 0; never for
// any other menu (option, auction, none).
bool firstVisitGuideDue(int menu, const FirstVisitFlags& flags);

} // namespace rules
