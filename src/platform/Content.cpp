/*
 * Answers picture sizes, text and raw bytes from the asset folder, and holds pictures registered
 * while the game runs. A size request tries the registered pictures, then the cache, then the real
 * file, then the placeholder table, then the default, and caches what the last three give. The
 * shared state sits in one object behind one mutex; asset files are read without holding it,
 * except the table, which is loaded under it. That load happens on the first request that needs
 * the table and again on the first one after a reset.
 */
#include "platform/Content.hpp"

#include "platform/Image.hpp"
#include "platform/Log.hpp"
#include "platform/Paths.hpp"

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace nv {
namespace detail {
// JSON text in the same form as the asset folder's table, parsed at most once per process.
extern const char* const kBuiltInImageSizes;
}

namespace {

constexpr const char* kTableName = "image_sizes.json";

using SizeTable = std::unordered_map<std::string, Size>;

// A table as parsed from its file, kept over a reset (each start of the game, each test): parsing
// it took most of a start. It is parsed again when the file changes.
struct ParsedTable {
    // Path, byte count and write time form the key: the parsed table is reused only when all three
    // match.
    std::string path;
    std::uintmax_t bytes = 0;
    std::filesystem::file_time_type written{};
    std::shared_ptr<const SizeTable> table;
};

struct ContentState {
    std::mutex mutex;
    bool tableLoaded = false;
    // Never null, so lookups need no check; before a load it is simply empty.
    std::shared_ptr<const SizeTable> table = std::make_shared<const SizeTable>();
    ParsedTable fromFile;
    // Filled on the first fallback and kept over a reset, like fromFile.
    std::shared_ptr<const SizeTable> builtIn;
    // Each size with its place in the order the sizes were learned in (what sizeCacheMark counts).
    struct Cached {
        Size size;
        std::uint64_t learned = 0;
    };
    std::unordered_map<std::string, Cached> cache;
    std::uint64_t learned = 0;
    std::unordered_map<std::string, std::shared_ptr<const Image>> pictures;
};

ContentState& state()
{
    static ContentState s;
    return s;
}

// Gives nothing for a missing path, a directory or a read error, but an empty vector for an empty
// file.
std::optional<std::vector<unsigned char>> readFile(const std::string& fullPath)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullPath, ec))
        return std::nullopt;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in)
        return std::nullopt;
    // In blocks, not a character at a time: the terms text alone is kilobytes.
    std::vector<unsigned char> bytes;
    char block[4096];
    // The last read usually fails for want of a full block yet still delivers bytes, hence the
    // gcount test. A 5000-byte file gives 4096, then 904 from a failed read, then 0, which ends
    // the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.insert(bytes.end(), block, block + in.gcount());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Entries are "path": [width, height]; keys that are not picture paths (a comment) are skipped.
bool parseTable(const std::string& text, const std::string& origin, std::unordered_map<std::string, Size>& out)
{
    // The flags turn exceptions off, so bad input comes back as a discarded value, and let the
    // file contain comments.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object()) {
        log("Content: %s is not a JSON object; ignored", origin.c_str());
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_array())
            continue;
        // A bad entry loses only itself; the rest of the table still loads and the result stays
        // true.
        if (value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
            log("Content: %s: bad entry for %s", origin.c_str(), key.c_str());
            continue;
        }
        const double w = value[0].get<double>();
        const double h = value[1].get<double>();
        // Each side must be above 0 and at most 16384: [16384, 1] is kept, [0, 32] is dropped.
        if (!(w > 0) || !(h > 0) || w > 16384 || h > 16384) {
            log("Content: %s: size out of range for %s", origin.c_str(), key.c_str());
            continue;
        }
        out[key] = Size(static_cast<float>(w), static_cast<float>(h));
    }
    return true;
}

// The asset folder's own table wins (art drops may update it); the built-in copy is the fallback.
void loadTableLocked(ContentState& s)
{
    if (s.tableLoaded)
        return;
    // Set before the attempt, so a missing or broken table is not tried again on every lookup,
    // only after a reset. The caller must hold the mutex.
    s.tableLoaded = true;
    const std::string fromAssets = Paths::assetPath(kTableName);
    std::error_code sizeError, timeError;
    const std::uintmax_t bytes = std::filesystem::file_size(fromAssets, sizeError);
    const auto written = std::filesystem::last_write_time(fromAssets, timeError);
    if (!sizeError && !timeError) {
        ParsedTable& memo = s.fromFile;
        if (memo.table && memo.path == fromAssets && memo.bytes == bytes && memo.written == written) {
            s.table = memo.table;
            return;
        }
        if (auto file = readFile(fromAssets)) {
            std::string text(file->begin(), file->end());
            auto parsed = std::make_shared<SizeTable>();
            if (parseTable(text, fromAssets, *parsed)) {
                // The size and time were taken before the read. If the file changes in between,
                // the stored key is the older one, and the next load after a reset parses again.
                memo = {fromAssets, bytes, written, parsed};
                s.table = std::move(parsed);
                return;
            }
        }
    }
    if (!s.builtIn) {
        auto parsed = std::make_shared<SizeTable>();
        parseTable(detail::kBuiltInImageSizes, "built-in image table", *parsed);
        s.builtIn = std::move(parsed);
    }
    s.table = s.builtIn;
}

// Asks stb_image for the dimensions only, without decoding pixels. The library takes the length as
// an int, which is why larger files are refused first.
std::optional<Size> realImageSize(const std::string& path)
{
    auto bytes = readFile(Paths::assetPath(path));
    if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &comp) || w <= 0 || h <= 0) {
        log("Content: %s is not a readable image; using its placeholder size", path.c_str());
        return std::nullopt;
    }
    return Size(static_cast<float>(w), static_cast<float>(h));
}

} // namespace

Size Content::imageSize(const std::string& path)
{
    ContentState& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Registered pictures are answered directly and never cached, so removing one takes effect
        // on the next request.
        if (auto it = s.pictures.find(path); it != s.pictures.end())
            return Size(static_cast<float>(it->second->width()), static_cast<float>(it->second->height()));
        if (auto it = s.cache.find(path); it != s.cache.end())
            return it->second.size;
    }
    // The file is read without the lock; two threads asking at once merely both read it.
    std::optional<Size> size = realImageSize(path);
    std::lock_guard lock(s.mutex);
    if (!size) {
        loadTableLocked(s);
        if (auto it = s.table->find(path); it != s.table->end())
            size = it->second;
        else
            size = kDefaultImageSize;
    }
    // Placeholder and default sizes are cached too, so a file that appears later is not noticed
    // until its entry is forgotten.
    s.cache[path] = {*size, ++s.learned};
    return *size;
}

// Looks at the table alone; a real file or a registered picture does not count.
bool Content::hasPlaceholder(const std::string& path)
{
    ContentState& s = state();
    std::lock_guard lock(s.mutex);
    loadTableLocked(s);
    return s.table->count(path) != 0;
}

std::optional<std::string> Content::readText(const std::string& path)
{
    auto bytes = readFile(Paths::assetPath(path));
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<unsigned char>> Content::readBytes(const std::string& path)
{
    return readFile(Paths::assetPath(path));
}

void Content::addPicture(const std::string& name, const Image& image)
{
    ContentState& s = state();
    std::lock_guard lock(s.mutex);
    // Replaces any picture of that name; callers still holding the earlier pointer keep the
    // earlier picture.
    s.pictures[name] = std::make_shared<const Image>(image);
}

void Content::removePicture(const std::string& name)
{
    ContentState& s = state();
    std::lock_guard lock(s.mutex);
    s.pictures.erase(name);
}

std::shared_ptr<const Image> Content::picture(const std::string& name)
{
    ContentState& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.pictures.find(name);
    return it == s.pictures.end() ? nullptr : it->second;
}

std::uint64_t Content::sizeCacheMark()
{
    ContentState& s = state();
    std::lock_guard lock(s.mutex);
    return s.learned;
}

void Content::forgetSizesSince(std::uint64_t mark)
{
    ContentState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.learned <= mark)
        return;
    // With a mark of 5, the entries numbered 6 and 7 go and the counter returns to 5, so the next
    // size gets 6 again. A later mark, such as 7, must not be used after that, since its numbers
    // now belong to other entries.
    std::erase_if(s.cache, [&](const auto& entry) { return entry.second.learned > mark; });
    s.learned = mark;
}

// The parsed copies in fromFile and builtIn stay, so the next load can skip the parsing. Marks
// taken earlier lose their meaning because the count restarts at 0.
void Content::reset()
{
    ContentState& s = state();
    std::lock_guard lock(s.mutex);
    s.pictures.clear();
    s.tableLoaded = false;
    s.table = std::make_shared<const SizeTable>();
    s.cache.clear();
    s.learned = 0;
}

} // namespace nv
