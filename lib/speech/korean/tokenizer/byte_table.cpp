#include "speech/korean/tokenizer/byte_table.h"

#include "base/text.h"

namespace tavro::speech {
namespace {

bool keeps_own_code(unsigned byte) {
  return (byte >= 33 && byte <= 126) || (byte >= 161 && byte <= 172) || (byte >= 174 && byte <= 255);
}

}  // namespace

char32_t byte_character(std::uint8_t byte) {
  if (keeps_own_code(byte)) return byte;
  // The bytes that do not print take U+0100 onwards in their own order.
  char32_t next = 0x100;
  for (unsigned b = 0; b < byte; ++b) {
    if (!keeps_own_code(b)) ++next;
  }
  return next;
}

const ByteTable& byte_table() {
  static const ByteTable table = [] {
    ByteTable t;
    for (unsigned b = 0; b < 256; ++b) base::append_utf8(t[b], byte_character(static_cast<std::uint8_t>(b)));
    return t;
  }();
  return table;
}

}  // namespace tavro::speech
