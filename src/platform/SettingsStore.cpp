#include "platform/SettingsStore.hpp"

#include "platform/Log.hpp"
#include "platform/Paths.hpp"
#include "platform/PrivateFiles.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <variant>

namespace nv {
namespace {

std::unique_ptr<SettingsStore>& storeSlot()
{
    static std::unique_ptr<SettingsStore> slot;
    return slot;
}

using Value = std::variant<long long, std::string>;

// Closes a statement on every path out of a function.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool prepare(sqlite3* db, const char* sql, Statement& out)
{
    return sqlite3_prepare_v2(db, sql, -1, &out.stmt, nullptr) == SQLITE_OK;
}

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace

struct SettingsStore::Impl {
    std::string path;
    sqlite3* db = nullptr;                // null when the file could not be used at all
    std::map<std::string, Value> stored;  // what the file holds (loaded once at open)
    std::map<std::string, Value> pending; // written since the last flush

    ~Impl() { closeDb(); }

    void closeDb()
    {
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }

    enum class OpenResult { Ok, Damaged, Unavailable };

    OpenResult tryOpen()
    {
        // The file holds the login id and the protected password; the database would create it
        // with the umask's rights (and its journal copies the file's).
        if (!makePrivateFile(path))
            log("SettingsStore: cannot make %s owner-only: %s", path.c_str(), std::strerror(errno));
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            log("SettingsStore: cannot open %s: %s", path.c_str(), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            closeDb();
            // A file that exists but cannot be opened as a database is set aside; a folder we
            // cannot write to is not something renaming would help.
            return fileExists(path) ? OpenResult::Damaged : OpenResult::Unavailable;
        }
        sqlite3_busy_timeout(db, 2000);
        sqlite3_extended_result_codes(db, 1);

        // The first statement that touches the file is where "not a database" shows up.
        if (!checkIntegrity())
            return OpenResult::Damaged;
        // secure_delete: a replaced value (an older plain saved password) must not linger in
        // the file's free space.
        if (!exec(db, "PRAGMA journal_mode=DELETE") || !exec(db, "PRAGMA synchronous=FULL")
            || !exec(db, "PRAGMA secure_delete=ON")) {
            log("SettingsStore: cannot set up journaling for %s: %s", path.c_str(), sqlite3_errmsg(db));
            return OpenResult::Damaged;
        }
        if (!ensureSchema())
            return OpenResult::Damaged;
        if (!loadAll())
            return OpenResult::Damaged;
        return OpenResult::Ok;
    }

    bool checkIntegrity()
    {
        // The full check, not quick_check: a file whose rows are out of key order passes the
        // quick one, and then a saved value is written beside the old row instead of over it
        // and reads back as the old value after a restart. The file holds a handful of rows.
        Statement st;
        if (!prepare(db, "PRAGMA integrity_check", st)) {
            log("SettingsStore: %s is unreadable: %s", path.c_str(), sqlite3_errmsg(db));
            return false;
        }
        int rc = sqlite3_step(st.stmt);
        if (rc != SQLITE_ROW) {
            log("SettingsStore: %s is unreadable: %s", path.c_str(), sqlite3_errmsg(db));
            return false;
        }
        const unsigned char* verdict = sqlite3_column_text(st.stmt, 0);
        if (!verdict || std::string(reinterpret_cast<const char*>(verdict)) != "ok") {
            log("SettingsStore: %s fails its integrity check", path.c_str());
            return false;
        }
        return true;
    }

    // The file is ours when it is empty (new) or holds exactly our table with its two columns.
    bool ensureSchema()
    {
        Statement tables;
        if (!prepare(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", tables))
            return false;
        bool haveSettings = false;
        int otherTables = 0;
        int rc;
        while ((rc = sqlite3_step(tables.stmt)) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(tables.stmt, 0);
            if (name && std::string(reinterpret_cast<const char*>(name)) == "settings")
                haveSettings = true;
            else
                ++otherTables;
        }
        if (rc != SQLITE_DONE)
            return false;

        if (!haveSettings) {
            if (otherTables > 0) {
                log("SettingsStore: %s is some other database", path.c_str());
                return false;
            }
            return exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        }

        Statement columns;
        if (!prepare(db, "SELECT name FROM pragma_table_info('settings') ORDER BY cid", columns))
            return false;
        std::vector<std::string> names;
        while ((rc = sqlite3_step(columns.stmt)) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(columns.stmt, 0);
            names.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
        }
        if (rc != SQLITE_DONE || names != std::vector<std::string>{"key", "value"}) {
            log("SettingsStore: %s has an unexpected layout", path.c_str());
            return false;
        }
        return true;
    }

    bool loadAll()
    {
        Statement st;
        if (!prepare(db, "SELECT key, value FROM settings", st))
            return false;
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(st.stmt, 0);
            if (!key)
                continue;
            std::string k(reinterpret_cast<const char*>(key), static_cast<std::size_t>(sqlite3_column_bytes(st.stmt, 0)));
            switch (sqlite3_column_type(st.stmt, 1)) {
            case SQLITE_INTEGER:
                stored[k] = static_cast<long long>(sqlite3_column_int64(st.stmt, 1));
                break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(st.stmt, 1);
                stored[k] = std::string(text ? reinterpret_cast<const char*>(text) : "",
                                        static_cast<std::size_t>(sqlite3_column_bytes(st.stmt, 1)));
                break;
            }
            default:
                break; // a value of another kind is read as absent
            }
        }
        if (rc != SQLITE_DONE) {
            log("SettingsStore: reading %s failed: %s", path.c_str(), sqlite3_errmsg(db));
            stored.clear();
            return false;
        }
        return true;
    }

    void setAside()
    {
        closeDb();
        stored.clear();
        const std::string aside = path + ".damaged";
        std::error_code ec;
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            log("SettingsStore: cannot move %s aside: %s", path.c_str(), ec.message().c_str());
            std::filesystem::remove(path, ec);
        } else {
            log("SettingsStore: damaged settings moved to %s; starting from defaults", aside.c_str());
        }
        // A leftover rollback journal belongs to the damaged file; left in place it would be
        // "replayed" into the fresh one.
        if (fileExists(path + "-journal")) {
            std::filesystem::rename(path + "-journal", aside + "-journal", ec);
            if (ec)
                std::filesystem::remove(path + "-journal", ec);
        }
    }

    void open()
    {
        std::error_code ec;
        const auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty())
            makePrivateDir(parent.string(), ec);

        OpenResult result = tryOpen();
        if (result == OpenResult::Damaged) {
            setAside();
            result = tryOpen();
        }
        if (result != OpenResult::Ok) {
            closeDb();
            stored.clear();
            log("SettingsStore: %s cannot be used; settings last only for this run", path.c_str());
        }
    }

    // A value the file already holds is not pending: a save of unchanged settings (every
    // launch writes the guide flags, every login the saved id) then neither rewrites nor syncs
    // the file.
    void set(const std::string& key, Value value)
    {
        if (auto it = stored.find(key); it != stored.end() && it->second == value) {
            pending.erase(key);
            return;
        }
        pending[key] = std::move(value);
    }

    const Value* find(const std::string& key) const
    {
        if (auto it = pending.find(key); it != pending.end())
            return &it->second;
        if (auto it = stored.find(key); it != stored.end())
            return &it->second;
        return nullptr;
    }

    bool flush()
    {
        if (pending.empty())
            return true;
        if (!db)
            return false;
        if (!exec(db, "BEGIN IMMEDIATE")) {
            log("SettingsStore: flush could not start: %s", sqlite3_errmsg(db));
            return false;
        }
        Statement upsert;
        bool ok = prepare(db,
                          "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                          upsert);
        for (auto it = pending.begin(); ok && it != pending.end(); ++it) {
            sqlite3_reset(upsert.stmt);
            sqlite3_clear_bindings(upsert.stmt);
            ok = sqlite3_bind_text(upsert.stmt, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT) == SQLITE_OK;
            if (ok) {
                if (const auto* n = std::get_if<long long>(&it->second)) {
                    ok = sqlite3_bind_int64(upsert.stmt, 2, *n) == SQLITE_OK;
                } else {
                    const auto& s = std::get<std::string>(it->second);
                    ok = sqlite3_bind_text(upsert.stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
                }
            }
            ok = ok && sqlite3_step(upsert.stmt) == SQLITE_DONE;
        }
        if (ok)
            ok = exec(db, "COMMIT");
        if (!ok) {
            // Nothing of this flush reached the file; the values stay pending for the next one.
            log("SettingsStore: flush failed: %s", sqlite3_errmsg(db));
            exec(db, "ROLLBACK");
            return false;
        }
        for (auto& [key, value] : pending)
            stored[key] = std::move(value);
        pending.clear();
        return true;
    }
};

SettingsStore::SettingsStore(std::string path) : m_impl(std::make_unique<Impl>())
{
    m_impl->path = std::move(path);
    m_impl->open();
}

SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::instance()
{
    auto& slot = storeSlot();
    if (!slot)
        slot.reset(new SettingsStore(Paths::dataPath("settings.db")));
    return *slot;
}

void SettingsStore::destroyInstance()
{
    storeSlot().reset();
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue)
{
    const Value* v = m_impl->find(key);
    if (!v)
        return defaultValue;
    if (const auto* n = std::get_if<long long>(v))
        return static_cast<int>(*n);
    // A number kept as text (hand-edited or written by a text setter) still reads as a number.
    const auto& s = std::get<std::string>(*v);
    int parsed = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return defaultValue;
    return parsed;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value)
{
    m_impl->set(key, static_cast<long long>(value));
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue)
{
    const Value* v = m_impl->find(key);
    if (!v)
        return defaultValue;
    if (const auto* n = std::get_if<long long>(v))
        return std::to_string(*n);
    return std::get<std::string>(*v);
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value)
{
    m_impl->set(key, value);
}

bool SettingsStore::flush()
{
    return m_impl->flush();
}

std::map<std::string, SettingsStore::Entry> SettingsStore::snapshot() const
{
    std::map<std::string, Entry> out(m_impl->stored.begin(), m_impl->stored.end());
    for (const auto& [key, value] : m_impl->pending)
        out[key] = value;
    return out;
}

const std::string& SettingsStore::filePath() const
{
    return m_impl->path;
}

} // namespace nv
