// The layer table of docs/architecture.md against the code: every #include under src/ points
// down the table (or stays in its layer), every folder belongs to a layer, and the folders each
// target of src/CMakeLists.txt builds are the ones the table gives it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
    std::string name, target;
    std::vector<std::string> folders;   // relative to src/, e.g. "net" or "net/jni"
    std::set<std::string> mayInclude;   // layer names
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t`");
    const auto last = s.find_last_not_of(" \t`");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& s, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, separator))
        if (std::string t = trimmed(part); !t.empty())
            parts.push_back(t);
    return parts;
}

// The rows of the table whose header is "| layer | target | folders | may include |".
std::vector<Layer> readLayerTable(const std::string& markdown)
{
    std::vector<Layer> layers;
    std::istringstream in(markdown);
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("| layer | target | folders | may include |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        if (line.rfind("|---", 0) == 0)
            continue;
        if (line.empty() || line[0] != '|')
            break;
        // Keep empty cells: split on '|' by hand.
        std::vector<std::string> cells;
        std::size_t at = 1;
        while (at < line.size()) {
            const auto next = line.find('|', at);
            if (next == std::string::npos)
                break;
            cells.push_back(trimmed(line.substr(at, next - at)));
            at = next + 1;
        }
        if (cells.size() != 4)
            break;
        Layer layer{cells[0], cells[1], split(cells[2], ','), {}};
        for (const auto& name : split(cells[3], ','))
            layer.mayInclude.insert(name);
        layers.push_back(layer);
    }
    return layers;
}

// The layer owning a path below src/ ("net/jni/JniEntry.cpp", or an include's "lobby/X.hpp"):
// the one with the longest folder that is a prefix of the path.
const Layer* owner(const std::vector<Layer>& layers, const std::string& path)
{
    const Layer* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& layer : layers)
        for (const auto& folder : layer.folders)
            if (path.rfind(folder + "/", 0) == 0 && folder.size() > bestLength) {
                best = &layer;
                bestLength = folder.size();
            }
    return best;
}

// Every fault the layer table finds in the sources under `src`: a source outside every layer,
// and an include of a header outside the including file's layer and the layers it may include.
std::vector<std::string> includeFaults(const std::vector<Layer>& layers, const fs::path& src)
{
    std::vector<std::string> faults;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".in"))
            continue;
        const std::string file = fs::relative(entry.path(), src).generic_string();
        const Layer* from = owner(layers, file);
        if (!from) {
            faults.push_back(file + ": in no layer");
            continue;
        }
        std::istringstream in(readFile(entry.path()));
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            const std::string header = m[1];
            // A header beside the file ("Local.hpp") stays in its folder.
            if (header.find('/') == std::string::npos)
                continue;
            const Layer* to = owner(layers, header);
            if (!to) {
                faults.push_back(file + ":" + std::to_string(number) + ": " + header + " is in no layer");
                continue;
            }
            if (to != from && !from->mayInclude.contains(to->name))
                faults.push_back(file + ":" + std::to_string(number) + ": " + from->name + " includes " + header +
                                 " of " + to->name);
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

// target -> folders, as the CMake files under src/ hand them to novaren_layer_sources or
// novaren_include_root.
std::map<std::string, std::set<std::string>> cmakeFolders(const fs::path& src)
{
    std::map<std::string, std::set<std::string>> targets;
    const std::regex call(R"re(novaren_(?:layer_sources|include_root)\(\s*(novaren[a-z_]*)([^)]*)\))re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (entry.path().filename() != "CMakeLists.txt")
            continue;
        const std::string text = readFile(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            if ((*it)[2].str().find('$') != std::string::npos)
                continue;   // the function definitions themselves
            for (const auto& folder : split((*it)[2].str(), ' '))
                targets[target].insert(trimmed(folder));
        }
    }
    return targets;
}

class LayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layers = readLayerTable(readFile(root / "docs/architecture.md"));
        ASSERT_FALSE(layers.empty()) << "no layer table in docs/architecture.md";
    }

    const fs::path root = NOVAREN_SOURCE_DIR;
    std::vector<Layer> layers;
};

TEST_F(LayersTest, EachLayerIncludesOnlyLayersBeforeIt)
{
    std::set<std::string> before;
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.name);
        for (const auto& name : layer.mayInclude)
            EXPECT_TRUE(before.contains(name)) << name << " is not a layer above it in the table";
        EXPECT_TRUE(before.insert(layer.name).second) << "two rows";
        for (const auto& folder : layer.folders)
            EXPECT_TRUE(fs::is_directory(root / "src" / folder)) << folder;
    }
}

TEST_F(LayersTest, EveryIncludeUnderSrcPointsDownTheTable)
{
    const auto faults = includeFaults(layers, root / "src");
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string all;
        for (const auto& f : faults)
            all += f + "\n";
        return all;
    }();
}

TEST_F(LayersTest, TheTargetsBuildTheFoldersTheTableGivesThem)
{
    const auto targets = cmakeFolders(root / "src");
    ASSERT_FALSE(targets.empty());
    for (const auto& [name, folders] : targets) {
        const std::string target = name;   // a structured binding cannot be captured by every compiler
        SCOPED_TRACE(target);
        auto row = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.target == target; });
        ASSERT_NE(row, layers.end()) << "no row in docs/architecture.md";
        // The table's top-level folders are the target's; a subfolder it names (net/jni) is
        // carved out of another layer's target and built elsewhere.
        std::set<std::string> expected;
        for (const auto& folder : row->folders)
            if (folder.find('/') == std::string::npos)
                expected.insert(folder);
        EXPECT_EQ(folders, expected);
    }
}

// A small tree with one include against the direction: the check names it, and only it.
TEST(LayerCheck, FindsAnIncludeAgainstTheDirection)
{
    const fs::path src = fs::path(::testing::TempDir()) / "layers_fixture" / "src";
    fs::remove_all(src.parent_path());
    fs::create_directories(src / "low");
    fs::create_directories(src / "high/sub");
    std::ofstream(src / "low/Low.hpp") << "#pragma once\n#include \"high/sub/High.hpp\"\n";
    std::ofstream(src / "low/Low.cpp") << "#include \"low/Low.hpp\"\n#include <vector>\n#include \"Local.hpp\"\n";
    std::ofstream(src / "high/sub/High.hpp") << "#pragma once\n#include \"low/Low.hpp\"\n";
    std::ofstream(src / "stray.cpp") << "\n";

    const std::vector<Layer> table = readLayerTable("| layer | target | folders | may include |\n"
                                                    "|---|---|---|---|\n"
                                                    "| low | t_low | low | |\n"
                                                    "| high | t_high | high | low |\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(includeFaults(table, src),
              (std::vector<std::string>{"low/Low.hpp:2: low includes high/sub/High.hpp of high", "stray.cpp: in no layer"}));
    fs::remove_all(src.parent_path());
}

} // namespace
