#pragma once
// Game texts that ship as content files in the asset folder, so the game team can change them
// without a rebuild:
//   "card_names.json"  display names of the characters, and the names the auction search knows
//   "shouts.json"      the crews' battle shouts
// A missing or damaged file is logged and never fatal: names fall back to the fallback name,
// shouts to silence.

#include "platform/SharedText.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Display names by character number: 1 to 50, 100 and 101 (52 entries).
class CardNameTable {
public:
    static constexpr int kCount = 52;
    static constexpr const char* kFallbackName = "한도르";

    // Every number gives the fallback name; the search table is empty.
    CardNameTable();

    // Parses the JSON form:
    //   { "fallback": "...", "names": { "1": "...", ..., "101": "..." },
    //     "searchNames": { "16": "...", ... } }
    // "fallback" and "searchNames" are optional. An entry that is not a known character number
    // or not a text is skipped and reported in `problems`; so is a character without a name
    // (it then shows the fallback name). Answers nothing when the text is not such an object.
    static std::optional<CardNameTable> parse(std::string_view json, std::vector<std::string>* problems = nullptr);

    // Slot 0 to 49 for characters 1 to 50, 50 for 100, 51 for 101, -1 for anything else.
    static constexpr int slotOf(int character) noexcept
    {
        if (character >= 1 && character <= 50)
            return character - 1;
        if (character == 100)
            return 50;
        if (character == 101)
            return 51;
        return -1;
    }
    static int characterAt(int slot);

    // Display name of a character number, the fallback name for any other number; a card
    // shares it rather than copying it.
    const nv::SharedText& displayName(int character) const noexcept
    {
        const int slot = slotOf(character);
        return slot < 0 ? m_fallback : m_display[static_cast<std::size_t>(slot)];
    }
    // The names the reverse lookup compares against, by slot: the display names with the
    // search table's own spellings in place; empty for a character without a name.
    std::array<std::string, kCount> searchNames() const;
    // Reverse lookup over a search table: the character of the first slot whose name equals
    // `name` exactly (slots in order 0 to 51), or -1. An empty slot matches nothing.
    static int findCharacter(const std::array<std::string, kCount>& searchNames, std::string_view name);
    const std::string& fallbackName() const { return m_fallback.str(); }
    bool loaded() const { return m_loaded; }

private:
    std::array<nv::SharedText, kCount> m_names;     // empty: no name, use the fallback
    std::array<std::string, kCount> m_searchNames;  // empty: same as the display name
    nv::SharedText m_fallback = kFallbackName;
    // m_names with the fallback in the empty slots: a card list names hundreds of cards, one
    // lookup each.
    std::array<nv::SharedText, kCount> m_display;
    bool m_loaded = false;
    void resolveDisplayNames();
};

// Battle shouts: male crews (gender 1) draw from their lines, everyone else from the other list.
class ShoutTable {
public:
    ShoutTable() = default;
    // JSON form: { "male": ["...", ...], "female": ["...", ...] }. Non-text entries are skipped.
    static std::optional<ShoutTable> parse(std::string_view json, std::vector<std::string>* problems = nullptr);

    // The line for a crew of `gender` and the random draw `r` (r mod the number of lines); empty
    // when that list has no lines.
    std::string line(int gender, long r) const;
    const std::vector<std::string>& maleLines() const { return m_male; }
    const std::vector<std::string>& femaleLines() const { return m_female; }

private:
    std::vector<std::string> m_male;
    std::vector<std::string> m_female;
};

// The content tables the running game uses. Loaded from the asset folder on first use.
class GameContent {
public:
    static constexpr const char* kCardNamesFile = "card_names.json";
    static constexpr const char* kShoutsFile = "shouts.json";

    CardNameTable cardNames;
    ShoutTable shouts;

    // The shared tables; the first call loads them through the engine's content access.
    static const GameContent& shared();
    // Forgets the shared tables; the next shared() loads again.
    static void destroyInstance();
    // Replaces the shared tables (a host with its own content, tests).
    static void install(GameContent content);

    // Reads both files through the engine's content access, logging what is missing or damaged.
    static GameContent loadFromAssets();
    // Reads both files from a folder of plain files (tools and tests), logging like the above.
    static GameContent loadFromDirectory(const std::string& dir);
    // Builds the tables from file texts; a missing text (nullopt) or a damaged one is logged under
    // its file name.
    static GameContent fromTexts(const std::optional<std::string>& cardNamesJson,
                                 const std::optional<std::string>& shoutsJson);
};
