#pragma once
// Read-only access to the game's content files (the asset folder, Paths::assetDir()).
// The art is supplied separately: when an image file is missing, its size comes from the
// placeholder table "assets/image_sizes.json" (kept in the repository), else a small default,
// so that layout and hit testing work without the art.

#include "platform/Geometry.hpp"

#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nv {

class Image;

class Content {
public:
    // Size of an image: the real file's when the asset folder has it, else the placeholder table's,
    // else kDefaultImageSize. Cached per path.
    static Size imageSize(const std::string& path);
    static bool hasPlaceholder(const std::string& path);
    // Whole text file from the asset folder ("agreement.txt"), or nothing when missing.
    static std::optional<std::string> readText(const std::string& path);
    static std::optional<std::vector<unsigned char>> readBytes(const std::string& path);
    // Pictures that arrived at run time (notice pictures over HTTP), under a name no file has.
    // imageSize answers their size and the renderer draws their pixels.
    static void addPicture(const std::string& name, const Image& image);
    static void removePicture(const std::string& name);
    static std::shared_ptr<const Image> picture(const std::string& name);
    // Forgets cached sizes, the loaded table and the received pictures (tests switch asset folders).
    static void reset();
    // A mark of the sizes cached so far, and a way back to it: a harness that runs the game
    // again and again in one process ends each run with the sizes it began with, so a run
    // leaves nothing behind however many new paths it asked for.
    static std::uint64_t sizeCacheMark();
    static void forgetSizesSince(std::uint64_t mark);

    static constexpr Size kDefaultImageSize{32, 32};
};

} // namespace nv
