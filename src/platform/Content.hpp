#pragma once
// Read-only access to the game's content files (the asset folder, Paths::assetDir()).
// The art is supplied separately: when an image file is missing, its size comes from the
// placeholder table "assets/image_sizes.json" (kept in the repository), else a small default,
// so that layout and hit testing work without the art.

#include "platform/Geometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace nv {

class Content {
public:
    // Size of an image: the real file's when the asset folder has it, else the placeholder table's,
    // else kDefaultImageSize. Cached per path.
    static Size imageSize(const std::string& path);
    static bool hasPlaceholder(const std::string& path);
    // Whole text file from the asset folder ("agreement.txt"), or nothing when missing.
    static std::optional<std::string> readText(const std::string& path);
    static std::optional<std::vector<unsigned char>> readBytes(const std::string& path);
    // Forgets cached sizes and the loaded table (tests switch asset folders).
    static void reset();

    static constexpr Size kDefaultImageSize{32, 32};
};

} // namespace nv
