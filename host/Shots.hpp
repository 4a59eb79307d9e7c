#pragma once
// Pictures of the screen for the runner, drawn off-screen at 800 x 480 (no display needed).
//
//   shot FILE.png     the script's command: the screen as it is now
//   --shots DIR       also a numbered picture whenever the screen changes: a scene change, or a
//                     layer, form, popup or screen put up or taken down near the top of the
//                     scene tree; taken once the screen has held still for a moment of game
//                     time (forms slide in, popups grow), e.g. "DIR/0007_t0012.35_MainMenu.png"
//   --contact-sheet   the `shot` pictures of the run in one grid, each captioned with its name
//
// A relative FILE of `shot` goes into the --shots folder, else the current folder.

#include "platform/render/PngWriter.hpp"
#include "platform/render/Renderer.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Shots {
public:
    struct Options {
        std::string dir;            // --shots; empty: no automatic pictures
        std::string artDir;         // --art
        std::string contactSheet;   // --contact-sheet
    };

    explicit Shots(Options options);

    // Draws the screen and hands it to the picture writer's thread; the reason when it fails,
    // else empty. `saved` gets the path; the file is complete after flush().
    std::string save(const std::string& file, std::string& saved);
    // Waits until every picture is written; the first failure since the last flush.
    std::string flush();
    // After every frame: the automatic pictures.
    void afterFrame(double now, const std::string& sceneName);
    // Finishes the pictures and writes the contact sheet of the `shot` pictures (when asked
    // for); the reason when it fails.
    std::string finish();

    // Remembers a `shot` picture for the contact sheet.
    void noteNamed(const std::string& path) { m_named.push_back(path); }
    const std::vector<std::string>& named() const { return m_named; }
    const std::vector<std::string>& automatic() const { return m_automatic; }

    // How long the screen must hold still before its automatic picture, and the longest wait.
    static constexpr double kSettleSeconds = 0.4;
    static constexpr double kLongestWait = 1.5;

private:
    std::string ensureRenderer();
    std::uint64_t screenSignature() const;

    Options m_options;
    std::unique_ptr<nv::render::Renderer> m_renderer;
    std::unique_ptr<nv::render::PictureQueue> m_pictures;   // after the renderer: goes first
    std::vector<std::string> m_named;
    std::vector<std::string> m_automatic;
    std::uint64_t m_taken = 0;          // signature of the last automatic picture
    std::uint64_t m_seen = 0;           // signature at the previous frame
    double m_changedAt = -1;            // when the screen last changed (-1: nothing pending)
    double m_firstChangeAt = -1;
    int m_counter = 0;
    bool m_failed = false;              // a picture could not be made: no more automatic ones
};

} // namespace host
