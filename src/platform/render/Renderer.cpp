/*
 * Draws a tree of nodes with SDL, saves the result as PNG, and joins saved pictures into contact
 * sheets. A frame runs begin(), visit() from the root, then end(). visit() multiplies each node's
 * transform onto its parent's and draws the node between its children of negative and of other z
 * order, but only collects text boxes, which end() draws last. Pictures go through image() and
 * text through textLine(), and both end in quad(), which picks the SDL call that suits the
 * transform. Textures are cached in two maps stamped with the frame of last use, and trimmed only
 * after a frame because drawing holds references into them.
 */
#include "platform/render/Renderer.hpp"
#include "platform/render/PngWriter.hpp"

#include "platform/render/Fonts.hpp"

#include "platform/Content.hpp"
#include "platform/Image.hpp"
#include "platform/Director.hpp"
#include "platform/EditBox.hpp"
#include "platform/Label.hpp"
#include "platform/Layer.hpp"
#include "platform/ScrollView.hpp"
#include "platform/Sprite.hpp"
#include "platform/Utf8.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace nv::render {

namespace {

// Placeholder names are drawn this size (pixels), and left out of pictures too small for them.
constexpr int kNameSize = 11;
// Text rasterised once is kept this many frames after its last use.
constexpr std::uint64_t kTextKeepFrames = 300;
// Below this many lines nothing is dropped. Above it only lines unused for kTextKeepFrames go, so
// the cache may stay larger than this.
constexpr std::size_t kTextCacheSoftLimit = 1500;
// Pictures (art or placeholders) drawn in earlier frames are kept up to this many bytes of
// pixels, the longest unused let go first: a session's every screen would otherwise stay in
// memory (each full-screen background is 1.5 MB), and remaking one is a fill and a caption.
constexpr std::size_t kPictureCacheBytes = 8u << 20;
// Frames the caret shows, then hides (about half a second each at 60 frames a second).
constexpr std::uint64_t kCaretFrames = 32;

// Gives the same value on every run, which std::hash does not promise, so a placeholder keeps its
// colour from one session to the next. The multiplication is meant to wrap at 32 bits.
std::uint32_t fnv1a(const std::string& s)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Takes the hue in degrees from 0 up to 360, saturation and value from 0 to 1. For 120, 0.5, 0.8:
// c is 0.4, x is 0 and m is 0.4, which gives 102, 204, 102.
Color3B hsv(float h, float s, float v)
{
    const float c = v * s;
    const float hp = h / 60.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    if (hp < 1) { r = c; g = x; }
    else if (hp < 2) { r = x; g = c; }
    else if (hp < 3) { g = c; b = x; }
    else if (hp < 4) { g = x; b = c; }
    else if (hp < 5) { r = x; b = c; }
    else { r = c; b = x; }
    const float m = v - c;
    auto byte = [m](float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f + m, 0.0f, 1.0f) * 255.0f)); };
    return {byte(r), byte(g), byte(b)};
}

// The weights add up to 1000, so the threshold stands for a grey of 140: grey 140 still counts as
// dark, 141 as light.
bool isLight(Color3B c)
{
    return 299 * c.r + 587 * c.g + 114 * c.b > 140000;
}

// Design points to picture pixels: y flips (the picture's origin is its top-left corner).
AffineTransform designToPixels(float sx, float sy, float pictureHeight)
{
    // At scale 1 and a height of 480, y = 480 lands on row 0 and y = 0 on 480. An upright node
    // therefore has a negative d, which quad() and image() rely on when they decide about flips.
    return {sx, 0, 0, -sy, 0, pictureHeight};
}

// The art may have another resolution than the layout size. image() turns layout units into
// texture pixels by the ratio of the two.
struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;      // pixels of the texture
    Size layout;                    // the size the engine lays the picture out with
    bool opaque = false;
    bool placeholder = false;
    Color3B fill;                   // placeholders
    std::uint64_t lastUsed = 0;     // the frame that last drew it
};

// An entry without a texture is kept on purpose: it remembers that the line could not be drawn, so
// it is not tried again at every use.
struct TextEntry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
};

// Rounds the edges, not the size, so neighbours that share an edge leave no gap: 0 to 10.4 and
// 10.4 to 20.8 become 0 to 10 and 10 to 21. The corners may come in either order, as they do when
// y flips.
SDL_Rect toRect(float x0, float y0, float x1, float y1)
{
    const int l = static_cast<int>(std::floor(std::min(x0, x1) + 0.5f));
    const int t = static_cast<int>(std::floor(std::min(y0, y1) + 0.5f));
    const int r = static_cast<int>(std::floor(std::max(x0, x1) + 0.5f));
    const int b = static_cast<int>(std::floor(std::max(y0, y1) + 0.5f));
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

// Rectangles that do not overlap give all zeros, so callers can test the width and height.
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b)
{
    SDL_Rect out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &out))
        return {0, 0, 0, 0};
    return out;
}

} // namespace

Color3B placeholderColor(const std::string& path)
{
    const std::uint32_t h = fnv1a(path);
    const float hue = static_cast<float>(h % 360u);
    const float sat = 0.30f + static_cast<float>((h >> 9) % 36u) / 100.0f;
    const float val = 0.50f + static_cast<float>((h >> 17) % 40u) / 100.0f;
    return hsv(hue, sat, val);
}

// ---- The renderer ------------------------------------------------------------------------------

struct Renderer::Impl {
    SDL_Renderer* renderer = nullptr;
    // Set by createOffscreen() only; a renderer passed to createOn() stays the host's.
    bool ownsRenderer = false;
    // Null when drawing on the host's renderer, and then there are no pixels to read back or save.
    SDL_Surface* target = nullptr;   // off-screen picture, owned
    int width = 0, height = 0;
    RenderOptions options;
    std::shared_ptr<Fonts> fonts;

    // Keyed by path plus a suffix for variants; see picture().
    std::unordered_map<std::string, Texture> textures;
    // Grows by four bytes a pixel in picture() and shrinks in trimPictureCache(). Any other place
    // that adds or drops a texture must keep it in step.
    std::size_t pictureBytes = 0;   // pixels of the textures above
    std::unordered_map<std::string, TextEntry> texts;
    std::uint64_t frame = 0;

    // Per frame.
    AffineTransform toPixels;
    float pixelScale = 1;
    // Text boxes met by visit(), with their node-to-pixel transforms. The pointers are not owned
    // and are dropped when the frame ends.
    std::vector<std::pair<EditBox*, AffineTransform>> boxes;
    // A copy of the clip rectangle SDL is using, in pixels, so that callers can save it and put it
    // back.
    SDL_Rect clip{0, 0, 0, 0};

    // The order matters: the textures belong to the renderer and must go before it, and the
    // software renderer draws into the target surface, so that is freed after it.
    ~Impl()
    {
        for (auto& [path, t] : textures)
            if (t.texture)
                SDL_DestroyTexture(t.texture);
        for (auto& [key, t] : texts)
            if (t.texture)
                SDL_DestroyTexture(t.texture);
        textures.clear();
        texts.clear();
        if (ownsRenderer && renderer)
            SDL_DestroyRenderer(renderer);
        if (target)
            SDL_FreeSurface(target);
        fonts.reset();
    }

    bool start(std::string& error)
    {
        // Never undone: the image library's quit is not counted, and other pictures may be open.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        if (options.text) {
            const std::string file = options.fontFile.empty() ? findKoreanFont() : options.fontFile;
            if (!file.empty()) {
                std::string fontError;
                fonts = Fonts::open(file, fontError);
                // Only a font the caller named is worth failing for. When the installed one cannot
                // be opened, `fonts` stays null and the screens are drawn without text.
                if (!fonts && !options.fontFile.empty()) {
                    error = fontError;
                    return false;
                }
            } else if (!options.fontFile.empty()) {
                error = "no font file " + options.fontFile;
                return false;
            }
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        return true;
    }

    // ---- Textures ------------------------------------------------------------------------------

    SDL_Texture* upload(SDL_Surface* s)
    {
        // The surface remains the caller's to free, whether or not a texture could be made.
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
        if (t)
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    // A picture received at run time: its own pixels, whatever the art folder holds.
    static SDL_Surface* loadReceived(const std::string& path)
    {
        std::shared_ptr<const Image> image = Content::picture(path);
        if (!image || image->width() <= 0 || image->height() <= 0)
            return nullptr;
        // RGBA32 means the bytes red, green, blue, alpha in memory on any machine, the layout the
        // rows are copied in.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image->width(), image->height(), 32, SDL_PIXELFORMAT_RGBA32);
        if (!s)
            return nullptr;
        const auto& pixels = image->pixels();
        const std::size_t row = static_cast<std::size_t>(image->width()) * 4;
        // Copied row by row because SDL may pad a surface's rows, while the picture's own rows are
        // packed.
        for (int y = 0; y < image->height(); ++y)
            std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                        pixels.data() + static_cast<std::size_t>(y) * row, row);
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        return converted;
    }

    // A received picture wins over a file of the same path in the art folder. Null means neither
    // exists or can be read, and picture() then makes a placeholder. The caller frees the surface.
    SDL_Surface* loadArt(const std::string& path, bool& opaque)
    {
        if (SDL_Surface* received = loadReceived(path)) {
            opaque = false;
            return received;
        }
        if (options.artDir.empty() || path.empty())
            return nullptr;
        const std::filesystem::path file = std::filesystem::path(options.artDir) / path;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            return nullptr;
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded)
            return nullptr;
        // Opaque pictures may be copied without blending. A palette can hold transparent entries,
        // so paletted files are not counted as opaque.
        opaque = !SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) && loaded->format->palette == nullptr;
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        return converted;
    }

    SDL_Surface* makePlaceholder(const std::string& path, Size size, Color3B fill)
    {
        // The lower limit gives a surface even for a size of zero, and the upper one bounds the
        // memory a wrong size could ask for.
        const int w = std::clamp(static_cast<int>(std::lround(size.width)), 1, 4096);
        const int h = std::clamp(static_cast<int>(std::lround(size.height)), 1, 4096);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s)
            return nullptr;
        // The border is the fill at 11/20 of its brightness: 200 becomes 110.
        const Uint32 border = SDL_MapRGBA(s->format, static_cast<Uint8>(fill.r * 11 / 20), static_cast<Uint8>(fill.g * 11 / 20),
                                          static_cast<Uint8>(fill.b * 11 / 20), 255);
        SDL_FillRect(s, nullptr, border);
        // The whole surface already has the border colour, so filling the inside leaves a
        // one-pixel frame. Pictures of two pixels or less stay all border.
        if (w > 2 && h > 2) {
            const SDL_Rect inner{1, 1, w - 2, h - 2};
            SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, fill.r, fill.g, fill.b, 255));
        }
        if (fonts && !path.empty() && h >= kNameSize + 2 && w >= 16) {
            std::string name = std::filesystem::path(path).filename().string();
            SDL_Surface* text = fonts->renderLine(name, kNameSize, false);
            if (text && text->w > w - 4) {
                // Too wide: the name without its extension, and cut at the picture's edge.
                SDL_FreeSurface(text);
                text = fonts->renderLine(std::filesystem::path(path).stem().string(), kNameSize, false);
            }
            if (text) {
                // The line comes in white, so multiplying it by 0 or by 255 gives black or white
                // ink.
                const Uint8 ink = isLight(fill) ? 0 : 255;
                SDL_SetSurfaceColorMod(text, ink, ink, ink);
                SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
                // Centred, but never starting left of pixel 2, so a name that is too long loses
                // its end and not its beginning: 60 pixels of text in a picture of 40 would start
                // at -10 and start at 2 instead.
                SDL_Rect at{std::max(2, (w - text->w) / 2), (h - text->h) / 2, text->w, text->h};
                SDL_BlitSurface(text, nullptr, s, &at);
                SDL_FreeSurface(text);
            }
        }
        return s;
    }

    // Turns a 32-bit surface over in place (SDL_FLIP_HORIZONTAL and/or SDL_FLIP_VERTICAL).
    static void flipPixels(SDL_Surface* s, int flip)
    {
        auto* rows = static_cast<std::uint8_t*>(s->pixels);
        // The pitch is in bytes, so the row is found on the byte pointer before it is read as
        // pixels.
        auto row = [&](int y) { return reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * s->pitch); };
        if (flip & SDL_FLIP_HORIZONTAL)
            for (int y = 0; y < s->h; ++y)
                std::reverse(row(y), row(y) + s->w);
        if (flip & SDL_FLIP_VERTICAL)
            for (int top = 0, bottom = s->h - 1; top < bottom; ++top, --bottom)
                std::swap_ranges(row(top), row(top) + s->w, row(bottom));
    }

    // `named`: a placeholder shows the file name (not behind a text box's own text). `flip`: the
    // picture turned over, kept as a picture of its own: the software renderer turns a picture
    // over at every draw through its slowest path, and a battle draws several turned ships.
    const Texture& picture(const std::string& path, bool named = true, int flip = SDL_FLIP_NONE)
    {
        // The suffixes keep variants of one path apart: a newline marks a placeholder without its
        // name, and \x01 with a digit the turned copies. "ship.png" turned horizontally is stored
        // under "ship.png", \x01 and "1".
        std::string key = named ? path : path + '\n';
        if (flip != SDL_FLIP_NONE)
            key += {'\x01', static_cast<char>('0' + flip)};
        if (auto it = textures.find(key); it != textures.end()) {
            it->second.lastUsed = frame;
            return it->second;
        }
        Texture t;
        t.lastUsed = frame;
        t.layout = path.empty() ? Size{0, 0} : Content::imageSize(path);
        bool opaque = false;
        SDL_Surface* s = loadArt(path, opaque);
        if (s) {
            t.opaque = opaque;
        } else {
            t.placeholder = true;
            t.fill = placeholderColor(path);
            t.opaque = true;
            s = makePlaceholder(named ? path : std::string(), t.layout, t.fill);
        }
        if (s && flip != SDL_FLIP_NONE)
            flipPixels(s, flip);
        // If no surface or texture could be made, the entry is stored all the same with a null
        // texture. image() skips it, and the load is not repeated at each draw.
        if (s) {
            t.width = s->w;
            t.height = s->h;
            t.texture = upload(s);
            SDL_FreeSurface(s);
            if (t.texture)
                pictureBytes += static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4;
        }
        // Inserting into an unordered_map does not move its elements, so a caller may hold this
        // reference while further pictures are loaded. Erasing would end it, hence the trimming
        // between frames.
        return textures.emplace(key, t).first->second;
    }

    const TextEntry* text(const std::string& line, int pixelSize, bool bold)
    {
        if (!fonts || line.empty())
            return nullptr;
        // The mark after the size keeps keys apart: size 16 with "a" gives "16|a", while size 1
        // with "6|a" gives "1|6|a".
        std::string key = std::to_string(pixelSize) + (bold ? "b|" : "|") + line;
        if (auto it = texts.find(key); it != texts.end()) {
            it->second.lastUsed = frame;
            return it->second.texture ? &it->second : nullptr;
        }
        TextEntry e;
        e.lastUsed = frame;
        if (SDL_Surface* s = fonts->renderLine(line, pixelSize, bold)) {
            e.width = s->w;
            e.height = s->h;
            e.texture = upload(s);
            SDL_FreeSurface(s);
        }
        // Stored even when drawing failed, so the null answer comes from the cache next time. The
        // returned pointer lasts until trimTextCache() drops the entry.
        auto& stored = texts.emplace(std::move(key), e).first->second;
        return stored.texture ? &stored : nullptr;
    }

    // Between frames only: picture() hands out references into the map.
    void trimPictureCache()
    {
        if (pictureBytes <= kPictureCacheBytes)
            return;
        std::vector<std::pair<std::uint64_t, std::string>> old;
        // Pictures used in the frame just drawn are never candidates, so a screen that needs more
        // than the limit keeps its textures instead of remaking them every frame. Five backgrounds
        // of 800 x 480 take 7680000 bytes and fit; a sixth passes the limit.
        for (const auto& [key, t] : textures)
            if (t.lastUsed < frame && t.texture)
                old.emplace_back(t.lastUsed, key);
        // Sorts by frame first, so the longest unused come first; the key only breaks ties.
        std::sort(old.begin(), old.end());
        for (const auto& [used, key] : old) {
            if (pictureBytes <= kPictureCacheBytes)
                break;
            auto it = textures.find(key);
            pictureBytes -= static_cast<std::size_t>(it->second.width) * static_cast<std::size_t>(it->second.height) * 4;
            SDL_DestroyTexture(it->second.texture);
            textures.erase(it);
        }
    }

    void trimTextCache()
    {
        if (texts.size() < kTextCacheSoftLimit)
            return;
        for (auto it = texts.begin(); it != texts.end();) {
            // The stamps come from this frame or an earlier one, so the unsigned subtraction
            // cannot wrap.
            if (frame - it->second.lastUsed > kTextKeepFrames) {
                if (it->second.texture)
                    SDL_DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---- Primitives ----------------------------------------------------------------------------

    // A textured quad: node-space rectangle `r` (bottom-left origin) under transform `t` (node to
    // pixels), showing the texture's pixel rectangle `src` (top-left origin).
    void quad(SDL_Texture* tex, bool opaque, SDL_Rect src, const Rect& r, const AffineTransform& t, Color3B tint,
              std::uint8_t alpha, bool flipX, bool flipY)
    {
        // Nothing visible would come out of these cases, and the code below divides by sizes and
        // lengths taken from the same values.
        if (!tex || alpha == 0 || src.w <= 0 || src.h <= 0 || r.size.width <= 0 || r.size.height <= 0)
            return;
        if (std::fabs(t.b) < 1e-4f && std::fabs(t.c) < 1e-4f) {
            // Axis-aligned (nearly every node): a plain blit, flipped where the axes turn.
            const float x0 = t.a * r.minX() + t.tx, x1 = t.a * r.maxX() + t.tx;
            const float y0 = t.d * r.minY() + t.ty, y1 = t.d * r.maxY() + t.ty;
            const SDL_Rect dst = toRect(x0, y0, x1, y1);
            if (dst.w <= 0 || dst.h <= 0)
                return;
            int flip = SDL_FLIP_NONE;
            // A mirrored axis and a flipped sprite cancel each other, so only one of the two alone
            // turns the picture.
            if ((t.a < 0) != flipX)
                flip |= SDL_FLIP_HORIZONTAL;
            // The texture's top row belongs at the node's top edge (y1), which is above y0 on the
            // picture when d < 0.
            if ((t.d > 0) != flipY)
                flip |= SDL_FLIP_VERTICAL;
            // Tint and alpha stay with the texture, and several nodes may share one, so they are
            // set again at each draw.
            SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(tex, alpha);
            // An opaque picture at full alpha covers what lies below it, so blending would be
            // wasted work.
            SDL_SetTextureBlendMode(tex, opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            if (flip == SDL_FLIP_NONE)
                SDL_RenderCopy(renderer, tex, &src, &dst);
            else
                SDL_RenderCopyEx(renderer, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
            return;
        }
        const float len1 = std::hypot(t.a, t.b), len2 = std::hypot(t.c, t.d);
        // The axes count as perpendicular when their dot product is under a thousandth of the
        // product of their lengths; the length tests keep collapsed axes out.
        if (len1 > 1e-6f && len2 > 1e-6f && std::fabs(t.a * t.c + t.b * t.d) < 1e-3f * len1 * len2) {
            // Turned but not sheared: a rotated blit. (The software renderer's triangles mis-map
            // quads turned by a right angle.) On the picture, y points down: the texture's
            // downward axis is the node's y axis reversed, and it lies a quarter turn clockwise
            // from the x axis unless the node is mirrored.
            const Vec2 centre = t.apply(Vec2{r.midX(), r.midY()});
            const float w = len1 * r.size.width, h = len2 * r.size.height;
            // The rectangle is given unturned around the node's centre. With a null pivot SDL
            // turns it about its own middle, so the centre stays where the transform put it.
            const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
            // SDL wants degrees clockwise, and with y pointing down atan2 gives just that. A node
            // turned a quarter counter-clockwise has a = 0 and b = -1, which gives -90.
            const double angle = std::atan2(static_cast<double>(t.b), static_cast<double>(t.a)) * 180.0 / 3.14159265358979323846;
            // The sign tells on which side of the x axis the downward axis lies. For a quarter
            // turn with a = 0, b = -1, c = -1, d = 0 the sum is 1, so the node is not mirrored.
            const bool mirrored = (-t.c) * (-t.b) + (-t.d) * t.a < 0;   // (down axis) . perp(x axis)
            int flip = SDL_FLIP_NONE;
            if (flipX)
                flip |= SDL_FLIP_HORIZONTAL;
            // The angle follows the x axis, so a mirrored node has only its y axis left to
            // correct, and that is a vertical flip.
            if (mirrored != flipY)
                flip |= SDL_FLIP_VERTICAL;
            SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(tex, alpha);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_RenderCopyExF(renderer, tex, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
            return;
        }
        // Sheared or collapsed quads are drawn as two triangles, with texture positions given as
        // fractions of the whole texture.
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        float u0 = static_cast<float>(src.x) / static_cast<float>(tw);
        float u1 = static_cast<float>(src.x + src.w) / static_cast<float>(tw);
        float vTop = static_cast<float>(src.y) / static_cast<float>(th);
        float vBottom = static_cast<float>(src.y + src.h) / static_cast<float>(th);
        if (flipX)
            std::swap(u0, u1);
        if (flipY)
            std::swap(vTop, vBottom);
        const SDL_Color c{tint.r, tint.g, tint.b, alpha};
        auto vertex = [&](float x, float y, float u, float v) {
            const Vec2 p = t.apply(Vec2{x, y});
            return SDL_Vertex{{p.x, p.y}, c, {u, v}};
        };
        // The node's bottom edge takes the lower edge of the texture part, because node y points
        // up and texture y points down.
        const SDL_Vertex v[4] = {vertex(r.minX(), r.minY(), u0, vBottom), vertex(r.maxX(), r.minY(), u1, vBottom),
                                 vertex(r.maxX(), r.maxY(), u1, vTop), vertex(r.minX(), r.maxY(), u0, vTop)};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        // The vertices already carry tint and alpha. What an earlier draw left on the texture
        // would otherwise be multiplied in a second time.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, tex, v, 4, idx, 6);
    }

    void fill(const Rect& r, const AffineTransform& t, Color3B color, std::uint8_t alpha)
    {
        if (alpha == 0 || r.size.width <= 0 || r.size.height <= 0)
            return;
        if (std::fabs(t.b) < 1e-4f && std::fabs(t.c) < 1e-4f) {
            const SDL_Rect dst = toRect(t.a * r.minX() + t.tx, t.d * r.minY() + t.ty, t.a * r.maxX() + t.tx,
                                        t.d * r.maxY() + t.ty);
            SDL_SetRenderDrawBlendMode(renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, alpha);
            SDL_RenderFillRect(renderer, &dst);
            // Put back because the rest of the frame expects blending: SDL_RenderGeometry without
            // a texture, used below for turned rectangles, follows the renderer's draw mode.
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            return;
        }
        const SDL_Color c{color.r, color.g, color.b, alpha};
        auto vertex = [&](float x, float y) {
            const Vec2 p = t.apply(Vec2{x, y});
            return SDL_Vertex{{p.x, p.y}, c, {0, 0}};
        };
        const SDL_Vertex v[4] = {vertex(r.minX(), r.minY()), vertex(r.maxX(), r.minY()), vertex(r.maxX(), r.maxY()),
                                 vertex(r.minX(), r.maxY())};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer, nullptr, v, 4, idx, 6);
    }

    // A picture's part (`rect` in the engine's layout units, top-left origin) on node rectangle r.
    void image(const std::string& path, const Rect& part, const Rect& r, const AffineTransform& t, Color3B tint,
               std::uint8_t alpha, bool flipX, bool flipY, bool named = true)
    {
        // An axis-aligned picture that ends up turned over is drawn from its turned copy, the
        // part taken from the mirrored place, with nothing left to turn (as quad() decides it).
        int flip = SDL_FLIP_NONE;
        // The tests must match those in quad(). Turned or sheared nodes keep `flip` at none here
        // and leave the turning to quad().
        if (std::fabs(t.b) < 1e-4f && std::fabs(t.c) < 1e-4f) {
            if ((t.a < 0) != flipX)
                flip |= SDL_FLIP_HORIZONTAL;
            if ((t.d > 0) != flipY)
                flip |= SDL_FLIP_VERTICAL;
        }
        const Texture& tex = picture(path, named, flip);
        if (!tex.texture || tex.layout.width <= 0 || tex.layout.height <= 0)
            return;
        // Texture pixels per layout unit: a texture 200 wide laid out as 100 gives 2, so a part
        // from 10 to 30 is read from pixels 20 to 60.
        const float kx = static_cast<float>(tex.width) / tex.layout.width;
        const float ky = static_cast<float>(tex.height) / tex.layout.height;
        SDL_Rect src = toRect(part.minX() * kx, part.minY() * ky, part.maxX() * kx, part.maxY() * ky);
        const SDL_Rect whole{0, 0, tex.width, tex.height};
        // Keeps a part that reaches past the picture from reading outside the texture; if nothing
        // is left, quad() draws nothing.
        src = intersect(src, whole);
        if (flip == SDL_FLIP_NONE) {
            quad(tex.texture, tex.opaque, src, r, t, tint, alpha, flipX, flipY);
            return;
        }
        // In the turned copy the part lies at the mirrored place: in a texture 100 wide, a part at
        // 10 with width 20 is found at 70.
        if (flip & SDL_FLIP_HORIZONTAL)
            src.x = tex.width - (src.x + src.w);
        if (flip & SDL_FLIP_VERTICAL)
            src.y = tex.height - (src.y + src.h);
        // These flags equal the transform's own mirroring, so both comparisons in quad() come out
        // as no flip. The copy is already turned, and passing flipX and flipY would turn it again.
        quad(tex.texture, tex.opaque, src, r, t, tint, alpha, t.a < 0, t.d > 0);
    }

    // The text scale of a transform: how many pixels one design point becomes.
    static float scaleOf(const AffineTransform& t)
    {
        // The root of the determinant, which is the geometric mean of both scales and is not
        // changed by turning: scales of 1 and 4 give 2.
        return std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
    }

    // One line of text with its left edge at x and its box's bottom at y (node space), `band`
    // points high; the glyphs are centred in the band.
    void textLine(const std::string& line, float fontSize, bool bold, float x, float y, float band,
                  const AffineTransform& t, Color3B color, std::uint8_t alpha, float* widthOut = nullptr)
    {
        // The lower limit avoids dividing by zero below when a node is scaled down to nothing.
        const float s = std::max(0.05f, scaleOf(t));
        // Text is rasterised at its final size in pixels instead of being stretched, so it stays
        // sharp: size 20 at scale 1.5 is drawn at 30 pixels.
        const int px = std::max(1, static_cast<int>(std::lround(fontSize * s)));
        const TextEntry* e = text(line, px, bold);
        if (widthOut)
            *widthOut = e ? static_cast<float>(e->width) / s : 0.0f;
        if (!e)
            return;
        // Back from pixels to node units, since quad() applies the transform again.
        const float w = static_cast<float>(e->width) / s;
        const float h = static_cast<float>(e->height) / s;
        const Rect r{x, y + (band - h) / 2, w, h};
        quad(e->texture, false, SDL_Rect{0, 0, e->width, e->height}, r, t, color, alpha, false, false);
    }

    // Must choose the size exactly as textLine() does, or aligned text would be off. The line is
    // rasterised into the cache here, so the textLine() that follows finds it ready.
    float lineWidth(const std::string& line, float fontSize, bool bold, const AffineTransform& t)
    {
        const float s = std::max(0.05f, scaleOf(t));
        const int px = std::max(1, static_cast<int>(std::lround(fontSize * s)));
        const TextEntry* e = text(line, px, bold);
        return e ? static_cast<float>(e->width) / s : 0.0f;
    }

    // ---- Nodes ---------------------------------------------------------------------------------

    void drawLabel(const Label& l, const AffineTransform& t, std::uint8_t alpha)
    {
        const auto& lines = l.getLines();
        const Size box = l.getContentSize();
        const float lh = l.getLineHeight();
        const float total = lh * static_cast<float>(lines.size());
        float top = box.height;
        switch (l.getVerticalAlignment()) {
        case TextVAlignment::Top: top = box.height; break;
        // In a box 100 high, two lines of 20 start at 70 and end at 30. Text taller than its box
        // runs over both edges equally.
        case TextVAlignment::Center: top = box.height - (box.height - total) / 2; break;
        case TextVAlignment::Bottom: top = total; break;
        }
        const bool bold = Fonts::isBold(l.getFontName());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // An empty line is not drawn but keeps its place, because the positions below come
            // from the line's index.
            if (line.empty())
                continue;
            const float w = lineWidth(line, l.getFontSize(), bold, t);
            float x = 0;
            if (l.getHorizontalAlignment() == TextHAlignment::Center)
                x = (box.width - w) / 2;
            else if (l.getHorizontalAlignment() == TextHAlignment::Right)
                x = box.width - w;
            const float bottom = top - lh * static_cast<float>(i + 1);
            textLine(line, l.getFontSize(), bold, x, bottom, lh, t, l.getColor(), alpha);
        }
    }

    void drawAtlas(const LabelAtlas& l, const AffineTransform& t, std::uint8_t alpha)
    {
        const float gw = static_cast<float>(l.getGlyphWidth());
        const float gh = static_cast<float>(l.getGlyphHeight());
        if (gw <= 0 || gh <= 0)
            return;
        const Texture& sheet = picture(l.getGlyphSheet());
        const std::string& s = l.getString();
        for (std::size_t i = 0; i < s.size(); ++i) {
            // A character without a glyph leaves a gap one cell wide, since each cell is placed by
            // the character's position in the string.
            const int g = l.glyphIndex(s[i]);
            if (g < 0)
                continue;
            const Rect cell{gw * static_cast<float>(i), 0, gw, gh};
            if (!sheet.placeholder) {
                // The glyph index runs along the rows of the sheet: with 320 units of width and
                // glyphs of 32 there are 10 columns, and glyph 13 is in column 3 of row 1. At
                // least one column avoids a division by zero.
                const int columns = std::max(1, static_cast<int>(sheet.layout.width / gw));
                const Rect part{gw * static_cast<float>(g % columns), gh * static_cast<float>(g / columns), gw, gh};
                image(l.getGlyphSheet(), part, cell, t, l.getColor(), alpha, false, false);
                continue;
            }
            // No art: the sheet's colour behind the character itself, so the number stays readable.
            const Color3B tint = l.getColor();
            // The tint is multiplied into the placeholder's colour, as SDL would do with real art,
            // so a coloured number keeps its colour cue.
            const Color3B bg{static_cast<std::uint8_t>(sheet.fill.r * tint.r / 255),
                             static_cast<std::uint8_t>(sheet.fill.g * tint.g / 255),
                             static_cast<std::uint8_t>(sheet.fill.b * tint.b / 255)};
            fill(cell, t, bg, alpha);
            const std::string ch(1, s[i]);
            const float size = gh * 0.8f;
            const float w = lineWidth(ch, size, true, t);
            const std::uint8_t ink = isLight(bg) ? 0 : 255;
            textLine(ch, size, true, cell.minX() + (gw - w) / 2, 0, gh, t, {ink, ink, ink}, alpha);
        }
    }

    void drawBox(EditBox& box, const AffineTransform& t)
    {
        const Size size = box.getContentSize();
        const std::uint8_t alpha = box.getDisplayedOpacity();
        if (!box.getBackgroundImage().empty()) {
            // Fetched without its name, and image() below is told the same, so both use one cache
            // entry and no file name shows behind the text.
            const Texture& bg = picture(box.getBackgroundImage(), false);
            image(box.getBackgroundImage(), Rect{0, 0, bg.layout.width, bg.layout.height}, Rect{0, 0, size.width, size.height},
                  t, box.getColor(), alpha, false, false, false);
        }
        std::string shown;
        Color3B color = box.getFontColor();
        if (box.getText().empty()) {
            shown = box.getPlaceHolder();
            color = box.getPlaceholderFontColor();
        } else if (box.isMasked()) {
            // One dot for each character, not each byte, so a three-byte syllable shows as a
            // single dot.
            for (std::size_t i = 0, n = utf8::length(box.getText()); i < n; ++i)
                shown += "\u2022";
        } else {
            shown = box.getText();
        }
        // A syllable still being composed stands after the text, underlined, in place of the
        // placeholder (masked boxes show it as a dot too).
        std::string composing = box.getComposition();
        if (!composing.empty()) {
            if (box.getText().empty()) {
                shown.clear();
                color = box.getFontColor();
            }
            if (box.isMasked()) {
                const std::size_t n = utf8::length(composing);
                composing.clear();
                for (std::size_t i = 0; i < n; ++i)
                    composing += "\u2022";
            }
        }
        // The caret blinks in the box being typed into, after its text (at its start while the
        // placeholder shows): on a desktop nothing else tells which box the keys go to.
        const bool caret = options.caret && box.isEditing() && (frame / kCaretFrames) % 2 == 0;
        // Leaves before the clip is changed, so there is nothing to restore.
        if (shown.empty() && composing.empty() && !caret)
            return;
        const float fontSize = box.getFontSize() > 0 ? box.getFontSize() : 20.0f;
        const SDL_Rect saved = clip;
        const Vec2 a = t.apply(Vec2{0, 0}), b = t.apply(Vec2{size.width, size.height});
        // Long text is cut at the box's edges, and also at whatever clip was already set. toRect()
        // puts the corners in order after the y flip.
        setClip(intersect(clip, toRect(a.x, a.y, b.x, b.y)));
        const bool bold = Fonts::isBold(box.getFontName());
        float textWidth = 0;
        // Text starts 6 points inside the box. The width returned is where the composed syllable
        // and the caret continue.
        if (!shown.empty())
            textLine(shown, fontSize, bold, 6, 0, size.height, t, color, alpha, &textWidth);
        float composedWidth = 0;
        if (!composing.empty()) {
            const float x = 6 + textWidth;
            textLine(composing, fontSize, bold, x, 0, size.height, t, box.getFontColor(), alpha, &composedWidth);
            // The underline lies at the foot of the span the caret covers: in a box 40 high with
            // font size 20 that span is 24, so the line stands at 8.
            const float under = (size.height - std::min(size.height * 0.7f, fontSize * 1.2f)) / 2;
            fill(Rect{x, under, composedWidth, 1}, t, box.getFontColor(), alpha);
        }
        if (caret) {
            // After 50 points of text the caret stands at 57, one point clear of it. While the
            // placeholder shows, its width is ignored and the caret stays at 6.
            const float x = box.getText().empty() && composing.empty() ? 6 : 6 + textWidth + composedWidth + 1;
            const float h = std::min(size.height * 0.7f, fontSize * 1.2f);
            fill(Rect{x, (size.height - h) / 2, 2, h}, t, box.getFontColor(), alpha);
        }
        setClip(saved);
    }

    // Draws the node alone, without its children. A node of any other type shows nothing itself,
    // and text boxes do not get here because visit() puts them aside first.
    void drawSelf(Node& n, const AffineTransform& t)
    {
        if (auto* sprite = dynamic_cast<Sprite*>(&n)) {
            if (sprite->getTexturePath().empty())
                return;
            const Size s = sprite->getContentSize();
            image(sprite->getTexturePath(), sprite->getTextureRect(), Rect{0, 0, s.width, s.height}, t,
                  sprite->getColor(), sprite->getDisplayedOpacity(), sprite->isFlipX(), sprite->isFlipY());
        } else if (auto* label = dynamic_cast<Label*>(&n)) {
            drawLabel(*label, t, label->getDisplayedOpacity());
        } else if (auto* atlas = dynamic_cast<LabelAtlas*>(&n)) {
            drawAtlas(*atlas, t, atlas->getDisplayedOpacity());
        } else if (auto* layer = dynamic_cast<LayerColor*>(&n)) {
            const Size s = layer->getContentSize();
            fill(Rect{0, 0, s.width, s.height}, t, layer->getColor(), layer->getDisplayedOpacity());
        }
    }

    // The member and SDL's own clip must change together, because the code that restores a clip
    // takes it from the member.
    void setClip(const SDL_Rect& r)
    {
        clip = r;
        SDL_RenderSetClipRect(renderer, &clip);
    }

    void visit(Node& n, const AffineTransform& parent)
    {
        // Returning here hides the whole subtree, not just the node.
        if (!n.isVisible())
            return;
        // The node's own transform acts first and the parent's after it, so `t` leads straight
        // from node space to pixels.
        const AffineTransform t = parent * n.nodeToParentTransform();
        if (auto* box = dynamic_cast<EditBox*>(&n)) {
            // Drawn from end() under a clip of the whole picture, so a box inside a scroll view is
            // not cut at the view's edges. Its children are not visited.
            boxes.emplace_back(box, t);
            return;
        }
        const SDL_Rect saved = clip;
        auto* view = dynamic_cast<ScrollView*>(&n);
        if (view) {
            // The content shows only inside the view's own rectangle.
            const Size vs = view->getViewSize();
            const Vec2 a = t.apply(Vec2{0, 0}), b = t.apply(Vec2{vs.width, vs.height});
            const SDL_Rect inner = intersect(clip, toRect(a.x, a.y, b.x, b.y));
            // A view wholly outside the current clip skips its content. The clip has not been
            // changed yet, so leaving here is balanced.
            if (inner.w <= 0 || inner.h <= 0)
                return;
            setClip(inner);
        }
        const auto& children = n.getChildren();
        std::size_t i = 0;
        // Relies on the children being in ascending z order: the loop stops at the first one that
        // is not negative, and the second loop carries on from there, above the node itself.
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
            visit(*children[i], t);
        drawSelf(n, t);
        for (; i < children.size(); ++i)
            visit(*children[i], t);
        if (view)
            setClip(saved);
    }

    void begin()
    {
        // Counted up before anything is drawn, so every texture used gets this frame's stamp and
        // trimPictureCache() can tell it from older ones.
        ++frame;
        const Size design = Director::existing() ? Director::existing()->getWinSize() : Size{0, 0};
        // Without a design size, one design point becomes one pixel of the picture. An 800 x 480
        // design on a 1600 x 960 picture gives a scale of 2 both ways.
        const float dw = design.width > 0 ? design.width : static_cast<float>(width);
        const float dh = design.height > 0 ? design.height : static_cast<float>(height);
        toPixels = designToPixels(static_cast<float>(width) / dw, static_cast<float>(height) / dh,
                                  static_cast<float>(height));
        boxes.clear();
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        setClip(SDL_Rect{0, 0, width, height});
    }

    void end()
    {
        // Text boxes are the platform's own, above every layer.
        setClip(SDL_Rect{0, 0, width, height});
        for (auto& [box, t] : boxes)
            drawBox(*box, t);
        // The boxes belong to the scene and may be destroyed before the next frame, so no pointer
        // is kept past this one.
        boxes.clear();
        SDL_RenderSetClipRect(renderer, nullptr);
        // SDL may hold drawing commands back in a batch. After this the target surface has the
        // finished picture for pixelAt() and savePng(), and no command still refers to a texture
        // that the trimming destroys.
        SDL_RenderFlush(renderer);
        trimTextCache();
        trimPictureCache();
    }

    void draw(Node* root)
    {
        begin();
        // Without a root the frame is still cleared, so the picture turns black instead of keeping
        // the previous frame.
        if (root)
            visit(*root, toPixels);
        end();
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Renderer::~Renderer() = default;

// On failure the half-built Impl is destroyed on return, and its destructor copes with a missing
// renderer or surface. The new Renderer owns both.
std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height, const RenderOptions& options,
                                                    std::string& error)
{
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        error = "picture size out of range";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->width = width;
    impl->height = height;
    impl->target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl->target) {
        error = std::string("no picture memory: ") + SDL_GetError();
        return nullptr;
    }
    impl->renderer = SDL_CreateSoftwareRenderer(impl->target);
    impl->ownsRenderer = true;
    if (!impl->renderer) {
        error = std::string("no software renderer: ") + SDL_GetError();
        return nullptr;
    }
    if (!impl->start(error))
        return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// The host keeps its renderer and must destroy it after this object, whose destructor still frees
// textures made on it. `target` stays null here, so surface() returns null and saving is refused.
std::unique_ptr<Renderer> Renderer::createOn(SDL_Renderer* target, int width, int height, const RenderOptions& options,
                                             std::string& error)
{
    if (!target || width <= 0 || height <= 0) {
        error = "no renderer to draw on";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->width = width;
    impl->height = height;
    impl->renderer = target;
    if (!impl->start(error))
        return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// With no Director or no running scene this draws an empty black frame.
void Renderer::drawFrame()
{
    Director* d = Director::existing();
    m_impl->draw(d ? d->getRunningScene() : nullptr);
}

void Renderer::drawTree(Node& root)
{
    m_impl->draw(&root);
}

int Renderer::width() const
{
    return m_impl->width;
}

int Renderer::height() const
{
    return m_impl->height;
}

bool Renderer::hasText() const
{
    return m_impl->fonts != nullptr;
}

std::size_t Renderer::cachedPictureBytes() const
{
    return m_impl->pictureBytes;
}

SDL_Surface* Renderer::surface() const
{
    return m_impl->target;
}

// Counts from the top-left corner, unlike design coordinates. Points outside the picture, and a
// renderer without a surface of its own, give a default Pixel.
Pixel Renderer::pixelAt(int x, int y) const
{
    SDL_Surface* s = m_impl->target;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h)
        return {};
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    Uint32 value;
    std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
    Pixel p;
    SDL_GetRGBA(value, s->format, &p.r, &p.g, &p.b, &p.a);
    return p;
}

bool Renderer::savePng(const std::string& path, std::string& error) const
{
    SDL_Surface* s = m_impl->target;
    if (!s) {
        error = "only an off-screen picture can be saved";
        return false;
    }
    // SDL's pitch is in bytes and writePng() counts pixels, hence the division by four.
    return writePng(path, static_cast<const std::uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4, error);
}

// submit() copies the pixels before it returns, so the next frame may be drawn at once. The call
// may wait when the queue is full.
bool Renderer::savePngLater(PictureQueue& queue, const std::string& path, std::string& error) const
{
    SDL_Surface* s = m_impl->target;
    if (!s) {
        error = "only an off-screen picture can be saved";
        return false;
    }
    return queue.submit(path, static_cast<const std::uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4, error);
}

// ---- Contact sheet -----------------------------------------------------------------------------

namespace {

// Width and height from a PNG's header, without decoding it.
bool pngSize(const std::string& file, int& w, int& h)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    // Enough for the 8 signature bytes, the chunk's length, its type at 12, the width at 16 and
    // the height at 20.
    std::uint8_t head[24];
    const bool whole = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!whole || std::memcmp(head, kPng, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto big = [&](int at) {
        // Each byte is widened to unsigned before the shift; a byte of 128 or more moved up by 24
        // would not fit a signed int.
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
               std::uint32_t{head[at + 3]};
    };
    const std::uint32_t bw = big(16), bh = big(20);
    // Bounds the cell size, since the sheet's measures are worked out from these values in plain
    // int.
    if (bw == 0 || bh == 0 || bw > 16384 || bh > 16384)
        return false;
    w = static_cast<int>(bw);
    h = static_cast<int>(bh);
    return true;
}

} // namespace

bool writeContactSheet(const std::vector<SheetEntry>& entries, int columns, const std::string& out,
                       std::string& error, const std::string& fontFile)
{
    if (entries.empty()) {
        error = "no pictures for the contact sheet";
        return false;
    }
    // No more columns than pictures, so a short list makes no empty columns, and at least one,
    // since the row count divides by it.
    columns = std::max(1, std::min(columns, static_cast<int>(entries.size())));
    // The cells' size from the headers alone: the sheet is written one row of cells at a time,
    // each picture read when its row is drawn and let go after, so neither every picture nor the
    // whole sheet is ever held at once.
    int cellW = 0, cellH = 0;
    for (const auto& e : entries) {
        int w = 0, h = 0;
        if (!pngSize(e.file, w, h)) {
            error = "cannot read " + e.file + ": not a PNG picture";
            return false;
        }
        cellW = std::max(cellW, w);
        cellH = std::max(cellH, h);
    }
    IMG_Init(IMG_INIT_PNG);
    std::string fontError;
    const std::string file = fontFile.empty() ? findKoreanFont() : fontFile;
    // A font that cannot be opened is no failure here: the sheet is then written without captions.
    std::shared_ptr<Fonts> fonts = file.empty() ? nullptr : Fonts::open(file, fontError);
    constexpr int kGap = 8, kCaption = 30;
    const int count = static_cast<int>(entries.size());
    // Rounds up: 10 pictures in 4 columns need 3 rows.
    const int rows = (count + columns - 1) / columns;
    // Each cell brings its own gap and one more closes the far side: 4 columns of 800 make 3240.
    // The height adds up to the first gap plus one band for each row, exactly the number of rows
    // finish() insists on.
    const int w = columns * (cellW + kGap) + kGap;
    const int h = rows * (cellH + kCaption + kGap) + kGap;
    const int bandH = cellH + kCaption + kGap;
    auto png = PngStream::open(out, w, h, error);
    if (!png)
        return false;
    SDL_Surface* band = SDL_CreateRGBSurfaceWithFormat(0, w, bandH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!band) {
        error = std::string("no memory for the contact sheet: ") + SDL_GetError();
        return false;
    }
    const Uint32 background = SDL_MapRGBA(band->format, 40, 40, 44, 255);
    SDL_FillRect(band, nullptr, background);
    const auto* bandPixels = static_cast<const std::uint32_t*>(band->pixels);
    const int pitch = band->pitch / 4;
    // The gap above the first row of cells.
    bool ok = png->writeRows(bandPixels, kGap, pitch, error);
    for (int row = 0; ok && row < rows; ++row) {
        // The one band surface is used for every row, so the previous row's pictures are wiped
        // first. Cells left over in the last row stay plain background.
        SDL_FillRect(band, nullptr, background);
        for (int col = 0; ok && col < columns; ++col) {
            const int i = row * columns + col;
            if (i >= count)
                break;
            SDL_Surface* picture = IMG_Load(entries[i].file.c_str());
            if (!picture) {
                error = "cannot read " + entries[i].file + ": " + IMG_GetError();
                ok = false;
                break;
            }
            const int x = kGap + col * (cellW + kGap);
            SDL_Rect at{x, 0, picture->w, picture->h};
            // Copies the pixels as they are; with blending, transparent parts would mix with the
            // background.
            SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(picture, nullptr, band, &at);
            SDL_FreeSurface(picture);
            if (fonts) {
                if (SDL_Surface* caption = fonts->renderLine(entries[i].caption, 20, true)) {
                    // Centred in the strip below the tallest cell, so captions in a row line up
                    // even when the pictures differ in height.
                    SDL_Rect capAt{x + 4, cellH + (kCaption - caption->h) / 2, caption->w, caption->h};
                    SDL_BlitSurface(caption, nullptr, band, &capAt);
                    SDL_FreeSurface(caption);
                }
            }
        }
        if (ok)
            ok = png->writeRows(bandPixels, bandH, pitch, error);
    }
    SDL_FreeSurface(band);
    // finish() runs only when every band was written; otherwise `error` keeps the reason of the
    // step that failed.
    return ok && png->finish(error);
}

} // namespace nv::render
