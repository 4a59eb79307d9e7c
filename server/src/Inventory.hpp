#pragma once
// Cards and ships in the database. Every lookup that acts for a player names the owner, so a
// request can only ever reach the cards and ships of its own account.

#include "Database.hpp"
#include "ServerRecords.hpp"

#include <optional>
#include <vector>

namespace srv::inventory {

// The cards of an account's collection (not those listed or waiting for delivery), in card
// number order, the order the client lists them in.
std::vector<Card> collection(Database& db, int64_t owner);
int collectionCount(Database& db, int64_t owner);
// A card of the owner's collection.
std::optional<Card> ownedCard(Database& db, int64_t owner, int64_t cardNo);
// Any card, wherever it is (the auction reads listed cards of other accounts).
std::optional<Card> anyCard(Database& db, int64_t cardNo);
// The serving crew ordered by position.
std::vector<Card> deployed(Database& db, int64_t owner);

void insertCard(Database& db, Card& card);   // sets card.cardNo
// Full-row writes from a copy read before: they throw Conflict, writing nothing, when the row
// is no longer as read (at the copy's revision, or there at all).
void updateCard(Database& db, Card& card);
void deleteCard(Database& db, int64_t cardNo);

std::vector<Ship> ships(Database& db, int64_t owner);
int shipCount(Database& db, int64_t owner);
std::optional<Ship> ownedShip(Database& db, int64_t owner, int64_t shipNo);
std::optional<Ship> shipInUse(Database& db, int64_t owner);
void insertShip(Database& db, Ship& ship);   // sets ship.shipNo
void updateShip(Database& db, Ship& ship);
void deleteShip(Database& db, int64_t shipNo);

} // namespace srv::inventory
