#pragma once
// Draws the engine's scene tree the way a phone shows it, with SDL's software renderer into an
// off-screen picture (screenshots, tests: no display needed) or onto a window's renderer.
//
//   std::string error;
//   auto r = nv::render::Renderer::createOffscreen(800, 480, {}, error);
//   r->drawFrame();                         // the running scene, text boxes above it
//   r->savePng("title.png", error);
//
// What is drawn: every visible node in the engine's drawing order (children with z < 0, the node,
// the other children; equal z by arrival) with its position, anchor, size, scale, rotation and
// flips; its own colour as tint and its displayed opacity (Node::getDisplayedOpacity: only the
// ancestors that pass opacity on count, colour is never inherited). Sprites show their picture or
// texture rectangle, colour layers their colour, labels their lines in the label's font size and
// alignment, number labels their glyphs, scroll and table views clip their content to the view,
// and the text boxes come last, above everything (masked text as dots).
//
// Pictures: with an art folder, "image/..." paths are read from it (PNG, JPG), stretched to the
// size the engine lays them out with. Otherwise, and for a picture the folder lacks, a placeholder
// of that size: a fill colour derived from the path (the same in every run), a thin darker border
// and the file name in small text.
//
// Text needs the Korean font (findKoreanFont); without it labels and names are left out.
// Coordinates: design points, scaled to the picture (800 x 480 design on 800 x 480 pixels is 1:1),
// origin bottom-left; pixelAt counts from the top-left corner, as picture files do.

#include "platform/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;

namespace nv {
class Node;
}

namespace nv::render {

class PictureQueue;

class Fonts;

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Pixel&) const = default;
};

struct RenderOptions {
    std::string artDir;     // real pictures by their paths; empty: placeholders only
    std::string fontFile;   // empty: findKoreanFont()
    bool text = true;       // false: no font is opened, text is left out
    bool caret = false;     // the text box being typed into shows a blinking caret (a window)
};

class Renderer {
public:
    static std::unique_ptr<Renderer> createOffscreen(int width, int height, const RenderOptions& options,
                                                     std::string& error);
    // Draws through a renderer someone else owns (a window's), whose logical size is
    // width x height; it must outlive this object.
    static std::unique_ptr<Renderer> createOn(SDL_Renderer* target, int width, int height,
                                              const RenderOptions& options, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears to black and draws the running scene with the text boxes above it.
    void drawFrame();
    // Clears to black and draws one tree as if it were the running scene.
    void drawTree(Node& root);

    int width() const;
    int height() const;
    bool hasText() const;
    // Off-screen pictures only (a window renderer answers a transparent black).
    Pixel pixelAt(int x, int y) const;
    bool savePng(const std::string& path, std::string& error) const;
    // The same, encoded and written on the queue's thread; only the copy of the pixels is done
    // here (see PictureQueue).
    bool savePngLater(PictureQueue& queue, const std::string& path, std::string& error) const;
    // The off-screen picture (null on a window).
    SDL_Surface* surface() const;
    // Bytes of pixels held by the pictures drawn so far (kept for later frames, within a cap).
    std::size_t cachedPictureBytes() const;

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The fill of a picture's placeholder: derived from the path alone, the same in every run.
Color3B placeholderColor(const std::string& path);

// A grid of pictures with a caption under each, at their full size, `columns` wide.
struct SheetEntry {
    std::string file;
    std::string caption;
};
bool writeContactSheet(const std::vector<SheetEntry>& entries, int columns, const std::string& out,
                       std::string& error, const std::string& fontFile = {});

} // namespace nv::render
