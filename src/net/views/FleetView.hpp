#pragma once
// What the crew and ship management handlers ask of the lobby's list and of the battleship,
// crew, repair and training screens. Operations on a screen that is not open do nothing.

#include <optional>
#include <string>

class FleetView {
public:
    virtual ~FleetView() = default;

    // The number of the record chosen on the lobby's list.
    virtual int selectedRow() const = 0;
    virtual void setSelectedRow(int number) = 0;
    virtual void listRange() = 0;
    virtual int getMyCrewCost() const = 0;
    // The sale confirmation whose OK sends the sale, and the sale's end.
    virtual void confirmSale(const std::string& title, const std::string& text) = 0;
    virtual void showSellCardFinish() = 0;

    // ---- Battleship screen --------------------------------------------------------------------
    // Forgets the chosen evolution target and material.
    virtual void resetShipEvolution() = 0;
    virtual void showShipChangeTab() = 0;
    // An evolution upgraded `target`: it stays chosen as the target, the material is cleared,
    // and the result animation runs.
    virtual void shipUpgraded(int target) = 0;

    // ---- Crew and repair screens --------------------------------------------------------------
    virtual void showCrewChangeTab() = 0;
    virtual void changeDamageLabel() = 0;

    // ---- Training screen ----------------------------------------------------------------------
    // The enchant price on the screen; the enchant may then be started.
    virtual void showEnchantPrice(int price) = 0;
    // The card the enchant works on; none without a training screen.
    virtual std::optional<int> enchantTargetNo() const = 0;
    // A move-up raised `target`: the screen's choices are cleared and the list keeps it chosen.
    virtual void movedUp(int target) = 0;
    virtual void setMoveupAni() = 0;
};
