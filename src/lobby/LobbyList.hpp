#pragma once
// The controller of the lobby's one list view. MainMenu stays the view's data source and
// delegate (the screens and the answers reach the list through it) and hands every question
// here: how big a row is, how many there are, how a row is drawn, what a touch on it does, and
// the display list the card and ship kinds show. It holds its lobby by a plain reference: the
// lobby owns it and outlives it; the view itself is the lobby's child.

#include "platform/Geometry.hpp"
#include "platform/Ref.hpp"

#include <cstddef>

class MainMenu;
namespace nv {
class TableView;
class TableViewCell;
}

class LobbyList {
public:
    explicit LobbyList(MainMenu& lobby) : m_lobby(lobby) {}
    LobbyList(const LobbyList&) = delete;
    LobbyList& operator=(const LobbyList&) = delete;

    // Row size of a list kind: 430 x 25 for the ranking, 790 x 50 for the auction, else 220 x 50.
    static nv::Size rowSize(int kind);
    nv::Size cellSize() const;
    std::size_t cellCount() const;
    nv::RefPtr<nv::TableViewCell> cellAt(nv::TableView* table, std::size_t idx);
    void touched(nv::TableViewCell* cell);

    // A new view in place of the lobby's tableView: kinds 1 to 9 at the right side, the ranking
    // (kind 10, set here) at the left, the auction across the lower screen.
    void showMembers();
    void showRanking();
    void showAuction();
    void reload();
    // Rebuilds the display list (copies of the collections' records) for list kinds 1 to 9.
    void fillDisplayList();
    // The card collection itself in placed-first order, as fresh copies with no marks.
    void placedFirst();

private:
    void show(nv::Size viewSize, nv::Vec2 topCentre);
    void touchShip(std::size_t idx, int kind);
    void touchCard(std::size_t idx, int kind);
    void touchListing(std::size_t idx, int kind);
    void touchStatusCard(std::size_t idx);

    MainMenu& m_lobby;
};
