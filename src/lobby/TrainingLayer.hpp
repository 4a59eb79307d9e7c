#pragma once
// The training screen (menu 5): crew enchant, crew evolution and gun-position change. The lobby
// list reads its choices (the enchant target and step, the evolution target) to build the card
// lists of kinds 7 to 9, and shows touched cards in its panel (`subLayer`).

#include "platform/Layer.hpp"
#include "platform/Node.hpp"

class GameApp;

class TrainingLayer : public nv::Layer {
public:
    static nv::RefPtr<TrainingLayer> create();

    GameApp* app = nullptr;
    int enchantTargetNo = 0;    // 0 when none
    int evolveTargetNo = 0;
    int evolveMaterialNo = 0;
    int enchantStep = 1;        // 1 picking the enchant target, 2 picking materials
    bool evolveTargetSet = false;
    bool evolveMaterialSet = false;
    bool enchantTargetSet = false;
    bool enchantReady = false;
    nv::WeakRef<nv::Node> subLayer;

    // The enchant price label inside subLayer.
    static constexpr int kPriceLabelTag = 891;

protected:
    TrainingLayer();
};
