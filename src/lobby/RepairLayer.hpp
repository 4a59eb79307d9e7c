#pragma once
// The repair screen (menu 4): each weapon's damage (100 minus its condition), the fleet's average
// damage and the instant repair for 2500 gold.

#include "lobby/LobbyScreen.hpp"
#include "platform/Label.hpp"
#include "rules/Economy.hpp"

#include <array>

class RepairLayer : public LobbyScreen {
public:
    static constexpr int kRepairPrice = rules::kInstantRepairPrice;

    static nv::RefPtr<RepairLayer> create();
    ~RepairLayer() override;

    void initBG();
    // Rewrites the six weapon labels and the average label from the application's conditions.
    void changeDamageLabel();
    void repairCallback(nv::Node* sender);

    // The average damage shown: 100 minus the truncated average condition, within 0 to 100.
    static int averageDamage(const std::array<int, 6>& conditions);

    nv::WeakRef<nv::Layer> contentLayer;
    std::array<nv::WeakRef<nv::LabelAtlas>, 6> weaponDamageLabels;
    nv::WeakRef<nv::LabelAtlas> averageDamageLabel;

protected:
    RepairLayer();
};
