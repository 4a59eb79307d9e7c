/*
 * Parses TOML text and reads checked settings out of its tables. parse() gives a root table or an
 * error text; a Section then wraps one table, and its readers fetch nodes through take(), which
 * also notes the key as known. A value reader leaves its output as it was when the key is absent
 * or refused, so callers put defaults there first. Failures go to a shared Report, and once ok()
 * is false the readers take nothing more. finish() belongs after all the reads, because a key
 * nobody asked for counts as unknown.
 */
#include "config/TomlReader.hpp"

#include <cmath>
#include <optional>
#include <sstream>

namespace conf {

namespace {

// A TOML list read all or nothing: every element through `read`, or nothing when the node is no
// list, is empty while `nonEmpty` asks for elements, or holds one element `read` refuses.
template <class T, class Read>
std::optional<std::vector<T>> listOf(const toml::node* n, bool nonEmpty, Read read)
{
    const toml::array* a = n->as_array();
    if (!a || (nonEmpty && a->empty()))
        return std::nullopt;
    std::vector<T> result;
    result.reserve(a->size());
    for (const auto& e : *a) {
        T value{};
        if (!read(e, value))
            return std::nullopt;
        result.push_back(std::move(value));
    }
    return result;
}

} // namespace

void Report::add(std::string key, std::string message)
{
    // Once the report has stopped, later problems are dropped, so follow-on errors do not bury the
    // earlier one.
    if (stopped())
        return;
    m_problems.push_back({std::move(key), std::move(message)});
}

std::string Report::first() const
{
    return m_problems.empty() ? std::string() : m_problems.front().message;
}

Parsed parse(std::string_view text, const std::string& sourceName)
{
    Parsed p;
    try {
        // Relies on toml++ throwing on bad input; built without exceptions, the library returns a
        // result object instead.
        p.root = toml::parse(text, sourceName);
    } catch (const toml::parse_error& err) {
        p.line = static_cast<int>(err.source().begin.line);
        p.description = std::string(err.description());
        std::ostringstream os;
        os << sourceName << ":" << p.line << ": " << p.description;
        p.error = os.str();
    }
    return p;
}

void Section::integer(const char* key, int& out, int64_t lo, int64_t hi)
{
    // Starts from the current value, so an absent or refused key writes the same number back. lo
    // and hi must fit an int, or the cast below could change an accepted value.
    int64_t v = out;
    integer64(key, v, lo, hi);
    out = static_cast<int>(v);
}

void Section::integer64(const char* key, int64_t& out, int64_t lo, int64_t hi)
{
    const toml::node* n = take(key);
    if (!n)
        return;
    // The exact form does no conversion: 3.0 and "3" are both refused.
    auto v = n->value_exact<int64_t>();
    if (!v)
        return fail(key, "must be an integer");
    if (*v < lo || *v > hi)
        return fail(key, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    out = *v;
}

void Section::boolean(const char* key, bool& out)
{
    const toml::node* n = take(key);
    if (!n)
        return;
    auto v = n->value_exact<bool>();
    if (!v)
        return fail(key, "must be true or false");
    out = *v;
}

void Section::text(const char* key, std::string& out)
{
    const toml::node* n = take(key);
    if (!n)
        return;
    auto v = n->value_exact<std::string>();
    if (!v)
        return fail(key, "must be a string");
    out = *v;
}

void Section::nonEmptyText(const char* key, std::string& out)
{
    // Read into a copy, because text() accepts an empty string and would already have overwritten
    // out.
    std::string v = out;
    // An absent key leaves the default in the copy; without this check an empty default would be
    // reported as if the user had written it.
    const bool present = m_table && m_table->contains(key);
    // text() returns nothing, so a grown problem count is the sign that it refused the value.
    const std::size_t before = m_report.problems().size();
    text(key, v);
    if (!present || m_report.problems().size() != before)
        return;
    if (v.empty())
        return fail(key, "must not be empty");
    out = std::move(v);
}

void Section::range(const char* key, IntRange& out, int64_t lo, int64_t hi)
{
    const toml::node* n = take(key);
    if (!n)
        return;
    if (!readRange(n, out, lo, hi))
        return fail(key, "must be [low, high] with " + std::to_string(lo) + " <= low <= high <= " + std::to_string(hi));
}

void Section::ranges(const char* key, std::vector<IntRange>& out, int64_t lo, int64_t hi)
{
    const toml::node* n = take(key);
    if (!n)
        return;
    // One bad pair refuses the whole list, and out keeps its former content.
    auto result = listOf<IntRange>(n, true, [&](const toml::node& e, IntRange& r) { return readRange(&e, r, lo, hi); });
    if (!result)
        return fail(key, "must be a non-empty list of [low, high] pairs within " + std::to_string(lo) + ".." +
                             std::to_string(hi));
    out = std::move(*result);
}

void Section::integers(const char* key, std::vector<int>& out, int64_t lo, int64_t hi)
{
    const toml::node* n = take(key);
    if (!n)
        return;
    auto result = listOf<int>(n, true, [&](const toml::node& e, int& value) {
        auto v = e.value_exact<int64_t>();
        if (!v || *v < lo || *v > hi)
            return false;
        value = static_cast<int>(*v);
        return true;
    });
    if (!result)
        return fail(key, "must be a non-empty list of integers within " + std::to_string(lo) + ".." + std::to_string(hi));
    out = std::move(*result);
}

void Section::texts(const char* key, std::vector<std::string>& out, std::size_t exactCount)
{
    const toml::node* n = take(key);
    if (!n)
        return;
    auto result = listOf<std::string>(n, false, [](const toml::node& e, std::string& value) {
        auto v = e.value_exact<std::string>();
        if (v)
            value = std::move(*v);
        return v.has_value();
    });
    if (!result)
        return fail(key, "must be a list of strings");
    // An exactCount of 0 means any length, and then even an empty list is accepted.
    if (exactCount && result->size() != exactCount)
        return fail(key, "must hold exactly " + std::to_string(exactCount) + " strings");
    out = std::move(*result);
}

void Section::floats(const char* key, std::array<float, 4>& out)
{
    const toml::node* n = take(key);
    if (!n)
        return;
    const toml::array* a = n->as_array();
    if (!a || a->size() != out.size())
        return fail(key, "must be a list of 4 numbers");
    // Filled apart from out, so a bad fourth number does not leave the first three changed.
    std::array<float, 4> result{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Unlike the integer readers this one converts, so 1 is as good as 1.0. TOML also allows
        // inf and nan, which the finite check turns away.
        auto v = (*a)[i].value<double>();
        if (!v || !std::isfinite(*v))
            return fail(key, "must be a list of 4 numbers");
        result[i] = static_cast<float>(*v);
    }
    out = result;
}

void Section::weights(const char* key, std::vector<TierWeight>& out)
{
    const toml::node* n = take(key);
    if (!n)
        return;
    const toml::array* a = n->as_array();
    std::vector<TierWeight> result;
    if (!a || a->empty())
        return fail(key, "must be a non-empty list of { tier = \"name\", weight = n }");
    for (std::size_t i = 0; i < a->size(); ++i) {
        const toml::table* t = (*a)[i].as_table();
        if (!t)
            return fail(key, "must be a non-empty list of { tier = \"name\", weight = n }");
        TierWeight w;
        // The nested Section shares this report, so a count that grew means the entry failed; the
        // whole list is then given up and out stays untouched.
        const std::size_t before = m_report.problems().size();
        // Names the entry by its position, as in key[0] for the first, so a message points to the
        // right one.
        Section s(t, path(key) + "[" + std::to_string(i) + "]", m_report);
        s.text("tier", w.tier);
        s.integer("weight", w.weight, 0, 1'000'000);
        s.require("tier");
        s.require("weight");
        // Refuses extra keys inside the entry; it must follow both reads, which mark tier and
        // weight as known.
        s.finish();
        if (m_report.problems().size() != before)
            return;
        result.push_back(w);
    }
    out = std::move(result);
}

const toml::table* Section::table(const char* key)
{
    // Null means absent, refused or already stopped; only a value of the wrong type adds a problem
    // here.
    const toml::node* n = take(key);
    if (!n)
        return nullptr;
    const toml::table* t = n->as_table();
    if (!t)
        fail(key, "must be a table");
    return t;
}

const toml::array* Section::array(const char* key)
{
    const toml::node* n = take(key);
    if (!n)
        return nullptr;
    const toml::array* a = n->as_array();
    if (!a)
        fail(key, "must be a list");
    return a;
}

bool Section::has(const char* key)
{
    // Asking counts as reading: the key is marked as known and finish() will accept it. After a
    // failure the answer is false even for a key that is there.
    return take(key) != nullptr;
}

void Section::require(const char* key)
{
    // Looks in the table directly and does not mark the key, so it does not replace a read. A
    // Section without a table reports the key as missing.
    if (ok() && !(m_table && m_table->contains(key)))
        fail(key, "is required");
}

void Section::finish()
{
    if (!ok() || !m_table)
        return;
    // Stops at the first unknown key, so several misspelt settings come to light one run at a
    // time.
    for (const auto& [k, v] : *m_table) {
        std::string name(k.str());
        if (!m_seen.count(name)) {
            m_report.add(path(name.c_str()), "unknown setting " + path(name.c_str()));
            return;
        }
    }
}

void Section::fail(const char* key, const std::string& what)
{
    m_report.add(path(key), path(key) + " " + what);
}

const toml::node* Section::take(const char* key)
{
    // Marked before the early return, so the key is known whether or not it is present.
    m_seen.insert(key);
    if (!ok() || !m_table)
        return nullptr;
    return m_table->get(key);
}

bool Section::readRange(const toml::node* n, IntRange& out, int64_t lo, int64_t hi)
{
    const toml::array* a = n->as_array();
    if (!a || a->size() != 2)
        return false;
    auto a0 = (*a)[0].value_exact<int64_t>();
    auto a1 = (*a)[1].value_exact<int64_t>();
    // Checking low against lo and high against hi is enough, since low <= high puts both inside.
    // Within 0 to 10, [3, 3] passes and [5, 2] fails.
    if (!a0 || !a1 || *a0 < lo || *a1 > hi || *a0 > *a1)
        return false;
    out = {static_cast<int>(*a0), static_cast<int>(*a1)};
    return true;
}

} // namespace conf
