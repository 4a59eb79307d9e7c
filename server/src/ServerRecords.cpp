#include "ServerRecords.hpp"

#include "wire/RecordLayouts.hpp"
#include "rules/Formulas.hpp"

namespace srv {

wire::CardRecord toRecord(const Card& c)
{
    wire::CardRecord r;
    // Card numbers never leave the 32-bit range (the database refuses to hand out larger ones).
    r.cardNo = static_cast<int32_t>(c.cardNo);
    r.character = c.character;
    r.cls = c.cls;
    r.cannon = c.cannon;
    r.formation = c.formation;
    r.gender = c.gender;
    r.enchantMax = c.enchantMax;
    r.enchant = c.enchant;
    r.enchantExp = c.enchantExp;
    r.levelMax = c.levelMax;
    r.level = c.level;
    r.exp = c.exp;
    r.stat = c.stat;
    return r;
}

wire::ShipRecord toRecord(const Ship& s)
{
    wire::ShipRecord r;
    r.shipNo = static_cast<int32_t>(s.shipNo);
    r.type = s.type;
    r.inUse = s.inUse;
    r.hull = s.hull;
    r.evasion = s.evasion;
    r.bonusGun1 = s.bonusGun1;
    r.bonusGun2 = s.bonusGun2;
    r.bonusValue1 = s.bonusValue1;
    r.bonusValue2 = s.bonusValue2;
    return r;
}

void writeCard(wire::BodyWriter& b, std::size_t o, const Card& c)
{
    // The name field stays zero: the client names cards by character from its own table.
    wire::encodeCard(b, o, toRecord(c));
}

void writeShip(wire::BodyWriter& b, std::size_t o, const Ship& s)
{
    wire::encodeShip(b, o, toRecord(s), shipName(s.type));
}

std::string shipName(int type)
{
    return ::rules::battleShipName(type);
}

} // namespace srv
