// The settings store opening a damaged file: whatever the file holds, the store opens (moving a
// damaged file aside), reads give a value or the default, and a flushed value is there after a
// reopen.
//
// Input: the bytes of settings.db as found in the data folder.

#include "FuzzCheck.hpp"

#include "platform/Log.hpp"
#include "platform/Paths.hpp"
#include "platform/SettingsStore.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <sqlite3.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    // In memory where the system has a memory file system: the store syncs its file at every
    // write, and on a disk those syncs took nearly all of the time.
    static const fs::path dir = [] {
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
        return base / ("novaren-fuzz-settings-" + std::to_string(::getpid()));
    }();
    // Each connection takes its page cache's first pages in one allocation of about 80 KiB, which
    // under the address sanitizer was a tenth of an input; the file has a handful of pages.
    static const bool smallCache = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        return true;
    }();
    (void)smallCache;
    static const bool quiet = [] {
        nv::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    // The folder is made once (and goes at exit); each input starts with nothing in it: the file
    // it brings, and none of the journal or set-aside copies the last one left.
    static const bool madeFolder = [] {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir, ec);
        nv::Paths::setDataDir(dir.string());
        std::atexit([] {
            std::error_code e;
            fs::remove_all(dir, e);
        });
        return true;
    }();
    (void)madeFolder;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        fs::remove_all(entry.path(), ec);
    {
        std::ofstream out(dir / "settings.db", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    auto& store = nv::SettingsStore::instance();
    // Keys the game reads at start, read whatever their stored type.
    (void)store.getIntegerForKey("saveId", 0);
    (void)store.getStringForKey("id");
    (void)store.getIntegerForKey("savePass", 0);
    (void)store.getStringForKey("pass");
    store.setIntegerForKey("saveId", 41);
    store.setStringForKey("id", "한바다");
    const bool flushed = store.flush();
    nv::SettingsStore::destroyInstance();

    auto& again = nv::SettingsStore::instance();
    if (flushed) {
        FUZZ_CHECK(again.getIntegerForKey("saveId", 0) == 41);
        FUZZ_CHECK(again.getStringForKey("id") == "한바다");
    }
    nv::SettingsStore::destroyInstance();
    return 0;
}
