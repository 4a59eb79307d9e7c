/*
 * Turns the JSON texts of the card names and battle shouts into the lookup tables the game reads.
 * Data runs from a file text through a non-throwing JSON parse into a fresh table, which replaces
 * the default one only when parsing succeeds. Faults in single entries are collected as messages
 * in a list and logged under the file's name, while the rest of the table is still used. Names are
 * stored by slot, and the display names are resolved once after loading so that a lookup is a
 * plain array access.
 */
#include "model/GameContent.hpp"

#include "platform/Log.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// Callers may pass a null list when they don't want the messages, so the null check sits here and
// nowhere else.
void note(std::vector<std::string>* problems, std::string text)
{
    if (problems)
        problems->push_back(std::move(text));
}

// "16" -> 16; anything that is not exactly a decimal number -> nullopt.
std::optional<int> parseNumber(const std::string& key)
{
    int value = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    // The end check rejects trailing characters such as "16a", and the error code covers numbers
    // too large for an int. "016" still gives 16, and "-3" parses here but is turned away later
    // because it has no slot.
    if (ec != std::errc() || end != key.data() + key.size() || key.empty())
        return std::nullopt;
    return value;
}

// Fills `out` from the object `names` of character number -> name.
template <class Text>
void readNameMap(const nlohmann::json& names, const char* what, std::array<Text, CardNameTable::kCount>& out,
                 std::vector<std::string>* problems)
{
    if (!names.is_object()) {
        note(problems, std::string("\"") + what + "\" is not an object");
        return;
    }
    for (auto it = names.begin(); it != names.end(); ++it) {
        auto number = parseNumber(it.key());
        int slot = number ? CardNameTable::slotOf(*number) : -1;
        if (slot < 0) {
            note(problems, std::string(what) + ": \"" + it.key() + "\" is not a character number");
            continue;
        }
        // The type test must come first, because get_ref throws when the value is not a string. An
        // empty name is refused too, since an empty slot means "no name" in these tables.
        if (!it.value().is_string() || it.value().get_ref<const std::string&>().empty()) {
            note(problems, std::string(what) + ": the name of " + it.key() + " is not a text");
            continue;
        }
        out[static_cast<std::size_t>(slot)] = it.value().get<std::string>();
    }
}

// A missing list is not fatal: it yields no lines, and ShoutTable::line then answers an empty text
// for that gender.
std::vector<std::string> readLines(const nlohmann::json& doc, const char* key, std::vector<std::string>* problems)
{
    std::vector<std::string> lines;
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) {
        note(problems, std::string("\"") + key + "\" is missing or not a list");
        return lines;
    }
    for (const auto& entry : *it) {
        if (entry.is_string())
            lines.push_back(entry.get<std::string>());
        else
            note(problems, std::string("\"") + key + "\" holds an entry that is not a text");
    }
    return lines;
}

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    // An empty file sets the fail bit on the output stream only, so it comes back as an empty
    // text. It is then reported as damaged, not as missing.
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

} // namespace

// ---- CardNameTable ---------------------------------------------------------------------------

CardNameTable::CardNameTable()
{
    resolveDisplayNames();
}

// Must run again whenever m_names or m_fallback change, as displayName reads only the resolved
// copies.
void CardNameTable::resolveDisplayNames()
{
    for (std::size_t i = 0; i < m_display.size(); ++i)
        m_display[i] = m_names[i].empty() ? m_fallback : m_names[i];
}

// Inverse of slotOf: slot 15 gives character 16, slot 50 gives 100, and a slot outside 0 to 51
// gives -1.
int CardNameTable::characterAt(int slot)
{
    if (slot >= 0 && slot < 50)
        return slot + 1;
    if (slot == 50)
        return 100;
    if (slot == 51)
        return 101;
    return -1;
}

std::optional<CardNameTable> CardNameTable::parse(std::string_view json, std::vector<std::string>* problems)
{
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // test catches.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        note(problems, "not a JSON object");
        return std::nullopt;
    }
    CardNameTable table;
    if (auto it = doc.find("fallback"); it != doc.end()) {
        if (it->is_string() && !it->get_ref<const std::string&>().empty())
            table.m_fallback = it->get<std::string>();
        else
            note(problems, "\"fallback\" is not a text");
    }
    auto names = doc.find("names");
    // Without "names" the whole table is refused, including a fallback already read. A "names"
    // that is present but not an object is only reported, and the table then shows the fallback
    // for every character.
    if (names == doc.end()) {
        note(problems, "\"names\" is missing");
        return std::nullopt;
    }
    readNameMap(*names, "names", table.m_names, problems);
    if (auto search = doc.find("searchNames"); search != doc.end())
        readNameMap(*search, "searchNames", table.m_searchNames, problems);
    // Collects the unnamed characters into one message: empty slots 49 and 50 give "50, 100".
    std::string unnamed;
    for (int slot = 0; slot < kCount; ++slot)
        if (table.m_names[static_cast<std::size_t>(slot)].empty())
            unnamed += (unnamed.empty() ? "" : ", ") + std::to_string(characterAt(slot));
    if (!unnamed.empty())
        note(problems, "no name for characters " + unnamed);
    table.resolveDisplayNames();
    table.m_loaded = true;
    return table;
}

std::array<std::string, CardNameTable::kCount> CardNameTable::searchNames() const
{
    std::array<std::string, kCount> out;
    // Takes m_names and not the resolved names, so a search for the fallback name does not hit
    // characters that merely lack a name.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = m_searchNames[i].empty() ? m_names[i].str() : m_searchNames[i];
    return out;
}

int CardNameTable::findCharacter(const std::array<std::string, kCount>& searchNames, std::string_view name)
{
    for (int slot = 0; slot < kCount; ++slot) {
        const std::string& candidate = searchNames[static_cast<std::size_t>(slot)];
        if (!candidate.empty() && candidate == name)
            return characterAt(slot);
    }
    return -1;
}

// ---- ShoutTable ------------------------------------------------------------------------------

std::optional<ShoutTable> ShoutTable::parse(std::string_view json, std::vector<std::string>* problems)
{
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        note(problems, "not a JSON object");
        return std::nullopt;
    }
    ShoutTable table;
    table.m_male = readLines(doc, "male", problems);
    table.m_female = readLines(doc, "female", problems);
    return table;
}

std::string ShoutTable::line(int gender, long r) const
{
    const auto& lines = gender == 1 ? m_male : m_female;
    if (lines.empty())
        return {};
    const long n = static_cast<long>(lines.size());
    // The remainder keeps the sign of r, so a negative draw is shifted into range: with 4 lines,
    // 10 gives index 2, and -1 becomes 3.
    long index = r % n;
    if (index < 0)
        index += n;
    return lines[static_cast<std::size_t>(index)];
}

// ---- GameContent -----------------------------------------------------------------------------

GameContent GameContent::fromTexts(const std::optional<std::string>& cardNamesJson,
                                   const std::optional<std::string>& shoutsJson)
{
    GameContent content;
    std::vector<std::string> problems;

    if (!cardNamesJson) {
        nv::log("content: %s is missing; every crew shows the name %s", kCardNamesFile, CardNameTable::kFallbackName);
    } else if (auto names = CardNameTable::parse(*cardNamesJson, &problems)) {
        content.cardNames = std::move(*names);
    } else {
        nv::log("content: %s is damaged; every crew shows the name %s", kCardNamesFile, CardNameTable::kFallbackName);
    }
    // Runs after success as well, since a table that parsed may still have skipped entries to
    // report.
    for (const auto& p : problems)
        nv::log("content: %s: %s", kCardNamesFile, p.c_str());

    // The list is shared by both files; without clearing it, card name problems would be logged
    // again under the shouts file.
    problems.clear();
    if (!shoutsJson) {
        nv::log("content: %s is missing; crews fight without shouts", kShoutsFile);
    } else if (auto shouts = ShoutTable::parse(*shoutsJson, &problems)) {
        content.shouts = std::move(*shouts);
    } else {
        nv::log("content: %s is damaged; crews fight without shouts", kShoutsFile);
    }
    for (const auto& p : problems)
        nv::log("content: %s: %s", kShoutsFile, p.c_str());
    return content;
}

GameContent GameContent::loadFromDirectory(const std::string& dir)
{
    // The files are read independently, so one that cannot be read leaves the other's table in
    // use.
    return fromTexts(readFile(dir + "/" + kCardNamesFile), readFile(dir + "/" + kShoutsFile));
}
