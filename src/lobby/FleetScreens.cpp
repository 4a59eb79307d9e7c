// The state the lobby list shares with the training and battleship screens.

#include "lobby/BattleShipLayer.hpp"
#include "lobby/TrainingLayer.hpp"

#include "app/GameApp.hpp"

nv::RefPtr<TrainingLayer> TrainingLayer::create()
{
    return nv::RefPtr<TrainingLayer>(new TrainingLayer());
}

TrainingLayer::TrainingLayer()
{
    setTouchEnabled(true);
    app = GameApp::shared();
}

nv::RefPtr<BattleShipLayer> BattleShipLayer::create()
{
    return nv::RefPtr<BattleShipLayer>(new BattleShipLayer());
}

BattleShipLayer::BattleShipLayer()
{
    setTouchEnabled(true);
    app = GameApp::shared();
}
