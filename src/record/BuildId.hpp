#pragma once
// The build a session file was written by: the version and the source revision the build was
// configured from. A replay of another build's file may part ways with it for no fault of the
// player's, so the replay refuses one unless asked to try anyway.
namespace rec {
const char* buildId();
} // namespace rec

#include <cstdint>

namespace rec {
// A hash of the built-in placeholder image table: a file recorded against other content lays
// its screens out differently.
std::uint64_t contentHash();
} // namespace rec
