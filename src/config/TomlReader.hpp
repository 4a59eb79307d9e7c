#pragma once
// The one typed TOML reader of the client's and the server's settings. A Section reads one table
// into fixed fields, checks each value's type and range, and remembers which keys it consumed so
// the rest can be reported as unknown. A value that fails its check leaves its field as it was.
//
// What happens on a mistake is the Report's choice: the server stops at the first one (a rules
// file with a mistake is refused), the client lists every one and keeps the defaults.

#include <toml++/toml.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace conf {

// An inclusive range of whole numbers, as TOML writes it: [low, high].
struct IntRange {
    int lo = 0;
    int hi = 0;
    bool contains(int v) const noexcept { return v >= lo && v <= hi; }
    bool operator==(const IntRange&) const = default;
};

// A { tier = "name", weight = n } entry of a weighted list.
struct TierWeight {
    std::string tier;
    int weight = 0;
};

class Report {
public:
    enum class Mode { StopAtFirst, ListAll };
    explicit Report(Mode mode) : m_mode(mode) {}

    struct Problem {
        std::string key;       // dotted path of the setting
        std::string message;   // "fuel.amount must be an integer", "unknown setting x.y"
    };
    void add(std::string key, std::string message);
    // True once a problem stops further reading (StopAtFirst only).
    bool stopped() const noexcept { return m_mode == Mode::StopAtFirst && !m_problems.empty(); }
    const std::vector<Problem>& problems() const noexcept { return m_problems; }
    // The first problem's message, empty when there is none.
    std::string first() const;

private:
    Mode m_mode;
    std::vector<Problem> m_problems;
};

// The TOML text parsed, or the parser's complaint as "<source>:<line>: <description>".
struct Parsed {
    toml::table root;
    std::string error;
    int line = 0;
    std::string description;
};
Parsed parse(std::string_view text, const std::string& sourceName);

class Section {
public:
    Section(const toml::table* table, std::string path, Report& report)
        : m_table(table), m_path(std::move(path)), m_report(report)
    {
    }

    bool ok() const { return !m_report.stopped(); }

    void integer(const char* key, int& out, int64_t lo, int64_t hi);
    void integer64(const char* key, int64_t& out, int64_t lo, int64_t hi);
    void boolean(const char* key, bool& out);
    void text(const char* key, std::string& out);
    // A text that must not be empty.
    void nonEmptyText(const char* key, std::string& out);
    void range(const char* key, IntRange& out, int64_t lo, int64_t hi);
    void ranges(const char* key, std::vector<IntRange>& out, int64_t lo, int64_t hi);
    void integers(const char* key, std::vector<int>& out, int64_t lo, int64_t hi);
    void texts(const char* key, std::vector<std::string>& out, std::size_t exactCount = 0);
    void floats(const char* key, std::array<float, 4>& out);
    void weights(const char* key, std::vector<TierWeight>& out);

    // A sub-table, or null when the key is absent (or the problem when it is not a table).
    const toml::table* table(const char* key);
    const toml::array* array(const char* key);
    // Whether the key is present, consuming it.
    bool has(const char* key);

    void require(const char* key);
    std::string path(const char* key) const { return m_path.empty() ? key : m_path + "." + key; }
    // Reports the first key that no read consumed.
    void finish();
    void fail(const char* key, const std::string& what);

private:
    const toml::node* take(const char* key);
    static bool readRange(const toml::node* n, IntRange& out, int64_t lo, int64_t hi);

    const toml::table* m_table;
    std::string m_path;
    Report& m_report;
    std::set<std::string> m_seen;
};

} // namespace conf
