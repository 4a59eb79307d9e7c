#pragma once
// UTF-8 helpers for text limits that count characters, not bytes (text boxes, labels).
// Malformed sequences count one character per stray byte, so a count never overruns the text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nv::utf8 {

// Number of characters in the text.
std::size_t length(std::string_view text);
// The text's characters, each as its own byte string.
std::vector<std::string> split(std::string_view text);
// The first `count` characters of the text (the whole text when it is shorter).
std::string prefix(std::string_view text, std::size_t count);
// The text without its last character.
std::string dropLast(std::string_view text);
// Byte length of the character starting at text[pos] (1 for a stray byte).
std::size_t sequenceLength(std::string_view text, std::size_t pos);
// Code point of the character at text[pos]; U+FFFD for a malformed sequence.
char32_t decodeAt(std::string_view text, std::size_t pos);

} // namespace nv::utf8
