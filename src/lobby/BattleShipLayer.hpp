#pragma once
// The battleship screen (menu 2): ship change, sale and evolution. The lobby list reads its
// evolution target to build the upgrade list (kind 3).

#include "platform/Layer.hpp"

class GameApp;

class BattleShipLayer : public nv::Layer {
public:
    static nv::RefPtr<BattleShipLayer> create();

    GameApp* app = nullptr;
    int evolveTargetShipNo = -1;     // -1 when none
    int evolveMaterialShipNo = -1;
    bool evolveTargetSet = false;
    bool evolveMaterialSet = false;

protected:
    BattleShipLayer();
};
