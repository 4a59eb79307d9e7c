// The game in a desktop window: drawn every frame, the mouse as the finger, Escape as the phone's
// back key, the keyboard typing into the focused text box (a syllable being composed shows in it). The window starts at 800 x 480 and
// may be resized; the picture keeps its aspect (bars fill the rest).

#include "Window.hpp"

#include "Client.hpp"
#include "Replay.hpp"

#include "platform/Director.hpp"
#include "platform/EditBox.hpp"
#include "platform/render/Renderer.hpp"

#include <SDL.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace host {

namespace {

constexpr int kWidth = 800, kHeight = 480;
constexpr int kFinger = 0;

// SDL's own pieces, released in reverse order whatever way the window loop ends.
struct WindowParts {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool started = false;
    ~WindowParts()
    {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

} // namespace

// SDL scales mouse positions to the logical picture (800 x 480, y down); the game wants design
// points, y up.
nv::Vec2 WindowInput::designPoint(int x, int y)
{
    return {static_cast<float>(x), static_cast<float>(kHeight - y)};
}

bool WindowInput::handle(const SDL_Event& e)
{
    nv::Director& director = nv::Director::instance();
    switch (e.type) {
    case SDL_QUIT:
        return false;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !m_fingerDown) {
            m_fingerDown = true;
            director.getTouchDispatcher().touchBegan(kFinger, designPoint(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_fingerDown)
            director.getTouchDispatcher().touchMoved(kFinger, designPoint(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && m_fingerDown) {
            m_fingerDown = false;
            director.getTouchDispatcher().touchEnded(kFinger, designPoint(e.button.x, e.button.y));
        }
        break;
    case SDL_TEXTINPUT:
        if (nv::EditBox* box = director.getFocusedEditBox())
            box->insertText(e.text.text);
        break;
    case SDL_TEXTEDITING:
        // A Hangul keyboard composes a syllable before typing it: show it while it grows.
        if (nv::EditBox* box = director.getFocusedEditBox())
            box->setComposition(e.edit.text);
        break;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
            // One back per press: a held key repeats, and each back would open or close a dialog.
            if (!e.key.repeat)
                director.getKeypadDispatcher().dispatchBackClicked();
        } else if (nv::EditBox* box = director.getFocusedEditBox()) {
            // While a syllable is being composed its keyboard owns backspace and return (they
            // shorten or finish the syllable): acting on them too would also cut the typed text.
            if (!box->getComposition().empty())
                break;
            if (e.key.keysym.sym == SDLK_BACKSPACE)
                box->deleteBackward();
            else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                box->pressReturn();
        }
        break;
    default:
        break;
    }
    return true;
}

int Client::runWindow()
{
    return runWindowLoop(nullptr);
}

// Watching a replay: it plays at the recorded speed; Space pauses and resumes, the right arrow
// (or N) steps one frame while paused, Escape or closing the window ends it. The mouse and
// keyboard do not reach the game: the file is its only input.
bool Client::replayWindowEvent(const SDL_Event& e, bool& paused, bool& stepOne)
{
    if (e.type == SDL_QUIT)
        return false;
    if (e.type != SDL_KEYDOWN)
        return true;
    switch (e.key.keysym.sym) {
    case SDLK_ESCAPE:
        return false;
    case SDLK_SPACE:
        if (!e.key.repeat) {
            paused = !paused;
            m_events.note(paused ? "replay paused at frame " + std::to_string(m_replayer->frame())
                                 : "replay resumed");
        }
        break;
    case SDLK_RIGHT:
    case SDLK_n:
        stepOne = paused;
        break;
    default:
        break;
    }
    return true;
}

int Client::runWindowLoop(const std::optional<std::uint32_t>* replayUntil)
{
    m_realTime = true;
    WindowParts parts;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::cerr << "novaren-client: no window: " << SDL_GetError() << '\n';
        return 2;
    }
    parts.started = true;
    parts.window = SDL_CreateWindow("Novaren", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                    SDL_WINDOW_RESIZABLE);
    if (!parts.window) {
        std::cerr << "novaren-client: no window: " << SDL_GetError() << '\n';
        return 2;
    }
    parts.renderer = SDL_CreateRenderer(parts.window, -1, SDL_RENDERER_ACCELERATED);
    if (!parts.renderer)
        parts.renderer = SDL_CreateRenderer(parts.window, -1, SDL_RENDERER_SOFTWARE);
    if (!parts.renderer) {
        std::cerr << "novaren-client: no renderer for the window: " << SDL_GetError() << '\n';
        return 2;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RenderSetLogicalSize(parts.renderer, kWidth, kHeight);
    nv::render::RenderOptions options;
    options.artDir = m_options.artDir;
    options.caret = true;
    std::string error;
    auto drawer = nv::render::Renderer::createOn(parts.renderer, kWidth, kHeight, options, error);
    if (!drawer) {
        std::cerr << "novaren-client: " << error << '\n';
        return 2;
    }
    SDL_StartTextInput();

    WindowInput input;
    bool closed = false;
    bool paused = false;
    Replayer::Host replayHost;
    auto lastStep = std::chrono::steady_clock::now();
    if (replayUntil) {
        replayHost.step = [&](double dt) {
            // The recorded speed: each step waits out the length it had.
            std::this_thread::sleep_until(lastStep + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(dt)));
            lastStep = std::chrono::steady_clock::now();
            replayStep(dt);
        };
        replayHost.restart = [this](std::string& why) { return restart(why); };
    }
    while (!closed && !ended()) {
        SDL_Event e;
        if (replayUntil) {
            bool stepOne = false;
            while (SDL_PollEvent(&e))
                closed = !replayWindowEvent(e, paused, stepOne) || closed;
            if (m_replayer->outcome() == Replayer::Outcome::Running && (!paused || stepOne)) {
                if (stepOne)
                    lastStep = std::chrono::steady_clock::now();
                m_replayer->advance(replayHost, *replayUntil);
                if (m_replayer->outcome() != Replayer::Outcome::Running) {
                    // Stays on the screen where it stopped until the window is closed.
                    m_events.note(m_replayer->message());
                    paused = true;
                }
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        } else {
            while (SDL_PollEvent(&e))
                closed = !input.handle(e) || closed;
            step();   // a real-time frame, and the automatic pictures like any run
        }
        drawer->drawFrame();
        SDL_RenderPresent(parts.renderer);
    }
    SDL_StopTextInput();
    drawer.reset();   // its textures belong to the window's renderer
    if (s_stop)
        return 130;
    if (replayUntil && m_replayer->outcome() == Replayer::Outcome::Diverged) {
        std::cerr << "novaren-client: the replay parted ways with the recording at " << m_replayer->message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace host
