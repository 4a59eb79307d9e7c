#pragma once
// UTF-8 <-> UTF-16LE (no byte-order mark), the text encoding of the wire.
// Used by the desktop Java side, the scripted test side and the reference server.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

// Invalid UTF-8 sequences become U+FFFD.
std::vector<unsigned char> utf8ToUtf16le(std::string_view utf8);

// Stops at the first zero unit (fields are zero-padded); an odd trailing byte is ignored and
// unpaired surrogates become U+FFFD.
std::string utf16leToUtf8(const unsigned char* bytes, std::size_t length);

} // namespace wire
