#pragma once
// What the hosts (the JNI renderer entry, the desktop runner) call to start and drive the game.

// Called when the drawing surface starts. The first call of the process sets the view's frame
// size, constructs the one GameApp and runs its launch; a later call (the drawing context was
// lost and rebuilt) reloads the drawing state and reports the return to the foreground, and
// keeps the same GameApp and session.
void novarenStartApplication(int width, int height);

// One frame of the main loop: runs what other threads handed to the main thread
// (nv::MainQueue), advances the engine clock by `seconds` and draws.
void novarenStepFrame(double seconds);

// The app goes to the background (paused) and comes back; the hosts report both here.
void novarenEnterBackground();
void novarenEnterForeground();

class GameApp;

// The GameApp the first start built, or null (also when another host owns the application).
GameApp* novarenStartedApplication();
// Destroys the GameApp the first start built (hosts at exit, tests between cases); the next
// start builds a fresh one.
void novarenShutdownApplication();
