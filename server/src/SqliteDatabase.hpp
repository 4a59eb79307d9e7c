#pragma once
// The SQLite backend: one connection to a file this process owns (or a private in-memory
// database). The running server moves WAL checkpoints to a thread of its own
// (checkpointInBackground).

#include "Database.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace srv {

class SqliteDatabase final : public Database {
public:
    // Opens (creating when missing) and brings the schema to the newest version.
    // ":memory:" gives a private in-memory database.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase() override;

    void exec(const char* sql) override;
    int changes() const override;
    int64_t dataVersion() override;
    bool writing() const override;
    bool autocommit() const override;
    void watchRows(RowsChanged changed) override;

    const std::string& path() const noexcept { return m_path; }

    // From now on the WAL is copied back into the database file by a thread with a connection
    // of its own, from `backgroundFrom` frames on, instead of by the commit that filled it: a
    // checkpoint writes and syncs hundreds of pages, and the commit that ran it held every
    // other player's answer back for as long. Readers and the writer go on while it runs.
    // Under a steady stream of writes the WAL is never copied back completely at the moment a
    // write begins, and only then does SQLite start it again from the beginning; so from
    // `commitFrom` frames on a commit copies the little that is left itself, and the WAL does
    // not grow without end. Only for a file database; stops with the Database.
    void checkpointInBackground(int backgroundFrom = 1000, int commitFrom = 10000) override;
    // How many checkpoints the background thread has run, and the WAL's frames after the last
    // commit (both for tests).
    int64_t backgroundCheckpoints();
    int walFramesAfterLastCommit();

private:
    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    std::unique_ptr<Statement> prepareInsert(std::string_view sql, std::string_view key) override;
    void begin(Transaction::Kind kind) override;
    void commit() override;
    void rollback() override;
    int storedSchemaVersion() override;
    void storeSchemaVersion(int version) override;

    struct Checkpointer {
        sqlite3* db = nullptr;
        std::mutex mutex;
        std::condition_variable wake;
        int backgroundFrom = 0;
        int commitFrom = 0;
        bool due = false;
        bool stopping = false;
        // Set while the thread waits for work: only then does a commit wake it (during its
        // pause between runs a wake would be a context switch for nothing).
        std::atomic<bool> waiting{false};
        std::atomic<bool> missed{false};   // a commit over the mark came while it was not waiting
        int64_t runs = 0;
        int lastFrames = 0;   // event-loop thread only
        std::thread thread;
    };
    static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);
    static void onRowChanged(sqlite3_context* context, int argc, sqlite3_value** argv);
    void runCheckpoints();
    void stopCheckpoints() noexcept;
    void close() noexcept;

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::unique_ptr<Checkpointer> m_checkpointer;
    RowsChanged m_rowsChanged;
    bool m_watching = false;   // the function and triggers of watchRows are made
};

} // namespace srv
