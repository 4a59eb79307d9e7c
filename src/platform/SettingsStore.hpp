#pragma once
// The persistent key-value settings store: integer and text values by key, kept in an SQLite
// file in the data folder. Writes are pending until flush(), which commits them in one
// transaction, so a crash leaves either the old or the new values.
// A damaged or unreadable file is moved aside (".damaged" suffix) and the store starts empty.

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace nv {

class SettingsStore {
public:
    static SettingsStore& instance();   // opens Paths::dataPath("settings.db") on first use
    static void destroyInstance();      // flushes nothing; closes the file

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setIntegerForKey(const std::string& key, int value);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setStringForKey(const std::string& key, const std::string& value);
    // Commits the pending writes in one transaction. False when they could not be stored; they
    // then stay pending (and readable) for the next flush.
    bool flush();

    const std::string& filePath() const;

    // Every key with its value as a read would see it (pending writes over stored ones), in key
    // order: integers as integers, texts as texts. For the flight recorder's snapshot.
    using Entry = std::variant<long long, std::string>;
    std::map<std::string, Entry> snapshot() const;

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

private:
    explicit SettingsStore(std::string path);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace nv
