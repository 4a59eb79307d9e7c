// The server's rules file (novaren-server.toml): any text gives rules over the defaults or an
// error that says why; rules that load are checked for their cross references without a crash.

#include "FuzzCheck.hpp"

#include "Config.hpp"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    srv::ConfigLoad load = srv::parseConfig(text, "novaren-server.toml");
    FUZZ_CHECK(load.config.has_value() == load.error.empty());
    if (load.config)
        (void)srv::validateConfig(*load.config);
    return 0;
}
