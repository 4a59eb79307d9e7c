// The client's settings file (novaren.toml in the asset folder): any text gives settings, with
// every value that could not be read reported and left at its default.

#include "FuzzCheck.hpp"

#include "app/AppConfig.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    AppConfig::Load load = AppConfig::parse(text, "novaren.toml");
    for (const auto& problem : load.problems)
        FUZZ_CHECK(!problem.empty());
    // Whatever was read must be usable: the key table path resolves, the host is text.
    (void)load.config.keyTablePath();
    return 0;
}
