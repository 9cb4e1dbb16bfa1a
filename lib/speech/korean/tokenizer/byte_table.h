// The byte alphabet of the Korean voice's tokenizer: every byte stands for one printable character, and the
// strings of "vocab.json" and "merges.txt" are written in those characters.
//
//   const ByteTable& table = byte_table();
//   table[' '];    // "Ġ" (U+0120)
//   table['A'];    // "A"
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavro::speech {

// ByteTable: the UTF-8 text of each byte's character, indexed by byte value.
using ByteTable = std::array<std::string, 256>;

// byte_character: the character that stands for `byte`: the byte's own code for 33–126, 161–172 and 174–255;
// the other 68 bytes, in ascending order, U+0100 up to U+0143 (0 → U+0100, 32 → U+0120, 127 → U+0121,
// 173 → U+0143).
char32_t byte_character(std::uint8_t byte);

// byte_table: byte_character of every byte as UTF-8, built once.
const ByteTable& byte_table();

}  // namespace tavro::speech
