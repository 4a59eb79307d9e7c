#pragma once
// The font the screens are drawn with: NanumGothic (Debian package fonts-nanum), its bold face for
// fonts named bold. One TrueType face is opened per pixel size and kept; kerning is off, so a
// line is exactly as wide as the sum of its characters' advances, the width the labels measure.

#include "platform/TextMetrics.hpp"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace nv::render {

// The installed NanumGothic, or empty when the package is missing.
std::string findKoreanFont();

class Fonts {
public:
    // Opens the font file (and its bold face next to it, "...Bold.ttf", when present); null with
    // the reason in `error` when the file cannot be used.
    static std::shared_ptr<Fonts> open(const std::string& regularFile, std::string& error);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    static bool isBold(const std::string& fontName);

    // Null when the size cannot be opened. Sizes below 1 count as 1.
    TTF_Font* face(int pixelSize, bool bold);
    // Advance of a character in pixels at a (fractional) size.
    float advance(char32_t codePoint, float pixelSize, bool bold);
    // The line in white, anti-aliased, on a transparent background (ARGB8888); null for an empty
    // line or when nothing can be drawn. The caller frees it.
    SDL_Surface* renderLine(const std::string& utf8, int pixelSize, bool bold);

    const std::string& file() const { return m_regular; }

private:
    Fonts() = default;
    std::string m_regular, m_bold;
    std::map<std::pair<int, bool>, TTF_Font*> m_faces;
    std::unordered_map<std::uint64_t, float> m_advances;   // (size, bold, code point) -> pixels
    bool m_ttfStarted = false;
};

// The engine's text metrics from the real font (see platform/TextMetrics.hpp).
class FontMetrics : public TextMetrics {
public:
    explicit FontMetrics(std::shared_ptr<Fonts> fonts) : m_fonts(std::move(fonts)) {}
    float advance(char32_t codePoint, float fontSize, const std::string& fontName) const override;

private:
    std::shared_ptr<Fonts> m_fonts;
};

} // namespace nv::render
