/*
 * Finds a font file, opens it at the pixel sizes asked for, and measures and rasterises text with
 * it. Faces and character advances are cached on first use and kept until the Fonts object goes.
 * FontMetrics passes the engine's measuring requests to the same object the renderer draws with,
 * so layout and drawing share one source of widths.
 */
#include "platform/render/Fonts.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace nv::render {

namespace {
constexpr const char* kFontCandidates[] = {
    "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
    "/usr/local/share/fonts/truetype/nanum/NanumGothic.ttf",
};

// NanumGothic.ttf leads to NanumGothicBold.ttf in the same folder; an empty result means there is
// no such file.
std::string boldSibling(const std::string& regular)
{
    namespace fs = std::filesystem;
    fs::path p(regular);
    fs::path bold = p.parent_path() / (p.stem().string() + "Bold" + p.extension().string());
    std::error_code ec;
    return fs::is_regular_file(bold, ec) ? bold.string() : std::string();
}
} // namespace

std::string findKoreanFont()
{
    std::error_code ec;
    for (const char* candidate : kFontCandidates)
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    return {};
}

std::shared_ptr<Fonts> Fonts::open(const std::string& regularFile, std::string& error)
{
    std::shared_ptr<Fonts> fonts(new Fonts());
    if (TTF_Init() != 0) {
        error = std::string("the font library does not start: ") + TTF_GetError();
        return nullptr;
    }
    // Set only after TTF_Init succeeded, so the destructor balances exactly the start made here,
    // also when open() fails further down.
    fonts->m_ttfStarted = true;
    fonts->m_regular = regularFile;
    fonts->m_bold = boldSibling(regularFile);
    // Opening one size now proves the file usable; the face stays cached for later use.
    if (!fonts->face(16, false)) {
        error = "cannot open the font " + regularFile + ": " + TTF_GetError();
        return nullptr;
    }
    return fonts;
}

Fonts::~Fonts()
{
    // Faces must be closed while the library still runs, hence before TTF_Quit.
    for (auto& [key, face] : m_faces)
        if (face)
            TTF_CloseFont(face);
    m_faces.clear();
    if (m_ttfStarted)
        TTF_Quit();
}

bool Fonts::isBold(const std::string& fontName)
{
    std::string lower = fontName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("bold") != std::string::npos;
}

TTF_Font* Fonts::face(int pixelSize, bool bold)
{
    pixelSize = std::clamp(pixelSize, 1, 512);
    // Without a bold file, bold requests share the regular face and its cache entry.
    if (bold && m_bold.empty())
        bold = false;
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = m_faces.find(key); it != m_faces.end())
        return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? m_bold : m_regular).c_str(), pixelSize);
    if (f) {
        TTF_SetFontKerning(f, 0);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    // A failed size is stored as null too, so it is not tried again on every call.
    m_faces[key] = f;
    return f;
}

float Fonts::advance(char32_t codePoint, float pixelSize, bool bold)
{
    // Advances are measured at the whole size and scaled, so fractional sizes stay smooth.
    const int whole = std::max(1, static_cast<int>(std::lround(pixelSize)));
    // The size sits above bit 32, the bold flag in bit 32 and the code point below, so the parts
    // cannot overlap.
    const std::uint64_t key = (static_cast<std::uint64_t>(whole) << 33) | (static_cast<std::uint64_t>(bold) << 32) |
                              static_cast<std::uint64_t>(codePoint);
    float adv;
    if (auto it = m_advances.find(key); it != m_advances.end()) {
        adv = it->second;
    } else {
        int a = 0;
        TTF_Font* f = face(whole, bold);
        if (!f || TTF_GlyphMetrics32(f, static_cast<Uint32>(codePoint), nullptr, nullptr, nullptr, nullptr, &a) != 0)
            a = 0;
        adv = static_cast<float>(a);
        m_advances.emplace(key, adv);
    }
    // At size 10.4 the face is measured at 10; an advance of 5 pixels then becomes 5.2.
    return adv * pixelSize / static_cast<float>(whole);
}

SDL_Surface* Fonts::renderLine(const std::string& utf8, int pixelSize, bool bold)
{
    if (utf8.empty())
        return nullptr;
    TTF_Font* f = face(pixelSize, bold);
    if (!f)
        return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s)
        return nullptr;
    // Callers can rely on one pixel format; if the conversion fails the result is null and the
    // first surface is already freed.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = converted;
    }
    return s;
}

float FontMetrics::advance(char32_t codePoint, float fontSize, const std::string& fontName) const
{
    return m_fonts->advance(codePoint, fontSize, Fonts::isBold(fontName));
}

} // namespace nv::render
