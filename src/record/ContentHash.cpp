/*
 * Hashes the built-in image size table on the first call and keeps the result.
 */
#include "record/BuildId.hpp"
#include "record/SessionFormat.hpp"

namespace nv::detail {
extern const char* const kBuiltInImageSizes;
}

namespace rec {

std::uint64_t contentHash()
{
    static const std::uint64_t hash = fnv1a(std::string(nv::detail::kBuiltInImageSizes));
    return hash;
}

} // namespace rec
