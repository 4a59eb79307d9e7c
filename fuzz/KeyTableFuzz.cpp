// The key table file: whatever a damaged, short or long file holds, loading it gives a table of
// exactly those 320 bytes or an error that names the file and never its bytes.

#include "FuzzCheck.hpp"

#include "wire/KeyTable.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/novaren-fuzz-keytable-" + std::to_string(::getpid()) + ".bin";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    wire::KeyTableLoad load = wire::KeyTable::load(path);
    if (size == wire::KeyTable::kSize) {
        FUZZ_CHECK(load && load.error.empty());
        FUZZ_CHECK(std::memcmp(load.table->data(), data, size) == 0);
    } else {
        FUZZ_CHECK(!load && !load.error.empty());
        FUZZ_CHECK(load.error.find(path) != std::string::npos);
    }
    std::remove(path.c_str());
    return 0;
}
