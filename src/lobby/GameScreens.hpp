#pragma once
// The screen layer as the session reaches it (net/views/Screens.hpp): the lobby and battle
// scenes, the views of every screen family, and the waiting dialog.
//
// Whoever builds the application installs the screens on it before it launches:
//   GameApp app;
//   installScreens(app);
//   app.run();

class GameApp;

void installScreens(GameApp& app);
