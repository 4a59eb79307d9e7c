/*
 * Writes a card or a ship into a body at fixed distances from the caller's offset o, so the same
 * code serves one record or a row of them.
 */
#include "Records.hpp"

#include "net/wire/BodyWriter.hpp"

namespace srv {

void writeCard(wire::BodyWriter& b, std::size_t o, const Card& c)
{
    b.i32(o + 0, static_cast<int32_t>(c.cardNo));
    b.i32(o + 4, c.character);
    b.i32(o + 8, c.cls);
    b.i32(o + 12, c.cannon);
    b.i32(o + 16, c.formation);
    b.i32(o + 20, c.gender);
    // Bytes 24..43 hold a name that the client never reads (it names cards by character from
    // its own table); the field stays zero.
    b.i32(o + 44, c.enchantMax);
    b.i32(o + 48, c.enchant);
    b.i32(o + 52, c.enchantExp);
    b.i32(o + 56, c.levelMax);
    b.i32(o + 60, c.level);
    b.i32(o + 64, c.exp);
    for (std::size_t i = 0; i < c.stat.size(); ++i)
        b.i32(o + 68 + 4 * i, c.stat[i]);
}

void writeShip(wire::BodyWriter& b, std::size_t o, const Ship& s)
{
    b.i32(o + 0, static_cast<int32_t>(s.shipNo));
    b.i32(o + 4, s.type);
    b.textUtf8(o + 8, 20, shipName(s.type));
    b.i32(o + 28, s.inUse);
    // Three values each: hull lands at 32, 36 and 40, evasion at 44, 48 and 52, which is why the
    // next field starts at 56.
    for (std::size_t i = 0; i < 3; ++i) {
        b.i32(o + 32 + 4 * i, s.hull[i]);
        b.i32(o + 44 + 4 * i, s.evasion[i]);
    }
    b.i32(o + 56, s.bonusGun1);
    b.i32(o + 60, s.bonusGun2);
    b.i32(o + 64, s.bonusValue1);
    b.i32(o + 68, s.bonusValue2);
}

// A type without a case gets the default name, so writeShip has a name for whatever number is
// stored.
std::string shipName(int type)
{
    switch (type) {
    case 2: return "크루저";
    case 3: return "로보틱";
    case 4: return "샤크";
    case 10: return "크로우";
    case 11: return "스파크";
    default: return "나이트";
    }
}

} // namespace srv
